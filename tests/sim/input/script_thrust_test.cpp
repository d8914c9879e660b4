// The script's thrust verb: what it reads, what it refuses, and a thruster held at its
// level for the frames of its time, then set back, with the record to replay it.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "sim/base/diagnostics.h"
#include "sim/input/input.h"
#include "sim/input/script.h"
#include "tests/support/sim_fixture.h"

namespace {

TEST(ThrustVerb, ReadsVesselIndexLevelAndTime) {
  const sim::Script s = sim::ParseScript("1.5 thrust TUG 2 0.75 3   ; main engine\n", "t.vxs");
  const auto& t = std::get<sim::ThrustEvent>(s.events.at(0).action);
  EXPECT_EQ(t.vessel, "TUG");
  EXPECT_EQ(t.index, 2);
  // The level is a fraction of full thrust from 0 to 1, both ends allowed.
  EXPECT_DOUBLE_EQ(t.level, 0.75);
  EXPECT_DOUBLE_EQ(t.seconds, 3.0);
}

TEST(ThrustVerb, ErrorsNameFileLineAndWhatIsWrong) {
  // Fields are checked from left to right, so each case is valid up to the one it tests: the zero
  // duration is reached only because index 0 and level 1 pass. Messages are compared in full.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"1 thrust", "t.vxs:1: missing vessel name"},
      {"1 thrust TUG", "t.vxs:1: missing thruster index"},
      {"1 thrust TUG 1.5 1 2", "t.vxs:1: thruster index '1.5' is not a whole number from 0"},
      {"1 thrust TUG -1 1 2", "t.vxs:1: thruster index '-1' is not a whole number from 0"},
      {"1 thrust TUG 0 1.2 2", "t.vxs:1: thruster level 1.2 outside 0 to 1"},
      {"1 thrust TUG 0 -0.1 2", "t.vxs:1: thruster level -0.1 outside 0 to 1"},
      {"1 thrust TUG 0 1", "t.vxs:1: missing duration (s)"},
      {"1 thrust TUG 0 1 0", "t.vxs:1: duration must be above 0 s"},
      {"1 thrust TUG 0 1 2 3", "t.vxs:1: unexpected '3' at the end of the line"},
  };
  for (const Case& c : cases) {
    try {
      sim::ParseScript(c.text, "t.vxs");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const sim::InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ThrustVerb, HoldsTheLevelForTheFramesOfItsTimeThenSetsItBack) {
  // The tug starts with no velocity relative to Earth, so that motion along z can be put down to
  // the engine.
  simtest::SimHarness sim;
  sim.Load(
      "BEGIN_SHIPS\nTUG:Tug\n  STATUS Orbiting Earth\n  RPOS 7000000 0 0\n  RVEL 0 0 0\nEND\n"
      "END_SHIPS\n");
  sim::World& w = sim.World();
  sim::Vessel& tug = sim.Vessel("TUG");
  // The clock reads 0 here, which is the 0.000 in the record below.
  w.GetInput().SetThrusterLevel("TUG", 0, 0.8, 0.5, w.SimTime());
  std::vector<double> levels;
  for (int frame = 0; frame < 8; ++frame) {
    // The level is read after each step. With 0.1 s steps the 0.5 s cover the frames starting at
    // 0.0 to 0.4, so five readings show 0.8 and the sixth is back at 0.
    w.Step(0.1);
    levels.push_back(tug.ThrusterAt(0)->level);
  }
  EXPECT_EQ(levels, (std::vector<double>{0.8, 0.8, 0.8, 0.8, 0.8, 0, 0, 0}));
  EXPECT_GT(tug.GlobalVel().z, 0.0) << "the main engine pushed the tug forward";
  // The record holds one line for the call, not one per frame, and the setting back adds none,
  // since replaying the duration brings it about again.
  EXPECT_EQ(w.GetInput().RecordAsScript(), "0.000 thrust TUG 0 0.8 0.5\n");

  // A vessel or thruster that is not there is passed over.
  w.GetInput().SetThrusterLevel("NOBODY", 0, 1.0, 1.0, w.SimTime());
  w.GetInput().SetThrusterLevel("TUG", 99, 1.0, 1.0, w.SimTime());
  w.Step(0.1);
  // The known thruster must stay at 0: neither the unknown vessel nor index 99 may throw or fall
  // back to an existing thruster.
  EXPECT_EQ(tug.ThrusterAt(0)->level, 0.0);
}

}  // namespace
