// Input through a stand-in world: what the focus vessel sees, and nobody else.
#include <gtest/gtest.h>

#include "host/host.h"
#include "sim/input/input.h"
#include "sim/input/input_keys.h"
#include "tests/support/sim_fixture.h"

namespace {

constexpr const char* kTwoVessels =
    "BEGIN_FOCUS\n  Ship STATION\nEND_FOCUS\n"
    "BEGIN_SHIPS\n"
    "STATION:Station\n  RPOS 0 0 0\nEND\n"
    "CARGO1:Cargo\n  RPOS 0 6 3\nEND\n"
    "END_SHIPS\n";

TEST(InputWorld, ManualLevelsReachTheFocusVesselOnlyAndFollowTheFocus) {
  simtest::SimHarness sim(simtest::FreeSpaceWorldDef());
  sim.Load(kTwoVessels);
  sim::World& w = sim.World();
  w.GetInput().SetManualLevel(THGROUP_ATT_BANKRIGHT, 0.6, 1.0, w.SimTime());
  sim.Step(1);
  VESSEL* station = sim.Vessel("STATION").Interface();
  VESSEL* cargo = sim.Vessel("CARGO1").Interface();
  EXPECT_DOUBLE_EQ(
      station->GetManualControlLevel(THGROUP_ATT_BANKRIGHT, MANCTRL_ANYMODE, MANCTRL_ANYDEVICE),
      0.6);
  EXPECT_DOUBLE_EQ(
      cargo->GetManualControlLevel(THGROUP_ATT_BANKRIGHT, MANCTRL_ANYMODE, MANCTRL_ANYDEVICE), 0.0);
  // A focus change queued as an action takes effect at the start of the next frame.
  w.GetInput().QueueAction(
      "focus CARGO1", [](sim::World& world) { world.SetFocus(world.FindByName("CARGO1")); },
      w.SimTime());
  sim.Step(1);
  EXPECT_EQ(w.Focus(), &sim.Vessel("CARGO1"));
  EXPECT_DOUBLE_EQ(
      cargo->GetManualControlLevel(THGROUP_ATT_BANKRIGHT, MANCTRL_ANYMODE, MANCTRL_ANYDEVICE), 0.6);
  sim.Step(60);  // past its second
  EXPECT_DOUBLE_EQ(
      cargo->GetManualControlLevel(THGROUP_ATT_BANKRIGHT, MANCTRL_ANYMODE, MANCTRL_ANYDEVICE), 0.0);
  EXPECT_EQ(w.GetInput().Record().size(), 2u);
}

// Frames with no input to deliver and no vessel to take keys (a scene of vessels without a
// module) are skipped: whatever comes after such frames arrives as it would without them,
// and what has run out stays out.
TEST(InputWorld, InputAfterQuietFramesArrivesAndWhatRanOutStaysOut) {
  simtest::SimHarness sim(simtest::FreeSpaceWorldDef());
  sim.Load(kTwoVessels);
  sim::World& w = sim.World();
  sim::Input& input = w.GetInput();
  VESSEL* station = sim.Vessel("STATION").Interface();
  auto level = [&](VESSEL* v, THGROUP_TYPE group, DWORD device) {
    return v->GetManualControlLevel(group, MANCTRL_ANYMODE, device);
  };
  auto held = [&](DWORD key) { return (input.HeldKeys()[key] & 0x80) != 0; };
  sim.Step(5);
  EXPECT_TRUE(input.Idle());

  input.HoldKey(*sim::ParseKeyChord("NUMPAD2"), 0.05, w.SimTime());  // three frames
  EXPECT_FALSE(input.Idle());
  sim.Step(1);
  EXPECT_TRUE(held(OAPI_KEY_NUMPAD2));
  EXPECT_DOUBLE_EQ(level(station, THGROUP_ATT_PITCHUP, MANCTRL_KEYBOARD), 1.0);
  sim.Step(2);
  EXPECT_TRUE(held(OAPI_KEY_NUMPAD2));
  sim.Step(1);
  EXPECT_FALSE(held(OAPI_KEY_NUMPAD2)) << "released after its three frames";
  EXPECT_TRUE(input.Idle());
  sim.Step(5);
  EXPECT_FALSE(held(OAPI_KEY_NUMPAD2));
  EXPECT_DOUBLE_EQ(level(station, THGROUP_ATT_PITCHUP, MANCTRL_ANYDEVICE), 0.0);

  for (double wanted : {0.3, 0.7}) {  // a level again after one has run out
    input.SetManualLevel(THGROUP_ATT_YAWLEFT, wanted, 0.05, w.SimTime());
    sim.Step(1);
    EXPECT_DOUBLE_EQ(level(station, THGROUP_ATT_YAWLEFT, MANCTRL_JOYSTICK), wanted);
    sim.Step(3);
    EXPECT_DOUBLE_EQ(level(station, THGROUP_ATT_YAWLEFT, MANCTRL_JOYSTICK), 0.0);
    EXPECT_TRUE(input.Idle());
    sim.Step(5);
    EXPECT_DOUBLE_EQ(level(station, THGROUP_ATT_YAWLEFT, MANCTRL_JOYSTICK), 0.0);
  }

  input.QueueAction(
      "focus CARGO1", [](sim::World& world) { world.SetFocus(world.FindByName("CARGO1")); },
      w.SimTime());
  sim.Step(1);
  EXPECT_EQ(w.Focus(), &sim.Vessel("CARGO1"));
  EXPECT_TRUE(input.Idle());
}

}  // namespace
