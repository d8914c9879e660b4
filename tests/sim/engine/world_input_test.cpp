// Input through a stand-in world: what the focus vessel sees, and nobody else.
#include <gtest/gtest.h>

#include "host/host.h"
#include "sim/input/input.h"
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

}  // namespace
