// Geometry of the arm's status display: where its blocks go on the surface, the points
// of the joint dials, the projection of 3-D points onto the surface, and its colours.
// Everything is in surface pixels, x to the right and y downwards from the top-left.
#pragma once

#include "host/host.h"

// Layout quantities, recomputed every frame from the surface and its marker size.
struct HudLayout {
  int W = 0, H = 0;  // surface size
  // The unit of the layout: the marker size, but on a surface narrower than 16:9 no more
  // than trunc(3 W / 128) (its width's 16:9 height over 24), so that the blocks laid out
  // across the width fit it as they fit a 16:9 surface. 30 at 1280 x 720.
  int M = 0;
  int h = 0;       // font height, line spacing and horizontal step: trunc(M / 2)
  double k = 1.0;  // 1 up to an aspect of 1.83, then 1.83 / aspect
  int b = 0;       // y of the first status line: trunc((7.25 - 1/k) M)
  int R = 0;       // origin of the right-hand block: trunc(W/2 + 5M)
  int D = 0;       // diameter of a joint dial: 5h
  int r = 0;       // its radius, D / 2
  int X0 = 0;      // left edge of the dial column: 7h
  int Y0 = 0;      // top of the lowest dial: H - 2M - 5h
  double f = 0;    // projection factor, pixels per radian: Scale * 180 / pi
};

// Surfaces larger than this (either side or the marker size) are not laid out, so that
// no sum of layout quantities can overflow an int.
constexpr int kHudMaxPixels = 32768;

// False when the width, the height or the marker size is not positive (or is absurdly
// large): then there is nothing to lay out, and out is left unchanged.
bool MakeHudLayout(const HUDPAINTSPEC& hps, HudLayout& out);

struct HudPoint {
  int x = 0, y = 0;
};

// Truncation toward zero of a value that is an integer but for rounding error gives that
// integer (r - r cos 90deg is 37, not 36.99999...).
int TruncPixel(double v);

// The rim point at theta degrees, clockwise from straight up, of a dial whose D x D box
// has its top-left corner at (left, top) and whose radius is r.
HudPoint DialRimPoint(int left, int top, int r, double thetaDeg);

// Projects a vector in the camera's axes (x right, y up, z ahead, m) with f pixels per
// radian onto a W x H surface centred on the view. False when the point is behind the
// camera or off the surface; the test is made in floating point, so a point just in
// front of the camera cannot overflow the conversion to pixels.
bool ProjectToSurface(const VECTOR3& v, double f, int W, int H, HudPoint& out);

// Angle in degrees between a direction in the vessel frame and the vessel's +z axis; 180
// for a zero vector.
double AngleFromAheadDeg(const VECTOR3& dirVessel);

// Colours are 0x00BBGGRR. Half: each channel shifted right by one bit. Dim: each channel
// divided by 1.7 and truncated.
DWORD HalfColour(DWORD colour);
DWORD DimColour(DWORD colour);
constexpr DWORD kHudRed = 0x000000FF;
