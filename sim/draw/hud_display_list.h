// The display list of a sketchpad: every drawing call, with the tools and the text
// settings in force when it was made, so that tests can read what was drawn and a
// canvas can paint it.
#pragma once

#include <string>
#include <vector>

#include "host/sketchpad.h"

namespace sim {

struct HudFontSpec {
  int height = 16;  // pixels, of a character cell
  std::string face = "Sans";
  int style = FONT_NORMAL;  // FONT_BOLD, FONT_ITALIC, FONT_UNDERLINE may be combined
};

struct DrawCommand {
  enum Kind { TEXT, LINE, RECTANGLE, ELLIPSE, PIXEL } kind = TEXT;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels; text and pixel use x0, y0
  std::string text;
  DWORD colour = 0;                // text colour, pen colour, or the pixel's colour (0x00BBGGRR)
  int penStyle = 1, penWidth = 1;  // pen style: 0 invisible, 1 solid, 2 dashed
  bool filled = false;             // rectangle and ellipse with a brush selected
  DWORD fill = 0;
  HudFontSpec font;  // the font of a text
  oapi::Sketchpad::TAlign_horizontal alignH = oapi::Sketchpad::LEFT;
  oapi::Sketchpad::TAlign_vertical alignV = oapi::Sketchpad::TOP;
};

using DisplayList = std::vector<DrawCommand>;

// The texts of a display list, in order.
std::vector<std::string> TextsOf(const DisplayList& list);

}  // namespace sim
