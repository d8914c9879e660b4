// A vessel's record made straight from the world (the live page's way) is the record a
// reader of the written trace line gets (the viewer page's way): both pages draw the same.
#include "app/trace/record_of_trace.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>

#include "app/trace/world_view.h"
#include "sim/engine/world.h"
#include "sim/input/script.h"
#include "sim/world/vessel.h"
#include "tests/support/script_feed.h"
#include "tests/support/sim_fixture.h"

namespace {

// Stowed at the start, the joints by hand, the G approach, the cargo held, let go.
class RecordOfTraceTest : public ::testing::TestWithParam<double> {};

TEST_P(RecordOfTraceTest, IsWhatAReaderOfTheTraceLineGets) {
  simtest::SimHarness h;
  h.Load(simtest::DemoScenarioText());
  sim::World& world = h.World();
  const sim::Script script = simtest::DemoScript();
  simtest::ScriptFeed feed(script, [](const sim::ScriptAction& a) {
    return !std::holds_alternative<sim::SaveEvent>(a) &&
           !std::holds_alternative<sim::PrintEvent>(a) &&
           !std::holds_alternative<sim::HudPictureEvent>(a);
  });
  while (world.SimTime() < GetParam()) feed.Step(world);
  app::TraceFrame frame;
  frame.t = world.SimTime();
  for (size_t i = 0; i < world.VesselCount(); ++i) {
    sim::Vessel* v = world.VesselAt(i);
    if (v) frame.vessels.push_back(app::TraceOf(*v, app::ReadArmState(*v)));
  }
  std::istringstream line(app::TraceWriter::Format(frame) + "\n");
  const app::RecordedRun read = app::ReadTrace(line, "frame.jsonl");
  ASSERT_EQ(read.frames.size(), 1u);
  ASSERT_EQ(read.frames[0].vessels.size(), frame.vessels.size());
  bool anyGrapple = false, anyArm = false;
  std::string held;
  for (size_t i = 0; i < frame.vessels.size(); ++i) {
    const app::RecordedVessel& want = read.frames[0].vessels[i];
    app::RecordedVessel got;
    got.emissive = {{9, 9, 9}, {9}};  // refilled, not added to
    app::FillRecorded(got, frame.vessels[i]);
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.className, want.className);
    EXPECT_EQ(got.pos, want.pos);
    EXPECT_EQ(got.rot, want.rot);
    EXPECT_EQ(got.animations, want.animations);
    ASSERT_EQ(got.beacons.size(), want.beacons.size());
    for (size_t b = 0; b < got.beacons.size(); ++b) {
      EXPECT_EQ(got.beacons[b].pos, want.beacons[b].pos);
      EXPECT_EQ(got.beacons[b].col, want.beacons[b].col);
      EXPECT_EQ(got.beacons[b].active, want.beacons[b].active);
    }
    EXPECT_EQ(got.grapple, want.grapple);
    EXPECT_EQ(got.held, want.held);
    EXPECT_EQ(got.core, want.core);
    EXPECT_EQ(got.armStatus, want.armStatus);
    EXPECT_EQ(got.glowing, want.glowing);
    EXPECT_EQ(got.targetReached, want.targetReached);
    EXPECT_EQ(got.payloadsLost, want.payloadsLost);
    EXPECT_EQ(got.vel, want.vel);
    EXPECT_EQ(got.thrusters, want.thrusters);
    EXPECT_EQ(got.camera, want.camera);
    EXPECT_EQ(got.emissive, want.emissive);
    anyGrapple = anyGrapple || got.grapple.has_value();
    anyArm = anyArm || got.armStatus.has_value();
    if (got.name == "VEXA1") held = got.held;
  }
  EXPECT_TRUE(anyGrapple);
  EXPECT_TRUE(anyArm);
  // The demo grapples the cargo at the end of its G approach and lets it go at 85 s.
  EXPECT_EQ(held, GetParam() == 84.0 ? "CARGO1" : "");
}

INSTANTIATE_TEST_SUITE_P(DemoTimes, RecordOfTraceTest, ::testing::Values(0.5, 20.0, 45.0, 84.0));

}  // namespace
