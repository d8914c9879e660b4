#include "sim/draw/hud_sketchpad.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "sim/base/assert.h"
#include "sim/draw/hud_canvas.h"

namespace sim {
namespace {

constexpr size_t kMaxTextLength = 1024;  // characters of one Text call
// Room for a busy frame's calls from the start: the arm's display makes about 360, with
// about 700 bytes of text.
constexpr size_t kExpectedCommands = 512;
constexpr size_t kExpectedTextBytes = 4096;

// len counts the characters to draw, and the text need not be terminated within them;
// len 0 or less means a terminated text.
size_t TextLength(const char* str, int len) {
  return len > 0 ? strnlen(str, std::min<size_t>(static_cast<size_t>(len), kMaxTextLength))
                 : strnlen(str, kMaxTextLength);
}

}  // namespace

HudSketchpad::HudSketchpad(HudTools& tools, int width, int height, DWORD hudColour,
                           HudCanvas* canvas, DisplayList&& reuse)
    : tools_(tools),
      width_(width),
      height_(height),
      ownPenColour_(hudColour),
      canvas_(canvas),
      textColour_(hudColour),
      commands_(std::move(reuse)) {
  commands_.clear();
  commands_.reserve(kExpectedCommands, kExpectedTextBytes);
  tools_.BeginDraw(*this);
}

HudSketchpad::~HudSketchpad() { tools_.EndDraw(*this); }

// ---- tools and settings -----------------------------------------------------------

oapi::Font* HudSketchpad::SetFont(oapi::Font* font) {
  const HudFont* found = tools_.FindFont(font);
  if (font && !found) tools_.ReportMisuse("selected a ", "font", " that is not live");
  oapi::Font* previous = std::exchange(font_, font);
  Selected(kFont, font);
  if (font != previous && settingsHold_) SettleFont(found);
  return previous;
}

oapi::Pen* HudSketchpad::SetPen(oapi::Pen* pen) {
  const HudPen* found = tools_.FindPen(pen);
  if (pen && !found) tools_.ReportMisuse("selected a ", "pen", " that is not live");
  oapi::Pen* previous = std::exchange(pen_, pen);
  Selected(kPen, pen);
  if (pen != previous && settingsHold_) SettlePen(found);
  return previous;
}

oapi::Brush* HudSketchpad::SetBrush(oapi::Brush* brush) {
  const HudBrush* found = tools_.FindBrush(brush);
  if (brush && !found) tools_.ReportMisuse("selected a ", "brush", " that is not live");
  oapi::Brush* previous = std::exchange(brush_, brush);
  Selected(kBrush, brush);
  if (brush != previous && settingsHold_) SettleBrush(found);
  return previous;
}

void HudSketchpad::SetTextAlign(TAlign_horizontal tah, TAlign_vertical tav) {
  if (tah == alignH_ && tav == alignV_) return;
  alignH_ = settings_.alignH = tah;
  alignV_ = settings_.alignV = tav;
  Resettle();
}

DWORD HudSketchpad::SetTextColor(DWORD col) { return std::exchange(textColour_, col); }

HudFontSpec HudSketchpad::FontSpec() const { return SpecOf(tools_.FindFont(font_)); }

HudFontSpec HudSketchpad::SpecOf(const HudFont* f) {
  HudFontSpec spec;
  if (f) {
    if (f->height > 0) spec.height = f->height;
    if (!f->face.empty()) spec.face = f->face;
    spec.style = f->style;
  }
  return spec;
}

HudCanvas& HudSketchpad::Measurer() {
  if (canvas_) return *canvas_;
  if (!measurer_) measurer_ = std::make_unique<HudCanvas>(1, 1, 0);
  return *measurer_;
}

DWORD HudSketchpad::GetCharSize() {
  const HudFontSpec spec = FontSpec();
  const auto width = static_cast<DWORD>(std::lround(Measurer().MeanCharWidth(spec)));
  return static_cast<DWORD>(spec.height) | (width << 16);
}

DWORD HudSketchpad::GetTextWidth(const char* str, int len) {
  if (!str) return 0;
  const std::string_view text(str, TextLength(str, len));
  return static_cast<DWORD>(std::lround(Measurer().TextWidth(FontSpec(), text)));
}

// ---- drawing ----------------------------------------------------------------------

void HudSketchpad::ToolsChanged() {
  settingsHold_ = false;
  Resettle();
}

// The settings every command is made with, worked out in full only when first needed and
// when the tools have told of a change to what a selected pointer stands for.
const DrawCommand& HudSketchpad::NewSettings() {
  settings_ = DrawCommand{};
  settings_.font.face = {};
  settings_.alignH = alignH_;
  settings_.alignV = alignV_;
  SettleFont(tools_.FindFont(font_));
  SettlePen(tools_.FindPen(pen_));
  SettleBrush(tools_.FindBrush(brush_));
  settingsHold_ = true;
  return settings_;
}

void HudSketchpad::SettleFont(const HudFont* font) {
  const HudFontSpec spec = SpecOf(font);
  settings_.font.height = spec.height;
  settings_.font.style = spec.style;
  face_ = spec.face;
  faceIsLast_ = false;
  Resettle();
}

void HudSketchpad::SettlePen(const HudPen* pen) {
  settings_.colour = ownPenColour_;
  settings_.penStyle = 1;
  settings_.penWidth = 1;
  if (pen) {
    settings_.colour = pen->colour;
    settings_.penStyle = pen->style;
    settings_.penWidth = pen->width;
  }
  Resettle();
}

// A brush selected for one shape and the one before put back (a dot) leaves the lines'
// settings as they were: they are taken up again, not kept anew.
inline void HudSketchpad::SettleBrush(const HudBrush* brush) {
  const bool filled = brush != nullptr;
  const DWORD fill = brush ? brush->colour : 0;
  if (filled == settings_.filled && fill == settings_.fill) return;
  const BrushBefore before{settings_.filled, settings_.fill, lineSettings_};
  const bool goesBack = filled == brushBefore_.filled && fill == brushBefore_.fill;
  const uint32_t lines = goesBack ? brushBefore_.lineSettings : kNoLineSettings;
  settings_.filled = filled;
  settings_.fill = fill;
  Resettle();
  brushBefore_ = before;
  lineSettings_ = lines;
}

// Any shape: the settings worked out again if need be, the list grown if full, the canvas
// painted.
void HudSketchpad::NewShape(DrawCommand::Kind kind, int x0, int y0, int x1, int y1) {
  DrawCommand& c = commands_.AddShape(Settings(), kind);
  c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
  if (canvas_) Paint(c);
}

// A line when the fast path of LineShape does not hold (and lines are not written in
// full): with no canvas, the settings are worked out (if need be) and kept in the list for
// the lines that follow.
void HudSketchpad::NewLine(int x0, int y0, int x1, int y1) {
  if (!canvas_) {
    Settings();
    if (lineSettings_ == kNoLineSettings) lineSettings_ = commands_.KeepLineSettings(settings_);
    if (commands_.HasRoom()) {
      commands_.AddLineLater(lineSettings_, x0, y0, x1, y1);
      penOnRun_ = true;
      return;
    }
  }
  penOnRun_ = false;  // the caller puts the pen at the line's end
  Shape(DrawCommand::LINE, x0, y0, x1, y1);
}

void HudSketchpad::Paint(const DrawCommand& c) {
  VEXA_ASSERT(c.kind >= DrawCommand::TEXT && c.kind <= DrawCommand::PIXEL, "a known command");
  VEXA_ASSERT(c.kind == DrawCommand::TEXT || c.text.empty(), "only a text command holds text");
  canvas_->Draw(c);
}

bool HudSketchpad::Text(int x, int y, const char* str, int len) {
  if (!str) return false;
  const DrawCommand& settings = Settings();
  const std::string_view text(str, TextLength(str, len));
  DrawCommand& c = faceIsLast_ ? commands_.AddTextInLastFace(settings, text)
                               : commands_.AddText(settings, face_, text);
  faceIsLast_ = true;
  c.x0 = x;
  c.y0 = y;
  c.colour = textColour_;
  if (canvas_) Paint(c);
  return true;
}

void HudSketchpad::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
  penOnRun_ = false;
  commands_.EndRun();  // the next line starts from here, not from the last one's end
}

// As Line from the pen's place: a dial's outline is a few hundred of these, and most go on
// a run of lines added later (see LineShape). A run is open only while its settings stand:
// whatever changes them ends it.
void HudSketchpad::LineTo(int x, int y) {
  if (commands_.CanContinueRun()) {
    commands_.ContinueRun(x, y);  // the pen is on the run (penOnRun_)
    return;
  }
  LineToAnew(x, y);
}

// Kept out of LineTo, so that the run's case is a few instructions with nothing to set up.
void HudSketchpad::LineToAnew(int x, int y) {
  SettlePenPlace();
  const int fromX = std::exchange(penX_, x);
  const int fromY = std::exchange(penY_, y);
  LineShape(fromX, fromY, x, y);
}

void HudSketchpad::Line(int x0, int y0, int x1, int y1) {
  LineShape(x0, y0, x1, y1);
  penX_ = x1;
  penY_ = y1;
}

void HudSketchpad::Ellipse(int x0, int y0, int x1, int y1) {
  Shape(DrawCommand::ELLIPSE, x0, y0, x1, y1);
}

}  // namespace sim
