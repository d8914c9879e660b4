#include "sim/draw/hud_canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <stdexcept>

#include "sim/draw/font_caches.h"
#include "sim/draw/png_image.h"

namespace sim {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDash[] = {4.0, 3.0};  // pixels on, off: a dashed pen
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

double Red(DWORD c) { return (c & 0xFF) / 255.0; }
double Green(DWORD c) { return ((c >> 8) & 0xFF) / 255.0; }
double Blue(DWORD c) { return ((c >> 16) & 0xFF) / 255.0; }

// Length of the valid UTF-8 sequence at s[i], or 0 if there is none.
size_t Utf8SequenceAt(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  size_t n = lead < 0x80           ? 1
             : (lead >> 5) == 0x6  ? 2
             : (lead >> 4) == 0xE  ? 3
             : (lead >> 3) == 0x1E ? 4
                                   : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return n;
}

// Cairo takes UTF-8 only, and an invalid text would stop all later drawing: texts from
// outside (vessel names) may hold anything, so each byte that starts no valid sequence
// becomes '?', as does a control character.
std::string DrawableText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8SequenceAt(s, i);
    if (n == 0 || (n == 1 && static_cast<unsigned char>(s[i]) < 0x20)) {
      out += '?';
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

HudCanvas::HudCanvas(int width, int height, DWORD background)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_)),
      cr_(cairo_create(surface_)) {
  ReleaseFontCachesAtExit();
  SetColour(background);
  cairo_paint(cr_);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
}

HudCanvas::~HudCanvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void HudCanvas::SetColour(DWORD colour) {
  cairo_set_source_rgb(cr_, Red(colour), Green(colour), Blue(colour));
}

// A cell of the requested height: the font's ascent and descent together fill it.
void HudCanvas::UseFont(const HudFontSpec& font) {
  if (fontSet_ && font.height == currentHeight_ && font.style == currentStyle_ &&
      font.face == currentFace_) {
    return;
  }
  currentFace_.assign(font.face);  // cairo takes a terminated name
  cairo_select_font_face(
      cr_, currentFace_.c_str(),
      (font.style & FONT_ITALIC) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
      (font.style & FONT_BOLD) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  const double height = std::max(1, font.height);
  cairo_set_font_size(cr_, height);
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  const double cell = fe.ascent + fe.descent;
  if (cell > 0) cairo_set_font_size(cr_, height * height / cell);
  currentHeight_ = font.height;
  currentStyle_ = font.style;
  fontSet_ = true;
}

double HudCanvas::TextWidth(const HudFontSpec& font, std::string_view text) {
  UseFont(font);
  const std::string drawable = DrawableText(text);
  cairo_text_extents_t te;
  cairo_text_extents(cr_, drawable.c_str(), &te);
  return te.x_advance;
}

double HudCanvas::MeanCharWidth(const HudFontSpec& font) {
  return TextWidth(font, kAlphabet) / static_cast<double>(kAlphabet.size());
}

void HudCanvas::DrawAll(const DisplayList& list) {
  for (const DrawCommand& c : list) Draw(c);
}

void HudCanvas::Draw(const DrawCommand& c) {
  switch (c.kind) {
    case DrawCommand::TEXT:
      DrawText(c);
      break;
    case DrawCommand::LINE:
      DrawLine(c);
      break;
    case DrawCommand::RECTANGLE:
      DrawShape(c, false);
      break;
    case DrawCommand::ELLIPSE:
      DrawShape(c, true);
      break;
    case DrawCommand::PIXEL:
      SetColour(c.colour);
      cairo_rectangle(cr_, c.x0, c.y0, 1, 1);
      cairo_fill(cr_);
      break;
  }
}

// (x, y) is the reference point of the alignment: left, centre or right of the text, and
// the top of its cell, its baseline or the bottom of its cell.
void HudCanvas::DrawText(const DrawCommand& c) {
  if (c.text.empty()) return;
  UseFont(c.font);
  const std::string text = DrawableText(c.text);
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  cairo_text_extents_t te;
  cairo_text_extents(cr_, text.c_str(), &te);
  double x = c.x0;
  if (c.alignH == oapi::Sketchpad::CENTER) x -= 0.5 * te.x_advance;
  if (c.alignH == oapi::Sketchpad::RIGHT) x -= te.x_advance;
  double baseline = c.y0 + fe.ascent;
  if (c.alignV == oapi::Sketchpad::BASELINE) baseline = c.y0;
  if (c.alignV == oapi::Sketchpad::BOTTOM) baseline = c.y0 - fe.descent;
  SetColour(c.colour);
  cairo_move_to(cr_, x, baseline);
  cairo_show_text(cr_, text.c_str());
  cairo_new_path(cr_);
  if (c.font.style & FONT_UNDERLINE) {
    cairo_set_line_width(cr_, 1.0);
    cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_move_to(cr_, x, baseline + 1.5);
    cairo_line_to(cr_, x + te.x_advance, baseline + 1.5);
    cairo_stroke(cr_);
  }
}

// Strokes the present path with the command's pen; an invisible pen draws nothing.
void HudCanvas::Stroke(const DrawCommand& c) {
  if (c.penStyle == 0) {
    cairo_new_path(cr_);
    return;
  }
  SetColour(c.colour);
  cairo_set_line_width(cr_, std::max(1, c.penWidth));
  if (c.penStyle == 2) {
    cairo_set_dash(cr_, kDash, 2, 0);
  } else {
    cairo_set_dash(cr_, nullptr, 0, 0);
  }
  cairo_stroke(cr_);
}

// Pixel (x, y) covers x..x+1: lines run through pixel centres.
void HudCanvas::DrawLine(const DrawCommand& c) {
  cairo_move_to(cr_, c.x0 + 0.5, c.y0 + 0.5);
  cairo_line_to(cr_, c.x1 + 0.5, c.y1 + 0.5);
  Stroke(c);
}

void HudCanvas::DrawShape(const DrawCommand& c, bool ellipse) {
  const double cx = 0.5 * (c.x0 + c.x1) + 0.5, cy = 0.5 * (c.y0 + c.y1) + 0.5;
  const double rx = 0.5 * std::abs(c.x1 - c.x0), ry = 0.5 * std::abs(c.y1 - c.y0);
  if (ellipse) {
    // A zero radius would make the scale singular and put cairo in an error state.
    if (!(rx > 0 && ry > 0)) return;
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr_);
  } else {
    cairo_rectangle(cr_, cx - rx, cy - ry, 2 * rx, 2 * ry);
  }
  if (c.filled) {
    SetColour(c.fill);
    cairo_fill_preserve(cr_);
  }
  Stroke(c);
}

DWORD HudCanvas::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  uint32_t argb;
  std::copy_n(data + static_cast<size_t>(y) * stride + 4 * static_cast<size_t>(x), 4,
              reinterpret_cast<unsigned char*>(&argb));
  return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

std::string HudCanvas::EncodePng() const {
  cairo_surface_flush(surface_);
  return EncodeRgb24Png(width_, height_, cairo_image_surface_get_data(surface_),
                        cairo_image_surface_get_stride(surface_));
}

std::string HudCanvas::EncodePngWithCairo() const {
  cairo_surface_flush(surface_);
  std::string bytes;
  if (cairo_surface_write_to_png_stream(surface_, AppendPng, &bytes) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot encode the picture as PNG");
  }
  return bytes;
}

}  // namespace sim
