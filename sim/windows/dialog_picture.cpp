/*
 * Draws an open dialog as a PNG in the platform's classic look, from its template and the present
 * state of its controls. RenderDialogPng makes a DialogPicture for the one call, which asks the
 * WindowService for the template, measures the font to learn the size of a dialog unit, sizes the
 * surface from that, and paints the frame, the group boxes and then the other controls. Painter
 * holds the cairo context and the primitives that the control methods are composed from. The units
 * and the client origin must be set before a control's rectangle is worked out. WriteDialogPicture
 * puts the same bytes into a file.
 */
#include "sim/windows/dialog_picture.h"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <sstream>

#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"
#include "sim/draw/font_caches.h"
#include "sim/draw/image_files.h"
#include "sim/windows/window_service.h"

namespace sim {
namespace {

// The classic three-dimensional look: colours of the platform's default scheme.
struct Rgb {
  double r, g, b;
};
constexpr Rgb kFace{0.831, 0.816, 0.784};        // button face
constexpr Rgb kHighlight{1, 1, 1};               // lit edges
constexpr Rgb kShadow{0.502, 0.502, 0.502};      // shaded edges, grey text
constexpr Rgb kDarkShadow{0.251, 0.251, 0.251};  // outer shaded edges
constexpr Rgb kWindow{1, 1, 1};                  // edit and list background
constexpr Rgb kText{0, 0, 0};
constexpr Rgb kCaptionLeft{0.039, 0.141, 0.416}, kCaptionRight{0.651, 0.792, 0.941};

constexpr const char* kFontFace = "DejaVu Sans";  // stands in for the template's font
constexpr double kDpi = 96.0;
constexpr int kFrame = 3;            // pixels of a modal frame
constexpr int kToolCaption = 16;     // pixels of a tool window's caption bar
// CheckOrRadio has the circle's centre (6.5, half of this) and the points of the check mark
// written as plain numbers for a box of 13, so a change here needs those changed too.
constexpr int kCheckSize = 13;       // pixels of a check box's box
constexpr int kComboFieldExtra = 8;  // pixels a drop-down list's field adds to a text line
constexpr int kIconSize = 16;

void SetColour(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

struct PixelRect {
  double x, y, w, h;
};

// Dialog units to pixels by the font's average character width and height, as the
// platform does: a horizontal unit is a quarter of the width, a vertical one an eighth of
// the height.
struct BaseUnits {
  int cx = 6, cy = 13;
  // Each of the four values is rounded down by itself, and the origin is added after the rounding.
  // With cx = 6, an x of 7 units gives floor(42 / 4.0) = 10 pixels, and a width of 50 units gives
  // 75.
  PixelRect Of(const DluRect& r, double originX, double originY) const {
    return {originX + std::floor(r.x * cx / 4.0), originY + std::floor(r.y * cy / 8.0),
            std::floor(r.cx * cx / 4.0), std::floor(r.cy * cy / 8.0)};
  }
};

// Borrows the cairo context and never destroys it. Colour, line width and font are state of that
// context, so they carry over from one call to the next until something sets them again or Unclip
// restores them.
class Painter {
 public:
  Painter(cairo_t* cr, double fontPx) : cr_(cr), fontPx_(fontPx) { SetFont(false); }

  void SetFont(bool bold) {
    cairo_select_font_face(cr_, kFontFace, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, fontPx_);
  }

  // Measures the font now selected, so SetFont must have run, as the constructor sees to. The
  // average width comes from the 52 letters: dividing by 26 gives twice the average, and adding 1
  // before halving rounds it. An advance of 364 pixels gives 364 / 26 = 14, then (14 + 1) / 2 = 7.
  BaseUnits Units() {
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &ext);
    cairo_font_extents_t font;
    cairo_font_extents(cr_, &font);
    BaseUnits u;
    u.cx = (static_cast<int>(std::lround(ext.x_advance)) / 26 + 1) / 2;
    u.cy = static_cast<int>(std::lround(font.ascent + font.descent));
    return u;
  }

  double TextWidth(const std::string& s) {
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, s.c_str(), &ext);
    // The advance, not the inked width, so that blanks at the ends of the text count too.
    return ext.x_advance;
  }
  double LineHeight() {
    cairo_font_extents_t font;
    cairo_font_extents(cr_, &font);
    return font.ascent + font.descent;
  }
  double Ascent() {
    cairo_font_extents_t font;
    cairo_font_extents(cr_, &font);
    return font.ascent;
  }

