// The arm's status display drawn from a plain HudView onto a recording sketchpad, on
// surfaces whose layout quantities are worked out by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "hud/hud_view.h"
#include "sim/draw/hud_display_list.h"
#include "sim/draw/hud_tools.h"
#include "tests/support/sim_fixture.h"

namespace hudtest {

constexpr DWORD kGreen = 0x0000FF00;
constexpr DWORD kHalfGreen = 0x00007F00;
constexpr DWORD kDimGreen = 0x00009600;  // 255 / 1.7 = 150
constexpr DWORD kRed = 0x000000FF;

// The layout quantities of a surface.
struct Surface {
  int W, H, M;
  int h, b, R, D, r, X0, Y0;
};
// 1280 x 720 (aspect 1.78, k = 1): b = trunc(6.25 * 30) = 187.
constexpr Surface kNarrow{1280, 720, 30, 15, 187, 790, 75, 37, 105, 585};
// 2560 x 1080 (aspect 2.37, k = 0.772): b = trunc((7.25 - 1.2953) * 41) = 244, not 256.
constexpr Surface kWide{2560, 1080, 41, 20, 244, 1485, 100, 50, 140, 898};

// On-line in shoulder control with the elbow camera, the platform out at 0.6 of the rail
// (parking at 0.25), the dialog closed, a closest object that cannot be grappled.
HudView OnlineView();

const sim::DrawCommand* FindText(const sim::DisplayList& list, const std::string& text);
// The lines and ellipses, in order.
sim::DisplayList Shapes(const sim::DisplayList& list);

class HudPaint : public ::testing::Test {
 protected:
  // PaintHud on a sketchpad whose text colour on entry is colour, at 18 px per degree.
  sim::DisplayList Paint(const HudView& v, const Surface& s, DWORD colour = kGreen);
  // PaintHud on a surface of the given paint spec, green on entry.
  sim::DisplayList Paint(const HudView& v, const HUDPAINTSPEC& spec);
  sim::HudTools& Tools();

 private:
  simtest::SimHarness harness_;  // the world the host functions act on
};

}  // namespace hudtest
