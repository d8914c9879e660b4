// The ghost: a forked copy of the running world stepped ahead says where the arm comes to
// rest and when; the live world, stepped on with the same inputs, must then do exactly that.
#include "app/live/ghost_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/trace/world_view.h"
#include "sim/engine/world.h"
#include "sim/input/input.h"
#include "sim/input/script.h"
#include "sim/play/script_player.h"
#include "sim/visual/vessel_visual.h"
#include "sim/world/vessel.h"
#include "tests/support/sim_fixture.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

struct GhostCase {
  const char* what;
  double forkAt;      // s into the demo's script
  bool stow = false;  // S pressed just before the copy is taken
};

app::ArmState ArmOf(sim::World& world) {
  for (size_t i = 0; i < world.VesselCount(); ++i) {
    sim::Vessel* v = world.VesselAt(i);
    if (v && v->Name() == "VEXA1") {
      std::optional<app::ArmState> s = app::ReadArmState(*v);
      if (s) return *s;
    }
  }
  throw std::runtime_error("no arm");
}

bool Equal(const app::ArmState& a, const app::GhostResult& g) {
  for (int j = 0; j < app::kArmJointCount; ++j) {
    if (a.joints[j].angle != g.joints[j]) return false;
  }
  return a.platform.position == g.platform;
}

std::string CaseName(const ::testing::TestParamInfo<GhostCase>& info) {
  static const char* const names[] = {"TargetMoving", "Approach", "Parking", "Stowing"};
  return names[info.index];
}

class GhostPreviewTest : public ::testing::TestWithParam<GhostCase> {};

TEST_P(GhostPreviewTest, TheLiveArmComesToRestWhereAndWhenTheGhostSaid) {
  simtest::SimHarness h;
  h.Load(simtest::ReadFile(std::string(VEXA_DEFAULT_DATA_ROOT) + "/scenarios/demo.scn"));
  sim::World& world = h.World();
  const sim::Script script =
      sim::LoadScript(std::string(VEXA_DEFAULT_DATA_ROOT) + "/scenarios/demo.vxs");
  size_t next = 0;
  long frame = 0;
  while (world.SimTime() + 1e-9 < GetParam().forkAt) {
    for (; next < script.events.size() && script.events[next].time <= world.SimTime() + 1e-9;
         ++next) {
      sim::PlayInputEvent(world, script, script.events[next]);
    }
    world.Step(kDt);
    ++frame;
  }
  if (GetParam().stow) world.GetInput().PressKey({OAPI_KEY_S, {}}, world.SimTime());
  const app::ArmState before = ArmOf(world);

  app::GhostPreview preview;
  ASSERT_TRUE(preview.Start(world, "VEXA1", kDt, frame));
  EXPECT_TRUE(preview.InFlight());
  const std::optional<app::GhostResult> ghost = preview.Wait();
  ASSERT_TRUE(ghost) << GetParam().what;
  EXPECT_FALSE(preview.InFlight());
  EXPECT_EQ(ghost->fromFrame, frame);
  ASSERT_TRUE(ghost->atRest) << GetParam().what;
  // The arm was on its way: the rest is some frames ahead, within the horizon.
  EXPECT_GT(ghost->frames, 10);
  EXPECT_LT(ghost->frames, 3600);
  EXPECT_FALSE(Equal(before, *ghost));

  // The live world, stepped on alone (no later script lines, as the copy had none).
  const long still = 30;  // frames: the ghost's half second of stillness
  for (long k = 1; k <= ghost->frames + still; ++k) {
    world.Step(kDt);
    const app::ArmState now = ArmOf(world);
    if (k == ghost->frames - 1) {
      EXPECT_FALSE(Equal(now, *ghost)) << "at rest a frame early, " << GetParam().what;
    }
    if (k == ghost->frames) {
      EXPECT_TRUE(Equal(now, *ghost)) << "not at the ghost's pose in its frame";
      EXPECT_NEAR(world.SimTime(), ghost->t, 1e-9);
      EXPECT_EQ(now.target.reached, ghost->reached);
      // The states the page draws the ghost at: the arm's own, to the last bit.
      EXPECT_EQ(world.FindByName("VEXA1")->Visual().AnimationStates(), ghost->anim);
    }
    if (k > ghost->frames) {
      EXPECT_TRUE(Equal(now, *ghost)) << "moved after the rest, frame " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Demo, GhostPreviewTest,
    ::testing::Values(GhostCase{"the target moving under pitch, yaw and numpad +", 21.0},
                      GhostCase{"a G approach to the cargo", 32.1},
                      GhostCase{"the platform parking by itself", 15.2},
                      GhostCase{"stowing, joint after joint", 12.0, true}),
    CaseName);

// No child is left behind when a look ahead is given up.
TEST(GhostPreview, CancelledLookAheadLeavesNoChild) {
  simtest::SimHarness h;
  h.Load(simtest::ReadFile(std::string(VEXA_DEFAULT_DATA_ROOT) + "/scenarios/demo.scn"));
  app::GhostPreview preview;
  ASSERT_TRUE(preview.Start(h.World(), "VEXA1", kDt, 0));
  EXPECT_FALSE(preview.Start(h.World(), "VEXA1", kDt, 0));  // one at a time
  preview.Cancel();
  EXPECT_FALSE(preview.InFlight());
  EXPECT_FALSE(preview.Poll());
  // An arm that is not there: the child says nothing and is reaped.
  ASSERT_TRUE(preview.Start(h.World(), "Nobody", kDt, 0));
  EXPECT_FALSE(preview.Wait());
  EXPECT_FALSE(preview.InFlight());
}

}  // namespace