  void Fill(const PixelRect& r, const Rgb& c) {
    SetColour(cr_, c);
    cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
    cairo_fill(cr_);
  }

  // A one-pixel line from (x0, y0) to (x1, y1), pixel-aligned.
  void Line(double x0, double y0, double x1, double y1, const Rgb& c) {
    SetColour(cr_, c);
    cairo_set_line_width(cr_, 1);
    cairo_move_to(cr_, x0 + 0.5, y0 + 0.5);
    cairo_line_to(cr_, x1 + 0.5, y1 + 0.5);
    cairo_stroke(cr_);
  }

  // Two-pixel three-dimensional edge: raised (lit top-left) or sunken.
  void Edge(const PixelRect& r, bool raised) {
    // x1 and y1 are the last column and row inside the rectangle, so the edge takes its two pixels
    // from the inside and neighbouring controls are not touched.
    const double x0 = r.x, y0 = r.y, x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    const Rgb outerLit = raised ? kHighlight : kShadow,
              outerDark = raised ? kDarkShadow : kHighlight;
    const Rgb innerLit = raised ? kFace : kDarkShadow, innerDark = raised ? kShadow : kFace;
    Line(x0, y0, x1, y0, outerLit);
    Line(x0, y0, x0, y1, outerLit);
    Line(x0, y1, x1, y1, outerDark);
    Line(x1, y0, x1, y1, outerDark);
    Line(x0 + 1, y0 + 1, x1 - 1, y0 + 1, innerLit);
    Line(x0 + 1, y0 + 1, x0 + 1, y1 - 1, innerLit);
    Line(x0 + 1, y1 - 1, x1 - 1, y1 - 1, innerDark);
    Line(x1 - 1, y0 + 1, x1 - 1, y1 - 1, innerDark);
  }

  // Text at a baseline; greyed text is embossed as the platform draws it.
  void Text(double x, double baseline, const std::string& s, bool enabled,
            const Rgb& colour = kText) {
    // The lit copy goes one pixel down and to the right and must be drawn first, as the grey text
    // then covers all but its rim. The colour argument has no effect on greyed text.
    if (!enabled) {
      SetColour(cr_, kHighlight);
      cairo_move_to(cr_, x + 1, baseline + 1);
      cairo_show_text(cr_, s.c_str());
    }
    SetColour(cr_, enabled ? colour : kShadow);
    cairo_move_to(cr_, x, baseline);
    cairo_show_text(cr_, s.c_str());
  }

  // Must be paired with Unclip, as it saves the whole drawing state. Clips nest by intersection,
  // so a control's clip can't reach beyond the client area. A font or colour chosen between the
  // two calls is lost at Unclip.
  void Clip(const PixelRect& r) {
    cairo_save(cr_);
    cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
    cairo_clip(cr_);
  }
  void Unclip() { cairo_restore(cr_); }

  // Copies the pixels (alpha in the top byte, then red, green, blue) to a temporary surface and
  // paints it at a whole pixel, so that the image isn't resampled.
  void Image(const RgbaImage& img, double x, double y, bool enabled) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int row = 0; row < img.height; ++row) {
      // Rows are found by cairo's stride, which may be larger than the width times four bytes.
      auto* out = reinterpret_cast<std::uint32_t*>(data + row * stride);
      for (int col = 0; col < img.width; ++col) {
        std::uint32_t px = img.pixels[static_cast<size_t>(row) * img.width + col];
        unsigned a = px >> 24, r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        if (!enabled) {  // greyed: lighter and without colour
          const unsigned grey = (r * 30 + g * 59 + b * 11) / 100;
          // Maps grey to 128..255. For an opaque pixel of 200, 100, 50 the grey is 124, the new
          // colour 128 + 62 = 190 and the alpha 127.
          r = g = b = 128 + grey / 2;
          a = a / 2;
        }
        // Cairo's ARGB32 wants colours already multiplied by alpha. The greyed pixel above is
        // stored as 190 * 127 / 255 = 94 in each channel.
        out[col] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
      }
    }
    // Cairo has to be told that the pixels were written behind its back, or it may paint from what
    // it held before.
    cairo_surface_mark_dirty(s);
    cairo_set_source_surface(cr_, s, std::round(x), std::round(y));
    cairo_paint(cr_);
    cairo_surface_destroy(s);
  }

  cairo_t* Cr() { return cr_; }

 private:
  cairo_t* cr_;
  double fontPx_;
};

