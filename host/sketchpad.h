// Drawing surface handed to the head-up display callback, and the drawing tools
// (fonts, pens, brushes) created through oapiCreateFont/Pen/Brush. Colours are
// 0x00BBGGRR, as on the platform.
#pragma once

#include "win32.h"

namespace oapi {

class Font {
 public:
  virtual ~Font() = default;
};

class Pen {
 public:
  virtual ~Pen() = default;
};

class Brush {
 public:
  virtual ~Brush() = default;
};

class Sketchpad {
 public:
  enum TAlign_horizontal { LEFT, CENTER, RIGHT };
  enum TAlign_vertical { TOP, BASELINE, BOTTOM };

  virtual ~Sketchpad() = default;

  // Each setter returns the previously selected tool (null if none).
  virtual Font* SetFont(Font* font) = 0;
  virtual Pen* SetPen(Pen* pen) = 0;
  virtual Brush* SetBrush(Brush* brush) = 0;
  virtual void SetTextAlign(TAlign_horizontal tah = LEFT, TAlign_vertical tav = TOP) = 0;
  virtual DWORD SetTextColor(DWORD col) = 0;

  virtual bool Text(int x, int y, const char* str, int len) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  virtual void Line(int x0, int y0, int x1, int y1) = 0;
  virtual void Ellipse(int x0, int y0, int x1, int y1) = 0;
  // Width in pixels of the first len characters of str (all of it for len 0) in the
  // selected font; 0 where the surface cannot measure text.
  virtual DWORD GetTextWidth(const char* str, int len = 0) {
    (void)str;
    (void)len;
    return 0;
  }
};

}  // namespace oapi

enum FontStyle { FONT_NORMAL = 0, FONT_BOLD = 1, FONT_ITALIC = 2, FONT_UNDERLINE = 4 };
