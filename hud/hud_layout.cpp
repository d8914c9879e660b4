#include "hud/hud_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// Widest aspect (W / H) at which the status block keeps its place; wider ones move it up.
constexpr double kWidestAspect = 1.83;
// Rounding error tolerated when truncating a value that is an integer: far below a pixel,
// far above the error of a few products and a sine of pixel-sized values.
constexpr double kPixelSnap = 1e-6;
// The layout unit is at most this many per pixel of width: the marker size of a 16:9
// surface of the same width (H / 24 with H = 9 W / 16).
constexpr double kUnitPerWidth = 3.0 / 128.0;

bool InRange(int v) { return v > 0 && v <= kHudMaxPixels; }

}  // namespace

int TruncPixel(double v) {
  // Anything far off the surface is as good as its limit, and a NaN is 0: the conversion
  // to int stays defined whatever the input.
  constexpr double kLimit = 8.0 * kHudMaxPixels;
  if (!(std::fabs(v) <= kLimit))
    return std::isnan(v) ? 0 : static_cast<int>(std::copysign(kLimit, v));
  return static_cast<int>(v + std::copysign(kPixelSnap, v));  // the cast truncates toward 0
}

bool MakeHudLayout(const HUDPAINTSPEC& hps, HudLayout& out) {
  if (!InRange(hps.W) || !InRange(hps.H) || !InRange(hps.Markersize)) return false;
  HudLayout L;
  L.W = hps.W;
  L.H = hps.H;
  L.M = std::min(hps.Markersize, TruncPixel(kUnitPerWidth * L.W));
  if (L.M <= 0) return false;
  L.h = TruncPixel(0.5 * L.M);
  const double aspect = static_cast<double>(L.W) / L.H;
  L.k = aspect <= kWidestAspect ? 1.0 : kWidestAspect / aspect;
  L.b = TruncPixel((7.25 - 1.0 / L.k) * L.M);
  L.R = TruncPixel(0.5 * L.W + 5.0 * L.M);
  L.D = 5 * L.h;
  L.r = L.D / 2;
  L.X0 = 7 * L.h;
  L.Y0 = L.H - 2 * L.M - 5 * L.h;
  L.f = 180.0 / kPi * hps.Scale;
  out = L;
  return true;
}

HudPoint DialRimPoint(int left, int top, int r, double thetaDeg) {
  const double theta = thetaDeg * kPi / 180.0;
  return {left + TruncPixel(r + r * std::sin(theta)), top + TruncPixel(r - r * std::cos(theta))};
}

bool ProjectToSurface(const VECTOR3& v, double f, int W, int H, HudPoint& out) {
  if (!(v.z > 0.0)) return false;
  const double px = std::ceil(v.x * f / v.z);
  const double py = std::ceil(v.y * f / v.z);
  // Written so that a NaN is never visible.
  if (!(std::fabs(px) <= W / 2) || !(std::fabs(py) <= H / 2)) return false;
  out.x = static_cast<int>(std::ceil(px + 0.5 * W));
  out.y = static_cast<int>(std::ceil(0.5 * H - py));
  return true;
}

double AngleFromAheadDeg(const VECTOR3& dirVessel) {
  const double len = length(dirVessel);
  if (!(len > 0.0)) return 180.0;
  const double c = std::fmax(-1.0, std::fmin(1.0, dirVessel.z / len));
  return std::acos(c) * 180.0 / kPi;
}

DWORD HalfColour(DWORD colour) { return (colour >> 1) & 0x007F7F7F; }

DWORD DimColour(DWORD colour) {
  DWORD out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const DWORD channel = (colour >> shift) & 0xFF;
    out |= static_cast<DWORD>(channel / 1.7) << shift;
  }
  return out;
}
