// The closest object's flashing, read from its materials: the phases of the cycle, red and
// green, and materials that always get their own colours back, whichever arms lit them
// and however their targets came and went.
#include "payload/highlighter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/visual/vessel_visual.h"
#include "tests/support/payload_scene.h"

namespace {

using payloadtest::PayloadScene;
using payloadtest::ShipSpec;

// The mesh files give every material the emissive colour (0.1, 0.2, 0.3).
constexpr float kOwnRed = 0.1f, kOwnGreen = 0.2f;

// Returns a reference into the live mesh, so a reference kept across steps sees each change the
// highlighter makes to the material.
COLOUR4& Emissive(sim::Vessel& v) { return v.Visual().Mesh(0)->materials[0].colours.emissive; }

// A cargo box whose face lies `gap` from the end effector, and another box farther off.
PayloadScene Scene(double gap) {
  return PayloadScene({{"Core", "Holder", {-60, 0, 0}, {0, 0, 0}, ""},
                       {"Own", "Holder", {0, 0, 0}, {0, 0, 0}, ""},
                       {"CARGO", "Block", {1.0 + gap, 0, 0}, {0, 0, 0}, ""},
                       {"OTHER", "Block", {0, 0, 30}, {0, 0, 0}, ""}});
}

// Each step adds 0.25 to the phase; after 1.0 the next step gives 0.0, so a cycle is five frames.
// Phases 0.25, 0.5 and 0.75 are lit, 1.0 and 0.0 dark.
TEST(Highlighting, AtAQuarterSecondThreeFramesLitAndTwoDarkInEveryCycle) {
  PayloadScene scene = Scene(0.7);  // too far: red
  PayloadHandler& h = scene.Handler();
  std::vector<bool> lit;
  std::vector<double> phase;
  for (int frame = 0; frame < 10; ++frame) {
    h.Step(0.25, true);
    lit.push_back(Emissive(scene.Vessel("CARGO")).r == 1.0f);
    phase.push_back(h.GetHighlighter().Phase());
    EXPECT_EQ(Emissive(scene.Vessel("CARGO")).g, kOwnGreen);
  }
  EXPECT_EQ(lit,
            (std::vector<bool>{true, true, true, false, false, true, true, true, false, false}));
  // Exact comparison works because multiples of a quarter have no rounding error in binary.
  EXPECT_EQ(phase, (std::vector<double>{0.25, 0.5, 0.75, 1.0, 0.0, 0.25, 0.5, 0.75, 1.0, 0.0}));
  // The tenth frame is a dark one, so red must be back at the material's own 0.1, not at zero.
  EXPECT_EQ(Emissive(scene.Vessel("CARGO")).r, kOwnRed);
}

TEST(Highlighting, FromRedToGreenInOneFrame) {
  PayloadScene scene = Scene(0.7);
  PayloadHandler& h = scene.Handler();
  h.Step(0.25, true);
  ASSERT_EQ(Emissive(scene.Vessel("CARGO")).r, 1.0f);
  // 1.3 is 1.0 + 0.3, the place Scene(0.3) would give the box.
  scene.Vessel("CARGO").SetGlobalPos({1.3, 0, 0});  // now within reach
  h.Step(0.25, true);
  EXPECT_TRUE(h.GrappleAllowed());
  // Changing colour must give red back in the same step that raises green, or the box would show
  // both.
  EXPECT_EQ(Emissive(scene.Vessel("CARGO")).r, kOwnRed);
  EXPECT_EQ(Emissive(scene.Vessel("CARGO")).g, 1.0f);
}

TEST(Highlighting, DarkWhenStowedOffOrHoldingAndThePayloadNeverGlows) {
  for (const char* how : {"stowed", "switched off", "grappled"}) {
    PayloadScene scene = Scene(0.3);
    PayloadHandler& h = scene.Handler();
    h.Step(0.25, true);
    ASSERT_EQ(Emissive(scene.Vessel("CARGO")).g, 1.0f) << how;
    const std::string what = how;
    if (what == "switched off") h.SetHighlight(false, false);
    if (what == "grappled") h.GrappleOrRelease();
    // Stowing is an argument of every step, whereas the switch and the grapple act once, before
    // the loop.
    for (int i = 0; i < 4; ++i) h.Step(0.25, what != "stowed");
    EXPECT_EQ(Emissive(scene.Vessel("CARGO")).g, kOwnGreen) << how;
    EXPECT_FALSE(h.GetHighlighter().IsLit()) << how;
  }
}

// Both highlighters write to one material, so each may give back only the channel it lit, and
// neither may take the other's 1.0 for the vessel's own colour.
TEST(Highlighting, TwoArmsLightingOneVesselLeaveItsOwnColoursBehind) {
  PayloadScene scene = Scene(0.3);
  const OBJHANDLE cargo = scene.Handle("CARGO");
  COLOUR4& e = Emissive(scene.Vessel("CARGO"));
  Highlighter a, b;
  a.Step(0.1, cargo, true, true);
  b.Step(0.1, cargo, false, true);
  EXPECT_EQ(e.r, 1.0f);
  EXPECT_EQ(e.g, 1.0f);
  a.Step(0.1, nullptr, true, true);  // a looks elsewhere: b's green stays
  EXPECT_EQ(e.r, kOwnRed);
  EXPECT_EQ(e.g, 1.0f);
  // Green is already 1.0 from b when a lights it. The value a finally gives back must still be
  // 0.2, even though b lets go first.
  a.Step(0.1, cargo, false, true);
  b.Step(0.1, nullptr, true, true);
  EXPECT_EQ(e.g, 1.0f) << "a's green";
  a.Disable(true);
  EXPECT_EQ(e.r, kOwnRed);
  EXPECT_EQ(e.g, kOwnGreen);
}

TEST(Highlighting, ATargetLeftWhileUnrenderedNeverPassesItsColoursOn) {
  PayloadScene scene = Scene(0.3);
  COLOUR4& other = Emissive(scene.Vessel("OTHER"));
  // Colours unlike the cargo's 0.1, 0.2, 0.3 make any value carried over from the old target show
  // up here.
  other = {0.7f, 0.6f, 0.5f, 1.0f};
  Highlighter a;
  a.Step(0.1, scene.Handle("CARGO"), true, true);
  ASSERT_TRUE(a.IsLit());
  scene.Vessel("CARGO").Visual().SetRendered(false);
  for (int frame = 0; frame < 10; ++frame) {
    a.Step(0.1, scene.Handle("OTHER"), true, true);
    // The expectation follows the phase as it stands after the step; phase 0.0 counts as dark,
    // like those from kLitUntil on.
    const bool lit = a.Phase() < Highlighter::kLitUntil && a.Phase() > 0.0;
    EXPECT_EQ(other.r, lit ? 1.0f : 0.7f) << "frame " << frame;
    EXPECT_EQ(other.g, 0.6f);
  }
  a.Step(0.1, nullptr, true, true);
  EXPECT_EQ(other.r, 0.7f);
  scene.Vessel("CARGO").Visual().SetRendered(true);
  // The material is looked up afresh here, since the visual has been taken away and shown again.
  EXPECT_EQ(Emissive(scene.Vessel("CARGO")).r, kOwnRed) << "a new visual shows its own colours";
}

TEST(Highlighting, ATargetThatLeftTheSimulationIsForgottenUntouched) {
  PayloadScene scene = Scene(0.3);
  Highlighter a;
  a.Step(0.1, scene.Handle("CARGO"), false, true);
  // The cargo is deleted while lit green, so the highlighter still has a colour to give back to a
  // vessel that no longer exists.
  scene.World().DeleteVessel(scene.Handle("CARGO"));
  a.Disable(true);
  EXPECT_FALSE(a.IsEnabled());
  EXPECT_FALSE(a.IsLit());
  EXPECT_EQ(a.Target(), nullptr);
  // Forgetting the lost target must leave the highlighter usable: it lights another vessel and
  // restores that one's green.
  a.Enable();
  a.Step(0.1, scene.Handle("OTHER"), false, true);
  EXPECT_EQ(Emissive(scene.Vessel("OTHER")).g, 1.0f);
  a.Disable(false);
  EXPECT_EQ(Emissive(scene.Vessel("OTHER")).g, kOwnGreen);
}

// The keyword alone decides: "FLASH_OFF 0" also switches flashing off, and so does the shorter,
// lower-case "flash_of". Each line gets a new handler because flashing starts switched on.
TEST(Highlighting, AFlashOffLineSwitchesItOffWhateverItsValue) {
  for (const char* line : {"FLASH_OFF 1", "FLASH_OFF 0", "flash_of"}) {
    PayloadHandler h;
    ASSERT_TRUE(h.GetHighlight());
    h.LoadState(line);
    EXPECT_FALSE(h.GetHighlight()) << line;
  }
}

}  // namespace
