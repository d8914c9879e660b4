// A picture that display-list commands are painted on with cairo: texts in the font's
// face as fontconfig finds it ("Sans" is DejaVu Sans with Debian's fonts-dejavu-core),
// lines, rectangles and ellipses with the platform's pens and brushes, colours in its
// 0x00BBGGRR form. It is encoded as PNG.
#pragma once

#include <string>
#include <string_view>

#include "sim/draw/hud_display_list.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace sim {

class HudCanvas {
 public:
  // A width x height picture (at least 1 x 1) filled with the background colour.
  HudCanvas(int width, int height, DWORD background);
  ~HudCanvas();
  HudCanvas(const HudCanvas&) = delete;
  HudCanvas& operator=(const HudCanvas&) = delete;

  void Draw(const DrawCommand& c);
  void DrawAll(const DisplayList& list);

  // Advance of the text in the font, pixels.
  double TextWidth(const HudFontSpec& font, std::string_view text);
  // Mean advance of a character of the font, pixels.
  double MeanCharWidth(const HudFontSpec& font);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The colour of one pixel, 0x00BBGGRR; 0 outside the picture.
  DWORD PixelAt(int x, int y) const;
  // The picture as a PNG file's bytes (EncodeRgb24Png). Throws std::runtime_error if it
  // cannot be encoded.
  std::string EncodePng() const;
  // The same picture as cairo's own encoder writes it: slower, and the reference that the
  // pixels of EncodePng are checked against.
  std::string EncodePngWithCairo() const;

 private:
  void UseFont(const HudFontSpec& font);
  void SetColour(DWORD colour);
  void Stroke(const DrawCommand& c);
  void DrawText(const DrawCommand& c);
  void DrawLine(const DrawCommand& c);
  void DrawShape(const DrawCommand& c, bool ellipse);

  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  std::string currentFace_;
  int currentHeight_ = 0, currentStyle_ = 0;
  bool fontSet_ = false;
};

}  // namespace sim