// Splits text into lines at CR LF or LF, then wraps each at word breaks to the width. The
// text is drawn as the control holds it: blanks within a line stay as they are, only the
// blanks at a break go, as the platform's word break drops them.
std::vector<std::string> WrapLines(Painter& p, const std::string& text, double width) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string current;
    size_t at = 0;
    while (at < line.size()) {
      const size_t word = line.find_first_not_of(" \t", at);
      if (word == std::string::npos) {  // blanks to the end of the line
        // Trailing blanks are added without measuring, so they never cause a break.
        current += line.substr(at);
        break;
      }
      const size_t end = std::min(line.find_first_of(" \t", word), line.size());
      // Holds the blanks before the word as well as the word, so the width tested is that of the
      // line as it would be drawn.
      const std::string tried = current + line.substr(at, end - at);
      if (!current.empty() && p.TextWidth(tried) > width) {
        out.push_back(current);
        current = line.substr(word, end - word);  // the blanks before it make the break
      } else {
        current = tried;
      }
      at = end;
    }
    out.push_back(current);
  }
  return out;
}

// Draws one dialog once. It keeps a reference to the window service, which must outlive it, and
// Png fills in the units and the origin that the control methods rely on.
class DialogPicture {
 public:
  DialogPicture(const WindowService& windows, HWND dialog) : windows_(windows), dialog_(dialog) {}

  std::string Png() {
    const DialogTemplate* form = windows_.Template(dialog_);
    // The empty string is the sign of failure that WriteDialogPicture turns into an error.
    if (!form) return {};
    ReleaseFontCachesAtExit();
    // Points are 1/72 inch: 8 points, also the size taken when the template names no font, are 8 *
    // 96 / 72 = 10.67, so 11 pixels.
    const double fontPx = std::round((form->font ? form->font->pointSize : 8) * kDpi / 72.0);
    // The font's units first, on a scratch surface.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    // The picture's size depends on the units, and the units on a context with the font selected,
    // so a separate context is needed before the real surface can exist. One pixel is enough, as
    // nothing is drawn on it.
    cairo_t* measure = cairo_create(scratch);
    {
      Painter m(measure, fontPx);
      units_ = m.Units();
    }
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);

