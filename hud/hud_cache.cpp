#include "hud/hud_cache.h"

#include <cstring>

namespace {

// A dial's place in units of the dial diameter D and the line spacing h, from the top-left
// of the lowest dial (X0, Y0), and its outline and reference angle in degrees clockwise
// from straight up. The pointers sweep exactly their sectors over the joints' ranges: the
// shoulder's 0 to 208 degrees map onto 104 to -104, the elbow's 0 to 195 onto 180 to -15.
struct DialPlace {
  int rightD, upD, upH;
  bool fullCircle;
  double a0, a1, reference;
};

constexpr DialPlace kPlaces[HudDials::kCount] = {
    {0, 0, 0, true, 0, 0, 0},         // root
    {0, 1, 0, false, -104, 104, 90},  // shoulder
    {0, 2, 1, false, -15, 180, 180},  // elbow
    {0, 3, 2, true, 0, 0, 0},         // wrist roll
    {0, 4, 2, false, -104, 104, 0},   // vertical wrist
    {1, 3, 2, false, -14, 194, 90},   // horizontal wrist
};

constexpr int kSolidPen = 1;
constexpr char kEllipsis[] = "...";
constexpr int kEllipsisChars = 3;

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void MakeHudDials(const HudLayout& L, HudDials& out) {
  out.rim.clear();
  for (int i = 0; i < HudDials::kCount; ++i) {
    const DialPlace& p = kPlaces[i];
    HudDial& d = out.dial[i];
    d.left = L.X0 + p.rightD * L.D;
    d.top = L.Y0 - p.upD * L.D - p.upH * L.h;
    d.centre = {d.left + L.r, d.top + L.r};
    d.reference = DialRimPoint(d.left, d.top, L.r, p.reference);
    d.fullCircle = p.fullCircle;
    d.firstRimPoint = out.rim.size();
    d.rimPoints = 0;
    if (d.fullCircle) continue;
    for (int k = 0; k <= L.D; ++k) {
      out.rim.push_back(DialRimPoint(d.left, d.top, L.r, p.a0 + k * (p.a1 - p.a0) / L.D));
    }
    d.rimPoints = static_cast<size_t>(L.D) + 1;
    d.end = DialRimPoint(d.left, d.top, L.r, p.a1);
  }
}

bool HudCache::Layout(const HUDPAINTSPEC& hps, HudLayout& out) {
  if (!layoutValid_ || hps.W != layoutW_ || hps.H != layoutH_ || hps.Markersize != layoutM_ ||
      hps.Scale != layoutScale_) {
    laidOut_ = MakeHudLayout(hps, layout_);
    layoutValid_ = true;
    layoutW_ = hps.W;
    layoutH_ = hps.H;
    layoutM_ = hps.Markersize;
    layoutScale_ = hps.Scale;
  }
  if (laidOut_) out = layout_;
  return laidOut_;
}

const HudDials& HudCache::Dials(const HudLayout& L) {
  if (!dialsValid_ || L.W != dialsW_ || L.H != dialsH_ || L.M != dialsM_) {
    MakeHudDials(L, dials_);
    dialsR_ = L.r;
    for (bool& valid : tipValid_) valid = false;
    dialsValid_ = true;
    dialsW_ = L.W;
    dialsH_ = L.H;
    dialsM_ = L.M;
  }
  return dials_;
}

HudPoint HudCache::NewPointerTip(int i, double thetaDeg) {
  const HudDial& d = dials_.dial[i];
  tip_[i] = DialRimPoint(d.left, d.top, dialsR_, thetaDeg);
  tipAngle_[i] = thetaDeg;
  tipValid_[i] = true;
  return tip_[i];
}

HudCache::~HudCache() {
  if (fonts_.normal) oapiReleaseFont(fonts_.normal);
  if (fonts_.bold) oapiReleaseFont(fonts_.bold);
  if (brush_) oapiReleaseBrush(brush_);
  if (pen_) oapiReleasePen(pen_);
}

const HudFonts& HudCache::Fonts(int height) {
  if (height == fontsHeight_ && fonts_.normal && fonts_.bold) return fonts_;
  if (fonts_.normal) oapiReleaseFont(fonts_.normal);
  if (fonts_.bold) oapiReleaseFont(fonts_.bold);
  fonts_.normal = oapiCreateFont(height, true, "Sans", FONT_NORMAL);
  fonts_.bold = oapiCreateFont(height, true, "Sans", FONT_BOLD);
  fontsHeight_ = height;
  return fonts_;
}

oapi::Brush* HudCache::Brush(DWORD colour) {
  if (brush_ && colour == brushColour_) return brush_;
  if (brush_) oapiReleaseBrush(brush_);
  brush_ = oapiCreateBrush(colour);
  brushColour_ = colour;
  return brush_;
}

oapi::Pen* HudCache::Pen(DWORD colour) {
  if (pen_ && colour == penColour_) return pen_;
  if (pen_) oapiReleasePen(pen_);
  pen_ = oapiCreatePen(kSolidPen, 1, colour);
  penColour_ = colour;
  return pen_;
}

std::string_view HudCache::FittedText(const char* text, int maxWidth, int fontHeight,
                                      oapi::Sketchpad& skp) {
  if (text == nullptr) text = "";
  const size_t len = strnlen(text, kTextChars);
  if (fitValid_ && maxWidth == fitWidth_ && fontHeight == fitFontHeight_ &&
      std::strncmp(text, fitSource_, kTextChars) == 0 && fitSource_[len] == '\0') {
    return {fitShown_, fitShownChars_};
  }
  std::memcpy(fitSource_, text, len);
  fitSource_[len] = '\0';
  fitWidth_ = maxWidth;
  fitFontHeight_ = fontHeight;
  fitValid_ = true;
  std::memcpy(fitShown_, fitSource_, len + 1);
  const auto fits = [&](int chars) {
    return static_cast<long>(skp.GetTextWidth(fitShown_, chars)) <= maxWidth;
  };
  fitShownChars_ = len;
  if (len == 0 || fits(static_cast<int>(len))) return {fitShown_, fitShownChars_};

  // The longest beginning of at most 60 characters that fits with the ellipsis after it;
  // widths grow with the beginning's length.
  int lo = 0, hi = static_cast<int>(len) - 1;
  if (hi > kTextChars - kEllipsisChars) hi = kTextChars - kEllipsisChars;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    std::memcpy(fitShown_, fitSource_, static_cast<size_t>(mid));
    std::memcpy(fitShown_ + mid, kEllipsis, sizeof kEllipsis);
    if (fits(mid + kEllipsisChars)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  // A character of several bytes is kept whole or left out; so are blanks before the dots.
  while (lo > 0 && IsUtf8Continuation(fitSource_[lo])) --lo;
  while (lo > 0 && fitSource_[lo - 1] == ' ') --lo;
  std::memcpy(fitShown_, fitSource_, static_cast<size_t>(lo));
  std::memcpy(fitShown_ + lo, kEllipsis, sizeof kEllipsis);
  fitShownChars_ = static_cast<size_t>(lo + kEllipsisChars);
  return {fitShown_, fitShownChars_};
}
