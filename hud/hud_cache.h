// What the arm's status display keeps from one frame to the next, so that a frame repeats
// no work whose inputs have not changed: the joint dials' outlines of the present layout
// (a sine and a cosine per rim point), the closest object's name as it fits on the
// surface (measured on the surface), and the drawing tools (fonts, the dots' brush, the
// marker pen), which an add-on keeps rather than making and releasing them every frame.
// Nothing here changes what is drawn.
#pragma once

#include <string_view>
#include <vector>

#include "host/host.h"
#include "hud/hud_layout.h"
#include "hud/hud_view.h"

// One joint dial as laid out: its box, centre and reference line, and for a sector the
// rim points of its outline in D steps from a0 to a1 (D + 1 of them) and the rim point at
// a1 worked out at a1 itself, where its closing edge ends.
struct HudDial {
  int left = 0, top = 0;
  HudPoint centre, reference, end;
  bool fullCircle = false;
  size_t firstRimPoint = 0, rimPoints = 0;  // in HudDials::rim
};

// The six dials in their drawing order: root, shoulder, elbow, wrist roll, vertical wrist,
// horizontal wrist.
struct HudDials {
  static constexpr int kCount = 6;
  HudDial dial[kCount];
  std::vector<HudPoint> rim;
};

// The dials of a layout, worked out from scratch.
void MakeHudDials(const HudLayout& layout, HudDials& out);

// The pointer angle, degrees clockwise from up, with which dial i shows its joint's angle.
// In line, as the rim point it gives is: both are asked six times a frame.
inline double HudPointerAngle(int dial, const HudJointAngles& a) {
  switch (dial) {
    case 0:
      return a.root;
    case 1:
      return 104 - a.shoulder;
    case 2:
      return 180 - a.elbow;
    case 3:
      return 360 - a.wristR;
    case 4:
      return 104 - a.wristV;
    default:
      return 194 - a.wristH;
  }
}

// The two fonts of the display's texts, of one line height.
struct HudFonts {
  oapi::Font* normal = nullptr;
  oapi::Font* bold = nullptr;
};

class HudCache {
 public:
  HudCache() = default;
  // The tools go with the cache: the vessel's end releases them.
  ~HudCache();
  HudCache(const HudCache&) = delete;
  HudCache& operator=(const HudCache&) = delete;

  // The fonts for lines of height px: made again (the old ones released) only when the
  // height differs from the last call's, or a font could not be made.
  const HudFonts& Fonts(int height);
  // The solid brush and the solid 1 px pen of this colour: each made again only when the
  // colour differs from the one it was made in, so that a new HUD colour reaches the frame
  // that reads it. Neither may be selected on a sketchpad when the colour changes.
  oapi::Brush* Brush(DWORD colour);
  oapi::Pen* Pen(DWORD colour);

  // MakeHudLayout of this surface, worked out again only when the surface's size, marker
  // size or scale differs from the last call's.
  bool Layout(const HUDPAINTSPEC& hps, HudLayout& out);

  // The dials of this layout, worked out again only when the surface or the marker size
  // differs from the last call's.
  const HudDials& Dials(const HudLayout& layout);

  // The rim point of dial i (of the layout last given to Dials) at the pointer angle
  // thetaDeg: worked out again only when the angle differs from the last call's, so a
  // joint at rest costs no sine.
  HudPoint PointerTip(int dial, double thetaDeg) {
    if (!tipValid_[dial] || tipAngle_[dial] != thetaDeg) return NewPointerTip(dial, thetaDeg);
    return tip_[dial];
  }

  // text, cut to the 63 characters of the display's text buffer, as it fits within
  // maxWidth pixels in the font selected on skp: whole, or its longest beginning that fits
  // with "..." after it. Measured again only when the text, the width or the font height
  // differs from the last call's. The view lasts until the next call.
  std::string_view FittedText(const char* text, int maxWidth, int fontHeight, oapi::Sketchpad& skp);

 private:
  static constexpr int kTextChars = 63;

  HudPoint NewPointerTip(int dial, double thetaDeg);

  bool layoutValid_ = false, laidOut_ = false;
  int layoutW_ = 0, layoutH_ = 0, layoutM_ = 0;
  double layoutScale_ = 0;
  HudLayout layout_;

  bool dialsValid_ = false;
  int dialsW_ = 0, dialsH_ = 0, dialsM_ = 0, dialsR_ = 0;
  HudDials dials_;
  bool tipValid_[HudDials::kCount] = {};
  double tipAngle_[HudDials::kCount] = {};
  HudPoint tip_[HudDials::kCount];

  HudFonts fonts_;
  int fontsHeight_ = 0;
  oapi::Brush* brush_ = nullptr;
  DWORD brushColour_ = 0;
  oapi::Pen* pen_ = nullptr;
  DWORD penColour_ = 0;

  bool fitValid_ = false;
  char fitSource_[kTextChars + 1] = {};
  int fitWidth_ = 0, fitFontHeight_ = 0;
  char fitShown_[kTextChars + 1] = {};
  size_t fitShownChars_ = 0;  // of fitShown_, its terminator not counted
};
