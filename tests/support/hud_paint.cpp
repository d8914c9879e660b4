/*
 * Turns a HudView into a list of recorded draw commands that a test can search or filter. Both
 * Paint overloads take the same path: a paint spec gives the layout, PaintHud draws the view with
 * it on a sketchpad, and TakeCommands hands over what was recorded. The sketchpad uses the tools
 * of the fixture's own world.
 */
#include "tests/support/hud_paint.h"

#include "hud/hud_layout.h"
#include "hud/hud_painter.h"
#include "sim/draw/hud_sketchpad.h"
#include "sim/hud/hud_display.h"

namespace hudtest {

using sim::DisplayList;
using sim::DrawCommand;

HudView OnlineView() {
  HudView v;
  v.mainStatus = 2;
  v.cameraMode = 1;
  v.controlMode = 1;
  v.parkState = 2;
  v.platformFraction = 0.6;
  v.parkingFraction = 0.25;
  v.grappleNotAllowed = true;
  static const char* const kLines[5] = {"CARGO1", "mass  1200 kg", "distance 4.21 m",
                                        "can't grapple", "too far"};
  for (int i = 0; i < 5; ++i) v.statusLines[i] = kLines[i];
  return v;
}

// Matches the whole string and returns the first hit. The pointer leads into list, so keep the
// list in a variable for as long as the pointer is used.
const DrawCommand* FindText(const DisplayList& list, const std::string& text) {
  for (const DrawCommand& c : list) {
    if (c.kind == DrawCommand::TEXT && c.text == text) return &c;
  }
  return nullptr;
}

DisplayList Shapes(const DisplayList& list) {
  DisplayList out;
  for (const DrawCommand& c : list) {
    if (c.kind == DrawCommand::LINE || c.kind == DrawCommand::ELLIPSE) out.push_back(c);
  }
  return out;
}

DisplayList HudPaint::Paint(const HudView& v, const Surface& s, DWORD colour) {
  const HUDPAINTSPEC spec{s.W, s.H, s.W / 2, s.H / 2, 18.0, s.M};
  HudLayout layout;
  EXPECT_TRUE(MakeHudLayout(spec, layout));
  sim::HudSketchpad skp(Tools(), s.W, s.H, colour);
  PaintHud(v, layout, skp);
  return skp.TakeCommands();
}

DisplayList HudPaint::Paint(const HudView& v, const HUDPAINTSPEC& spec) {
  HudLayout layout;
  EXPECT_TRUE(MakeHudLayout(spec, layout));
  sim::HudSketchpad skp(Tools(), spec.W, spec.H, kGreen);
  PaintHud(v, layout, skp);
  return skp.TakeCommands();
}

sim::HudTools& HudPaint::Tools() { return harness_.World().Hud().Tools(); }

}  // namespace hudtest