    // Compared with the whole mask because the caption style consists of more than one bit; one of
    // them alone means a plain border.
    const bool framed = (form->style & style::kCaption) == style::kCaption;
    const int clientW = static_cast<int>(std::floor(form->rect.cx * units_.cx / 4.0));
    const int clientH = static_cast<int>(std::floor(form->rect.cy * units_.cy / 8.0));
    const int border = framed ? kFrame : 1;
    const int caption = framed ? kToolCaption + 2 : 0;
    // A framed client area of 200 by 100 gives a picture of 206 by 124: three pixels of frame on
    // each side and 18 for the caption. The client area then starts at (3, 21).
    const int width = clientW + 2 * border, height = clientH + 2 * border + caption;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    Painter p(cr, fontPx);
    // A new surface is fully transparent, so this fill also makes the picture opaque.
    p.Fill({0, 0, double(width), double(height)}, kFace);
    if (framed) {
      p.Edge({0, 0, double(width), double(height)}, true);
      Caption(p, width, windows_.Text(dialog_).value_or(""));
    } else {
      p.Line(0, 0, width - 1, 0, kShadow);
      p.Line(0, 0, 0, height - 1, kShadow);
      p.Line(0, height - 1, width - 1, height - 1, kShadow);
      p.Line(width - 1, 0, width - 1, height - 1, kShadow);
    }
    originX_ = border;
    originY_ = border + caption;
    p.Clip({originX_, originY_, double(clientW), double(clientH)});
    // Group boxes first, so that the controls inside them draw over their frames.
    for (const ControlView& c : windows_.Controls(dialog_)) {
      // Controls without a template entry have no rectangle or kind and are skipped in both
      // passes. The methods called from here use c.form without testing it.
      if (c.visible && c.form && c.form->Kind() == ControlKind::GroupBox) GroupBox(p, c);
    }
    for (const ControlView& c : windows_.Controls(dialog_)) {
      if (c.visible && c.form && c.form->Kind() != ControlKind::GroupBox) Control(p, c);
    }
    p.Unclip();
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
          static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
          return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(surface);
    return png;
  }

 private:
  void Caption(Painter& p, int width, const std::string& text) {
    const double x = kFrame, y = kFrame, w = width - 2 * kFrame, h = kToolCaption;
    cairo_pattern_t* g = cairo_pattern_create_linear(x, 0, x + w, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, kCaptionLeft.r, kCaptionLeft.g, kCaptionLeft.b);
    cairo_pattern_add_color_stop_rgb(g, 1, kCaptionRight.r, kCaptionRight.g, kCaptionRight.b);
    cairo_set_source(p.Cr(), g);
    cairo_rectangle(p.Cr(), x, y, w, h);
    cairo_fill(p.Cr());
    cairo_pattern_destroy(g);
    // The close button.
    const PixelRect close{x + w - 14, y + 2, 12, 12};
    p.Fill(close, kFace);
    p.Edge(close, true);
    p.Line(close.x + 3, close.y + 3, close.x + 8, close.y + 8, kText);
    p.Line(close.x + 8, close.y + 3, close.x + 3, close.y + 8, kText);
    p.SetFont(true);
    // Stops a long title before the close button, which takes the last 14 pixels of the bar.
    p.Clip({x, y, w - 16, h});
    p.Text(x + 3, y + (h - p.LineHeight()) / 2 + p.Ascent(), text, true, kHighlight);
    p.Unclip();
    // Has to come after Unclip. Set before it, the normal font would be undone by the restore, and
    // the controls would be drawn in bold.
    p.SetFont(false);
  }

  PixelRect RectOf(const ControlView& c) const {
    return units_.Of(c.form->rect, originX_, originY_);
  }

  // Reads each image file once per picture, keyed by its path, so buttons sharing a file share the
  // pixels. The pointer stays valid while further images are added, because a map doesn't move its
  // elements. Null for a handle the service has no image for.
  const RgbaImage* ImageOf(std::uintptr_t handle) {
    const ImageResource* res = windows_.ImageOf(handle);
    if (!res) return nullptr;
    auto it = images_.find(res->file.string());
    if (it == images_.end()) {
      const std::string ext = res->file.extension().string();
      RgbaImage img =
          (ext == ".bmp" || ext == ".BMP") ? ReadBitmapFile(res->file) : ReadIconFile(res->file);
      it = images_.emplace(res->file.string(), std::move(img)).first;
    }
    return &it->second;
  }

  void GroupBox(Painter& p, const ControlView& c) {
    const PixelRect r = RectOf(c);
    // The frame's top runs through the middle of the label's line: a line height of 13 puts it 6
    // pixels down.
    const double top = r.y + std::floor(p.LineHeight() / 2);
    // Two less than the size, so that the lit line, drawn one pixel further, still falls on the
    // last column and row.
    const double x1 = r.x + r.w - 2, y1 = r.y + r.h - 2;
    // An etched frame: a shaded line with a lit one beside it.
    for (const auto& [offset, colour] : {std::pair{0.0, kShadow}, std::pair{1.0, kHighlight}}) {
      p.Line(r.x + offset, top + offset, x1 + offset, top + offset, colour);
      p.Line(r.x + offset, top + offset, r.x + offset, y1 + offset, colour);
      p.Line(r.x + offset, y1 + offset, x1 + offset, y1 + offset, colour);
      p.Line(x1 + offset, top + offset, x1 + offset, y1 + offset, colour);
    }
    if (c.text.empty()) return;
    const double textW = p.TextWidth(c.text);
    // Blanks out the frame behind the label, with two pixels to spare on either side, so it must
    // come after the frame and before the text.
    p.Fill({r.x + 6, r.y, textW + 4, p.LineHeight()}, kFace);
    p.Text(r.x + 8, r.y + p.Ascent(), c.text, c.enabled);
  }

  void Control(Painter& p, const ControlView& c) {
    switch (c.form->Kind()) {
      case ControlKind::PushButton:
        return Button(p, c, c.pushed);
      case ControlKind::CheckBox:
      case ControlKind::RadioButton:
        // Such a box looks like a button and shows its check by staying down, also when it isn't
        // being pressed.
        if (c.form->Has(style::kPushLike)) return Button(p, c, c.pushed || c.check == BST_CHECKED);
        return CheckOrRadio(p, c);
      case ControlKind::Static:
        return StaticText(p, c);
      case ControlKind::Edit:
        return Edit(p, c);
      case ControlKind::ComboBox:
        return Combo(p, c);
      case ControlKind::UpDown:
        return UpDown(p, c);
      default:
        // Other kinds get an empty sunken frame, which at least shows where the control is.
        p.Edge(RectOf(c), false);
        return;
    }
  }

  void Button(Painter& p, const ControlView& c, bool down) {
    const PixelRect r = RectOf(c);
    // A push button passes its own pushed state as down, so only push-like boxes can be latched.
    // They get a lighter face to tell them from one being pressed.
    const bool latched = down && !c.pushed;  // a push-like box that stays in
    p.Fill(r, latched ? Rgb{0.91, 0.90, 0.89} : kFace);
    if (down) {
      p.Line(r.x, r.y, r.x + r.w - 1, r.y, kDarkShadow);
      p.Line(r.x, r.y, r.x, r.y + r.h - 1, kDarkShadow);
      p.Line(r.x + 1, r.y + 1, r.x + r.w - 2, r.y + 1, kShadow);
      p.Line(r.x + 1, r.y + 1, r.x + 1, r.y + r.h - 2, kShadow);
      p.Line(r.x, r.y + r.h - 1, r.x + r.w - 1, r.y + r.h - 1, kHighlight);
      p.Line(r.x + r.w - 1, r.y, r.x + r.w - 1, r.y + r.h - 1, kHighlight);
    } else {
      p.Edge(r, true);
    }
    // The content moves one pixel right and down with the pressed face.
    const double shift = down ? 1 : 0;
    const bool wantsImage = c.form->Has(style::kIcon) || c.form->Has(style::kBitmap);
    // Without an image handle, or when the handle yields no image, the button falls through to its
    // text.
    if (const RgbaImage* img = wantsImage && c.image ? ImageOf(c.image) : nullptr) {
      p.Clip({r.x + 2, r.y + 2, r.w - 4, r.h - 4});
      p.Image(*img, r.x + (r.w - img->width) / 2 + shift, r.y + (r.h - img->height) / 2 + shift,
              c.enabled);
      p.Unclip();
      return;
    }
    p.Clip({r.x + 2, r.y + 2, r.w - 4, r.h - 4});
    const double tw = p.TextWidth(c.text);
    p.Text(r.x + (r.w - tw) / 2 + shift, r.y + (r.h - p.LineHeight()) / 2 + p.Ascent() + shift,
           c.text, c.enabled);
    p.Unclip();
  }

  void CheckOrRadio(Painter& p, const ControlView& c) {
    const PixelRect r = RectOf(c);
    const double boxY = r.y + std::floor((r.h - kCheckSize) / 2);
    const PixelRect box{r.x, boxY, double(kCheckSize), double(kCheckSize)};
    const bool radio = c.form->Kind() == ControlKind::RadioButton;
    const bool on = c.check == BST_CHECKED;
    // A box that is disabled or being pressed takes the face colour instead of white.
    const Rgb inside = c.enabled && !c.pushed ? kWindow : kFace;
    if (radio) {
      cairo_t* cr = p.Cr();
      const double cx = box.x + 6.5, cy = box.y + 6.5;
      cairo_set_line_width(cr, 1);
      SetColour(cr, inside);
      cairo_arc(cr, cx, cy, 5.5, 0, 2 * std::numbers::pi);
      cairo_fill(cr);
      SetColour(cr, kShadow);
      // Cairo's angles run clockwise from the right, since y grows downwards. This half goes from
      // the lower left over the top to the upper right, and the lit half below completes the
      // circle, which gives a sunken look. Each fill or stroke ends the path, so no line joins one
      // arc to the next.
      cairo_arc(cr, cx, cy, 5.5, 0.75 * std::numbers::pi, 1.75 * std::numbers::pi);
      cairo_stroke(cr);
      SetColour(cr, kHighlight);
      cairo_arc(cr, cx, cy, 5.5, -0.25 * std::numbers::pi, 0.75 * std::numbers::pi);
      cairo_stroke(cr);
      if (on) {
        SetColour(cr, c.enabled ? kText : kShadow);
        cairo_arc(cr, cx, cy, 2, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
      }
    } else {
      p.Fill(box, inside);
      p.Edge(box, false);
      if (on) {
        cairo_t* cr = p.Cr();
        SetColour(cr, c.enabled ? kText : kShadow);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, box.x + 3, box.y + 6.5);
        cairo_line_to(cr, box.x + 5.5, box.y + 9);
        cairo_line_to(cr, box.x + 10, box.y + 4);
        cairo_stroke(cr);
      }
    }
    const PixelRect text{r.x + kCheckSize + 4, r.y, r.w - kCheckSize - 4, r.h};
    p.Clip(text);
    p.Text(text.x, r.y + (r.h - p.LineHeight()) / 2 + p.Ascent(), c.text, c.enabled);
    p.Unclip();
  }

  void StaticText(Painter& p, const ControlView& c) {
    const PixelRect r = RectOf(c);
    // The alignment is a number in the masked bits, not a flag, so it is compared for equality.
    // Other types are drawn from the left.
    const DWORD align = c.form->style & style::kStaticTypeMask;
    p.Clip(r);
    // Text is placed by its baseline, so the first line starts one ascent below the top. Lines
    // that run past the rectangle are cut off by the clip.
    double baseline = r.y + p.Ascent();
    for (const std::string& line : WrapLines(p, c.text, r.w)) {
      const double tw = p.TextWidth(line);
      const double x = align == style::kStaticCenter  ? r.x + (r.w - tw) / 2
                       : align == style::kStaticRight ? r.x + r.w - tw
                                                      : r.x;
      p.Text(x, baseline, line, c.enabled);
      baseline += p.LineHeight();
    }
    p.Unclip();
  }

  void Field(Painter& p, const PixelRect& r, const std::string& text, bool enabled) {
    p.Fill(r, enabled ? kWindow : kFace);
    p.Edge(r, false);
    p.Clip({r.x + 2, r.y + 2, r.w - 4, r.h - 4});
    p.Text(r.x + 4, r.y + (r.h - p.LineHeight()) / 2 + p.Ascent(), text, enabled);
    p.Unclip();
  }

  void Edit(Painter& p, const ControlView& c) { Field(p, RectOf(c), c.text, c.enabled); }

  void Arrow(Painter& p, const PixelRect& r, bool up, bool enabled) {
    cairo_t* cr = p.Cr();
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    // A quarter of the shorter side, but at least 2. A button of 16 by 17 pixels gives 4, so a
    // triangle 8 wide and 4 high.
    const double half = std::max(2.0, std::min(r.w, r.h) / 4);
    SetColour(cr, enabled ? kText : kShadow);
    cairo_move_to(cr, cx - half, cy + (up ? half / 2 : -half / 2));
    cairo_line_to(cr, cx + half, cy + (up ? half / 2 : -half / 2));
    cairo_line_to(cr, cx, cy + (up ? -half / 2 : half / 2));
    cairo_close_path(cr);
    cairo_fill(cr);
  }

  void Combo(Painter& p, const ControlView& c) {
    PixelRect r = RectOf(c);
    // A drop-down list's template height includes the opened list. With a line height of 13 the
    // field is at most 21 pixels high.
    r.h = std::min(r.h, std::round(p.LineHeight()) + kComboFieldExtra);  // the closed list
    // No selection (a negative index) or one past the end of the items shows an empty field.
    const std::string shown = c.selection >= 0 && c.selection < static_cast<int>(c.items.size())
                                  ? c.items[c.selection]
                                  : "";
    const double buttonW = std::min(16.0, r.w / 2);
    Field(p, {r.x, r.y, r.w, r.h}, shown, c.enabled);
    // Drawn after the field, so that it covers the end of a long item text.
    const PixelRect button{r.x + r.w - buttonW - 2, r.y + 2, buttonW, r.h - 4};
    p.Fill(button, kFace);
    p.Edge(button, true);
    Arrow(p, button, false, c.enabled);
  }

  void UpDown(Painter& p, const ControlView& c) {
    const PixelRect r = RectOf(c);
    const double half = std::floor(r.h / 2);
    // The lower half takes the odd pixel: a height of 21 is split into 10 and 11, leaving no gap.
    const PixelRect up{r.x, r.y, r.w, half}, down{r.x, r.y + half, r.w, r.h - half};
    for (const auto& [part, isUp] : {std::pair{up, true}, std::pair{down, false}}) {
      p.Fill(part, kFace);
      p.Edge(part, true);
      Arrow(p, part, isUp, c.enabled);
    }
  }

  const WindowService& windows_;
  HWND dialog_;
  BaseUnits units_;
  double originX_ = 0, originY_ = 0;
  std::map<std::string, RgbaImage> images_;
};

}  // namespace

std::string RenderDialogPng(const WindowService& windows, HWND dialog) {
  return DialogPicture(windows, dialog).Png();
}

void WriteDialogPicture(const WindowService& windows, HWND dialog,
                        const std::filesystem::path& file) {
  const std::string png = RenderDialogPng(windows, dialog);
  // Thrown before anything is written, so an existing file keeps its contents.
  if (png.empty()) throw InputError({file.string(), 0, "cannot draw: the dialog is not open"});
  WriteFileAtomically(file, png);
}

}  // namespace sim
