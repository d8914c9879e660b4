// The ghost: a forked copy of the running world stepped ahead says where the arm comes to
// rest and when; the live world, stepped on with the same inputs, must then do exactly that.
#include "app/live/ghost_preview.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "app/trace/world_view.h"
#include "sim/engine/world.h"
#include "sim/input/input.h"
#include "sim/input/script.h"
#include "sim/visual/vessel_visual.h"
#include "sim/world/vessel.h"
#include "tests/support/script_feed.h"
#include "tests/support/sim_fixture.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

struct GhostCase {
  const char* what;
  double forkAt;      // s into the demo's script
  bool stow = false;  // S pressed just before the copy is taken
};

app::ArmState ArmOf(sim::World& world, const std::string& name = "VEXA1") {
  for (size_t i = 0; i < world.VesselCount(); ++i) {
    sim::Vessel* v = world.VesselAt(i);
    if (v && v->Name() == name) {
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
  h.Load(simtest::DemoScenarioText());
  sim::World& world = h.World();
  const sim::Script script = simtest::DemoScript();
  simtest::ScriptFeed feed(script);
  long frame = 0;
  for (; world.SimTime() + 1e-9 < GetParam().forkAt; ++frame) feed.Step(world, kDt);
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

// An arm on a bare station, woken by hand and taken into target-point control (or loaded
// in it, stretched out beyond the target's reach); each case then moves the target by the
// script's last line and looks ahead once all lines are played.
constexpr const char* kBareStation =
    "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51983.5\nEND_ENVIRONMENT\n"
    "BEGIN_FOCUS\n  Ship Arm\nEND_FOCUS\nBEGIN_SHIPS\n"
    "Core:Station\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\nEND\n"
    "Arm:VEXA\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\n"
    "  CORE_NAME Core\nEND\nEND_SHIPS\n";
constexpr const char* kStretched =
    "  MAIN_STATUS 2\n  JOYSTICK_STATUS 0\n  SHOULDER_ROT 2 62.0 0\n  ELBOW_ROT 2 180.0 0\n"
    "  IK_PARAMS 1 0.75000 0.05000 0.500\n";
constexpr const char* kToTargetPoint =
    "1.0 key J\n1.2 manual pitch 0.5 1\n3.0 key J\n3.2 key J\n3.4 key J\n";

struct ShortCase {
  const char* what;
  bool stretched;        // loaded stretched out in target-point control
  const char* lastLine;  // moves the target
  double forkAt;         // s
  bool reached;
  bool moves;          // the arm moves before it comes to rest
  const char* limits;  // the ghost's "limits" as JSON
};

class GhostLimitTest : public ::testing::TestWithParam<ShortCase> {};

// The ghost of an arm that stops short names the joints whose ends hold it back, and only
// those: a target reached, or missed with every joint clear of its ends, names none.
TEST_P(GhostLimitTest, NamesTheJointsAtTheirEndsWhereTheArmStopsShort) {
  const ShortCase& c = GetParam();
  simtest::SimHarness h;
  std::string scenario = kBareStation;
  if (c.stretched) scenario.insert(scenario.find("  CORE_NAME"), kStretched);
  h.Load(scenario);
  sim::World& world = h.World();
  const sim::Script script = sim::ParseScript(
      std::string(c.stretched ? "" : kToTargetPoint) + c.lastLine + "\n", "limits.vxs");
  simtest::ScriptFeed feed(script);
  long frame = 0;
  for (; world.SimTime() + 1e-9 < c.forkAt; ++frame) feed.Step(world, kDt);
  ASSERT_TRUE(feed.Done());
  ASSERT_EQ(ArmOf(world, "Arm").controlMode, 0);
  app::GhostPreview preview;
  ASSERT_TRUE(preview.Start(world, "Arm", kDt, frame));
  const std::optional<app::GhostResult> ghost = preview.Wait();
  ASSERT_TRUE(ghost);
  ASSERT_TRUE(ghost->atRest) << c.what;
  if (c.moves) {
    EXPECT_GT(ghost->frames, 10) << c.what;
  } else {
    EXPECT_EQ(ghost->frames, 0) << c.what;
  }
  EXPECT_EQ(ghost->reached, c.reached) << c.what;
  const std::string json = app::GhostJson("Arm", *ghost);
  const size_t from = json.find(R"("limits":)");
  const std::string limits = json.substr(from, json.find(R"(,"anim":)") - from);
  EXPECT_EQ(limits, std::string(R"("limits":)") + c.limits) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    BareStation, GhostLimitTest,
    ::testing::Values(
        // The elbow would have to fold beyond its end to bring the wrist in so close.
        ShortCase{"a target close in above the base", false, "4.0 manual pitch 1 3", 7.5, false,
                  true, R"([{"joint":"elbow","angle":0.0}])"},
        // Taken as the target sets off: the arm keeps still for two seconds before it
        // follows, which is no rest.
        ShortCase{"the target setting off close in above the base", false, "4.0 manual pitch 1 3",
                  4.02, false, true, R"([{"joint":"elbow","angle":0.0}])"},
        ShortCase{"a target out along the truss, reached", false, "4.0 hold NUMPAD_ADD 6", 10.5,
                  true, true, "[]"},
        // Out of the target's reach the arm holds still, every joint clear of its ends.
        ShortCase{"stretched beyond the target's reach, the camera changed", true, "1.0 key C", 1.5,
                  false, false, "[]"}),
    // The case's words in camel case, for a test name that says what it flies.
    [](const ::testing::TestParamInfo<ShortCase>& info) {
      std::string name;
      bool upper = true;
      for (const char* p = info.param.what; *p; ++p) {
        if (!std::isalnum(static_cast<unsigned char>(*p))) {
          upper = true;
          continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
        upper = false;
      }
      return name;
    });

// No child is left behind when a look ahead is given up.
TEST(GhostPreview, CancelledLookAheadLeavesNoChild) {
  simtest::SimHarness h;
  h.Load(simtest::DemoScenarioText());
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
