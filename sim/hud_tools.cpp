/*
 * Records head-up display drawing as a list of commands instead of painting it, and owns the
 * fonts, pens and brushes used for it. HudTools creates the tools and hands out plain pointers;
 * RecordingSketchpad selects them without owning them. Each drawing call copies the values of the
 * selected tools into its command, so the list stays valid after a tool is released. A tool must
 * stay alive while it is selected and drawing or measuring goes on. HudTools also keeps the mode
 * of each multi-function display.
 */
#include "sim/hud_tools.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sim {
namespace {

constexpr int kDefaultCharHeight = 16;   // pixels, with no font selected
constexpr size_t kMaxTextLength = 1024;  // characters of one Text call

// The pointer is only compared with the live tools until a match is found, so a null, foreign or
// already released one is refused without being dereferenced. Deleting through the list's own
// element type runs the recorded tool's full destructor.
template <typename T, typename Base>
bool ReleaseFrom(std::vector<T*>& live, Base* tool) {
  auto it = std::find(live.begin(), live.end(), static_cast<Base*>(tool));
  if (it == live.end()) return false;
  delete *it;
  live.erase(it);
  return true;
}

}  // namespace

// ---- RecordingSketchpad ------------------------------------------------------------

oapi::Font* RecordingSketchpad::SetFont(oapi::Font* font) { return std::exchange(font_, font); }
// The pen selected before is returned, null if there was none, so that a caller can put it back
// when done.
oapi::Pen* RecordingSketchpad::SetPen(oapi::Pen* pen) { return std::exchange(pen_, pen); }
oapi::Brush* RecordingSketchpad::SetBrush(oapi::Brush* brush) {
  return std::exchange(brush_, brush);
}

void RecordingSketchpad::SetTextAlign(TAlign_horizontal tah, TAlign_vertical tav) {
  alignH_ = tah;
  alignV_ = tav;
}

DWORD RecordingSketchpad::SetTextColor(DWORD col) { return std::exchange(textColour_, col); }
DWORD RecordingSketchpad::SetBackgroundColor(DWORD col) { return std::exchange(background_, col); }

int RecordingSketchpad::CharHeight() const {
  const auto* font = dynamic_cast<const RecordedFont*>(font_);
  // No font, a font of another type and a height of zero or less all fall back to the default
  // height.
  return font && font->height > 0 ? font->height : kDefaultCharHeight;
}

// A fixed-pitch estimate: characters half as wide as they are high.
DWORD RecordingSketchpad::GetCharSize() {
  const int h = CharHeight();
  // Height goes in the low word and width in the high word: the default 16 px gives 0x00080010, 8
  // wide and 16 high.
  return static_cast<DWORD>(h) | (static_cast<DWORD>(h / 2) << 16);
}

DWORD RecordingSketchpad::GetTextWidth(const char* str, int len) {
  if (!str) return 0;
  // A positive len is taken as the character count without reading the string; otherwise the
  // characters up to the terminator are counted. Seven characters at the default height are 7 * 8
  // = 56 px wide.
  const size_t n = len > 0 ? static_cast<size_t>(len) : strnlen(str, kMaxTextLength);
  return static_cast<DWORD>(n) * static_cast<DWORD>(CharHeight() / 2);
}

DrawCommand RecordingSketchpad::WithTools(DrawCommand::Kind kind) const {
  DrawCommand c;
  c.kind = kind;
  if (const auto* pen = dynamic_cast<const RecordedPen*>(pen_)) {
    c.colour = pen->colour;
    c.penStyle = pen->style;
    c.penWidth = pen->width;
  }
  if (const auto* brush = dynamic_cast<const RecordedBrush*>(brush_)) {
    c.filled = true;
    c.fill = brush->colour;
  }
  c.fontHeight = CharHeight();
  c.alignH = alignH_;
  c.alignV = alignV_;
  return c;
}

