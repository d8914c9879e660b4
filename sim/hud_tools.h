// Head-up display tools as the stand-in gives them to modules: fonts, pens and brushes
// as small records, a Sketchpad that keeps a display list instead of drawing, and the
// modes of the multi-function displays.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/sketchpad.h"

namespace sim {

struct RecordedFont : oapi::Font {
  int height = 0;  // pixels
  bool proportional = false;
  std::string face;
  int style = FONT_NORMAL;
  int orientation = 0;  // tenths of a degree
};

struct RecordedPen : oapi::Pen {
  int style = 1;  // 0 invisible, 1 solid, 2 dashed
  int width = 1;  // pixels
  DWORD colour = 0;
};

struct RecordedBrush : oapi::Brush {
  DWORD colour = 0;
};

// One drawing call, with the tools selected when it was made.
struct DrawCommand {
  enum Kind { TEXT, LINE, RECTANGLE, ELLIPSE, PIXEL } kind = TEXT;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels; text and pixel use x0, y0
  std::string text;
  DWORD colour = 0;  // text colour, pen colour, or the pixel's colour
  int penStyle = 1, penWidth = 1;
  bool filled = false;  // rectangle and ellipse with a brush selected
  DWORD fill = 0;
  int fontHeight = 0;
  oapi::Sketchpad::TAlign_horizontal alignH = oapi::Sketchpad::LEFT;
  oapi::Sketchpad::TAlign_vertical alignV = oapi::Sketchpad::TOP;
};

class RecordingSketchpad : public oapi::Sketchpad {
 public:
  RecordingSketchpad(int width, int height) : width_(width), height_(height) {}

  oapi::Font* SetFont(oapi::Font* font) override;
  oapi::Pen* SetPen(oapi::Pen* pen) override;
  oapi::Brush* SetBrush(oapi::Brush* brush) override;
  void SetTextAlign(TAlign_horizontal tah, TAlign_vertical tav) override;
  DWORD SetTextColor(DWORD col) override;
  DWORD SetBackgroundColor(DWORD col) override;
  DWORD GetCharSize() override;
  DWORD GetTextWidth(const char* str, int len) override;
  bool Text(int x, int y, const char* str, int len) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Line(int x0, int y0, int x1, int y1) override;
  void Rectangle(int x0, int y0, int x1, int y1) override;
  void Ellipse(int x0, int y0, int x1, int y1) override;
  void Pixel(int x, int y, DWORD col) override;

  const std::vector<DrawCommand>& Commands() const { return commands_; }
  // The texts drawn, in order.
  std::vector<std::string> Texts() const;
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  DrawCommand WithTools(DrawCommand::Kind kind) const;
  int CharHeight() const;

  int width_, height_;
  oapi::Font* font_ = nullptr;
  oapi::Pen* pen_ = nullptr;
  oapi::Brush* brush_ = nullptr;
  TAlign_horizontal alignH_ = LEFT;
  TAlign_vertical alignV_ = TOP;
  DWORD textColour_ = 0x00FFFFFF, background_ = 0;
  int penX_ = 0, penY_ = 0;
  std::vector<DrawCommand> commands_;
};

// Tools handed out and the MFD modes, per world.
class HudTools {
 public:
  static constexpr int kMfdCount = 3;  // left, right, and one more panel display
  static constexpr int kMfdOff = -1;   // mode of a closed display

  int MfdMode(int mfd) const;
  // Opens display mfd in mode (kMfdOff closes it); returns the mode now shown, or kMfdOff for
  // a display that does not exist.
  int OpenMfd(int mode, int mfd);

  oapi::Font* CreateFont(int height, bool prop, const char* face, int style, int orientation);
  oapi::Pen* CreatePen(int style, int width, DWORD colour);
  oapi::Brush* CreateBrush(DWORD colour);
  // Each releases a tool created here; false for anything else (released twice, foreign).
  bool Release(oapi::Font* font);
  bool Release(oapi::Pen* pen);
  bool Release(oapi::Brush* brush);
  // Tools created and not released.
  int LiveTools() const { return static_cast<int>(fonts_.size() + pens_.size() + brushes_.size()); }

  HudTools() = default;
  ~HudTools();
  HudTools(const HudTools&) = delete;
  HudTools& operator=(const HudTools&) = delete;

 private:
  std::array<int, kMfdCount> mfdModes_{1, 1, kMfdOff};  // both main displays on at start
  std::vector<RecordedFont*> fonts_;
  std::vector<RecordedPen*> pens_;
  std::vector<RecordedBrush*> brushes_;
};

}  // namespace sim
