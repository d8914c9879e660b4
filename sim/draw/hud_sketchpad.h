// The drawing surface that the stand-in hands to a vessel's clbkDrawHUD. Every call is
// kept in a display list; with a canvas, it is also painted there as it is made. Tools
// are looked up in the world's HudTools, so a released or foreign pointer is never
// followed: it draws with the surface's own pen, no brush, or the default font.
#pragma once

#include <cstdint>
#include <memory>

#include "sim/draw/hud_display_list.h"
#include "sim/draw/hud_tools.h"

namespace sim {

class HudCanvas;

class HudSketchpad final : public oapi::Sketchpad, public ToolUser {
 public:
  // The text colour on entry, and the colour of the surface's own pen, is hudColour; the
  // alignment is left and top. The calls go into reuse, emptied first: a list handed from
  // frame to frame keeps its room, so a frame's calls allocate nothing.
  HudSketchpad(HudTools& tools, int width, int height, DWORD hudColour, HudCanvas* canvas = nullptr,
               DisplayList&& reuse = {});
  ~HudSketchpad() override;

  oapi::Font* SetFont(oapi::Font* font) override;
  oapi::Pen* SetPen(oapi::Pen* pen) override;
  oapi::Brush* SetBrush(oapi::Brush* brush) override;
  void SetTextAlign(TAlign_horizontal tah, TAlign_vertical tav) override;
  DWORD SetTextColor(DWORD col) override;
  bool Text(int x, int y, const char* str, int len) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Line(int x0, int y0, int x1, int y1) override;
  void Ellipse(int x0, int y0, int x1, int y1) override;
  // The height of a character cell in the low word, the mean width in the high word (the
  // stand-in's own measure, for tests); the width of a text in pixels, in the selected font.
  DWORD GetCharSize();
  DWORD GetTextWidth(const char* str, int len = 0) override;

  void ToolsChanged() override;

  // Lines are written in full as they are made (what the list holds is the same): the plain
  // way, for tests to hold the usual one against. A list read after every frame (a trace's)
  // is still quicker with its lines kept short until read.
  void WriteLinesInFull() { linesInFull_ = true; }

  const DisplayList& Commands() const { return commands_; }
  DisplayList TakeCommands() {
    DisplayList out;
    TakeCommandsInto(out);
    return out;
  }
  // The same into a list of the caller's (a frame's, handed on every frame): one move.
  void TakeCommandsInto(DisplayList& out) {
    SettlePenPlace();
    faceIsLast_ = false;
    lineSettings_ = kNoLineSettings;
    brushBefore_.lineSettings = kNoLineSettings;
    out = std::move(commands_);
  }
  std::vector<std::string> Texts() const { return TextsOf(commands_); }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  // Every command of a frame passes here: the common case stays in line.
  const DrawCommand& Settings() {
    if (settingsHold_) return settings_;
    return NewSettings();
  }
  const DrawCommand& NewSettings();
  HudFontSpec FontSpec() const;
  // The height, face and style a font was made with (none: the default font).
  static HudFontSpec SpecOf(const HudFont* font);
  // Each selection changes its own part of the settings in place while they hold, so that
  // a tool selected and put back (a dot's brush, a few times a frame) costs a lookup of
  // that tool alone; the lines' settings are kept anew when next needed. Each takes its
  // tool as the selection looked it up.
  void SettleFont(const HudFont* font);
  void SettlePen(const HudPen* pen);
  void SettleBrush(const HudBrush* brush);
  // The lines' settings are kept anew, and the run of lines ends: it has the old ones.
  void Resettle() {
    lineSettings_ = kNoLineSettings;
    brushBefore_.lineSettings = kNoLineSettings;
    commands_.EndRun();
  }
  // Without a canvas, with the settings as they stand and room in the list, a shape is a
  // copy into place and no call.
  void Shape(DrawCommand::Kind kind, int x0, int y0, int x1, int y1) {
    if (!canvas_ && settingsHold_ && commands_.HasRoom()) {
      commands_.AddShapeInRoom(settings_, kind, x0, y0, x1, y1);
      return;
    }
    NewShape(kind, x0, y0, x1, y1);
  }
  void NewShape(DrawCommand::Kind kind, int x0, int y0, int x1, int y1);
  // A line as Shape draws it, added to the list to be written out when read: lines are
  // most of a frame's commands, and most frames' lists are never read. The common case is
  // a look at the lines' settings and one at the list's room.
  void LineShape(int x0, int y0, int x1, int y1) {
    if (lineSettings_ != kNoLineSettings && commands_.HasRoom()) {
      commands_.AddLineLater(lineSettings_, x0, y0, x1, y1);
      penOnRun_ = true;
      return;
    }
    if (linesInFull_) return Shape(DrawCommand::LINE, x0, y0, x1, y1);
    NewLine(x0, y0, x1, y1);
  }
  void NewLine(int x0, int y0, int x1, int y1);
  void SettlePenPlace() {
    if (!penOnRun_) return;
    const DisplayList::LineEnd end = commands_.LastRunEnd();
    penX_ = end.x;
    penY_ = end.y;
    penOnRun_ = false;
  }
  [[gnu::noinline]] void LineToAnew(int x, int y);
  void Paint(const DrawCommand& c);
  HudCanvas& Measurer();

  HudTools& tools_;
  int width_, height_;
  DWORD ownPenColour_;
  HudCanvas* canvas_;
  std::unique_ptr<HudCanvas> measurer_;  // for text widths when there is no canvas
  oapi::Font* font_ = nullptr;
  oapi::Pen* pen_ = nullptr;
  oapi::Brush* brush_ = nullptr;
  TAlign_horizontal alignH_ = LEFT;
  TAlign_vertical alignV_ = TOP;
  DWORD textColour_;
  // The pen's place; while penOnRun_, the end of the list's last run of lines instead: a
  // line that goes on a run moves the pen with no store of its own.
  int penX_ = 0, penY_ = 0;
  bool penOnRun_ = false;
  // The tools and alignment as they stand, as a shape takes them (no text, no face), and
  // the face of the selected font for a text; worked out in full when first needed and
  // again after the tools told of a change.
  DrawCommand settings_;
  std::string_view face_;
  // Whether the list's last text is in face_ (so that the next need not compare faces).
  bool faceIsLast_ = false;
  bool settingsHold_ = false;
  // The number in the list of settings_ for lines added later (no canvas to paint); none
  // until a line needs them, and none again when the settings change.
  static constexpr uint32_t kNoLineSettings = UINT32_MAX;
  uint32_t lineSettings_ = kNoLineSettings;
  // The brush part of the settings before the brush last changed, and the number of the
  // lines' settings then, while nothing else has changed since.
  struct BrushBefore {
    bool filled = false;
    DWORD fill = 0;
    uint32_t lineSettings = kNoLineSettings;
  } brushBefore_;
  bool linesInFull_ = false;
  DisplayList commands_;
};

}  // namespace sim