bool RecordingSketchpad::Text(int x, int y, const char* str, int len) {
  if (!str) return false;
  DrawCommand c = WithTools(DrawCommand::TEXT);
  // len counts the characters to draw; the text need not be terminated within them.
  const size_t n = len > 0
                       ? strnlen(str, std::min<size_t>(static_cast<size_t>(len), kMaxTextLength))
                       : strnlen(str, kMaxTextLength);
  // The characters are copied, so the caller may reuse its buffer at once. With len 5 and the text
  // "AB", the terminator ends the count at 2.
  c.text.assign(str, n);
  c.x0 = x;
  c.y0 = y;
  // Replaces the pen colour that WithTools filled in, because text has a colour of its own.
  c.colour = textColour_;
  commands_.push_back(std::move(c));
  return true;
}

// Only moves the position from which the next LineTo starts; no command is recorded.
void RecordingSketchpad::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void RecordingSketchpad::LineTo(int x, int y) {
  Line(penX_, penY_, x, y);
  MoveTo(x, y);
}

void RecordingSketchpad::Line(int x0, int y0, int x1, int y1) {
  DrawCommand c = WithTools(DrawCommand::LINE);
  c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
  commands_.push_back(std::move(c));
  // A Line also moves the current position, so a following LineTo continues from its end point.
  penX_ = x1;
  penY_ = y1;
}

void RecordingSketchpad::Rectangle(int x0, int y0, int x1, int y1) {
  DrawCommand c = WithTools(DrawCommand::RECTANGLE);
  c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
  commands_.push_back(std::move(c));
}

void RecordingSketchpad::Ellipse(int x0, int y0, int x1, int y1) {
  DrawCommand c = WithTools(DrawCommand::ELLIPSE);
  c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
  commands_.push_back(std::move(c));
}

void RecordingSketchpad::Pixel(int x, int y, DWORD col) {
  DrawCommand c = WithTools(DrawCommand::PIXEL);
  // The colour passed in takes the place of the selected pen's colour.
  c.x0 = x, c.y0 = y, c.colour = col;
  commands_.push_back(std::move(c));
}

std::vector<std::string> RecordingSketchpad::Texts() const {
  std::vector<std::string> out;
  for (const DrawCommand& c : commands_) {
    if (c.kind == DrawCommand::TEXT) out.push_back(c.text);
  }
  return out;
}

// ---- HudTools ----------------------------------------------------------------------

HudTools::~HudTools() {
  // Whatever was never released is deleted here, so no tool pointer may be used after its HudTools
  // is gone.
  for (auto* f : fonts_) delete f;
  for (auto* p : pens_) delete p;
  for (auto* b : brushes_) delete b;
}

int HudTools::MfdMode(int mfd) const {
  if (mfd < 0 || mfd >= kMfdCount) return kMfdOff;
  return mfdModes_[mfd];
}

int HudTools::OpenMfd(int mode, int mfd) {
  if (mfd < 0 || mfd >= kMfdCount) return kMfdOff;
  // Any negative mode is stored as kMfdOff, so a closed display has just one value: OpenMfd(-5, 0)
  // stores and returns -1.
  mfdModes_[mfd] = mode < 0 ? kMfdOff : mode;
  return mfdModes_[mfd];
}

oapi::Font* HudTools::CreateFont(int height, bool prop, const char* face, int style,
                                 int orientation) {
  auto* f = new RecordedFont;
  f->height = height;
  f->proportional = prop;
  // At most 64 characters of the face name are read, and a null face leaves the name empty.
  if (face) f->face.assign(face, strnlen(face, 64));
  f->style = style;
  f->orientation = orientation;
  // The list entry is what makes this object the owner; Release finds the font by it, and the
  // destructor deletes what is still listed.
  fonts_.push_back(f);
  return f;
}

oapi::Pen* HudTools::CreatePen(int style, int width, DWORD colour) {
  auto* p = new RecordedPen;
  p->style = style;
  p->width = width;
  p->colour = colour;
  pens_.push_back(p);
  return p;
}

oapi::Brush* HudTools::CreateBrush(DWORD colour) {
  auto* b = new RecordedBrush;
  b->colour = colour;
  brushes_.push_back(b);
  return b;
}

bool HudTools::Release(oapi::Font* font) { return ReleaseFrom(fonts_, font); }
bool HudTools::Release(oapi::Pen* pen) { return ReleaseFrom(pens_, pen); }
bool HudTools::Release(oapi::Brush* brush) { return ReleaseFrom(brushes_, brush); }

}  // namespace sim
