// The rail end to end: numpad + held through the stand-in's input queue drives the
// platform, the platform moves the core attachment along the rail, and the stand-in
// carries the arm there; parking brings it back to its parking fraction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "module/VEXA.h"
#include "sim/input/input.h"
#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

constexpr int kFramesPerSecond = 60;

// A core ship turned about two axes, so that a rail point in its frame and the arm's global
// position differ in every component; the rail runs along its truss, 56 m long, and the
// platform parks at a quarter of it.
std::string RailScenario(double scale) {
  std::string scn = ArmScenario({{"Arm",
                                  "CORE_NAME Core\nJOYSTICK_STATUS 1\n"
                                  "CORE_PARAMS 0 1.1 -28 0 1.1 28 0.25\nSCALE_FACTOR " +
                                      std::to_string(scale) + "\n"}});
  const std::string level =
      "Core:Station\n  STATUS Orbiting Earth\n  RPOS 7000000.000 0.000 0.000\n"
      "  RVEL 0.0000 0.0000 0.0000\n  AROT 0.000 0.000 0.000\n";
  const std::string turned =
      "Core:Station\n  STATUS Orbiting Earth\n  RPOS 7000000.000 0.000 0.000\n"
      "  RVEL 0.0000 0.0000 0.0000\n  AROT 30.000 0.000 60.000\n";
  const size_t at = scn.find(level);
  if (at != std::string::npos) scn.replace(at, level.size(), turned);
  return scn;
}

class RailWorld {
 public:
  explicit RailWorld(double scale = 1.0) : world_(RailScenario(scale)) { world_.Step(1); }

  VEXA& Arm() { return world_.Arm(); }
  ArmWorld& World() { return world_; }
  sim::Vessel& ArmVessel() { return *world_.World().FindByName("Arm"); }
  sim::Vessel& Core() { return *world_.World().FindByName("Core"); }

  // Where the arm's origin belongs, global frame: the rail point of that fraction.
  VECTOR3 RailPointGlobal(double fraction) {
    return Core().GlobalPos() + mul(Core().Rotation(), Arm().RailPoint(fraction));
  }

  void HoldKey(DWORD key, double seconds) {
    world_.World().GetInput().HoldKey(sim::KeyChord{key, {}}, seconds, world_.World().SimTime());
  }

 private:
  ArmWorld world_;
};

TEST(RailTravel, TheArmRidesThePlatformWhileNumpadPlusIsHeld) {
  RailWorld rail;
  ASSERT_TRUE(rail.Arm().IsRailEnabled());
  ASSERT_EQ(rail.ArmVessel().Parent(), &rail.Core());
  ASSERT_LT(rail.Core().Rotation().m11, 0.9) << "the core ship is turned";
  const double parked = rail.Arm().Platform().GetFraction();
  ASSERT_DOUBLE_EQ(parked, 0.25);
  EXPECT_LT(length(rail.ArmVessel().GlobalPos() - rail.RailPointGlobal(parked)), 1e-6);

  rail.HoldKey(OAPI_KEY_ADD, 4.0);
  double maxOff = 0.0;
  for (int frame = 0; frame < 6 * kFramesPerSecond; ++frame) {
    rail.World().Step(1);
    const double fraction = rail.Arm().Platform().GetFraction();
    maxOff =
        std::max(maxOff, length(rail.ArmVessel().GlobalPos() - rail.RailPointGlobal(fraction)));
  }
  EXPECT_LT(maxOff, 1e-6);

  // 0.5 m/s^2 up to 1.5 m/s for 4 s (3.75 m), then braking at 1 m/s^2 (1.125 m).
  const double travelled = (rail.Arm().Platform().GetFraction() - parked) * 56.0;
  EXPECT_NEAR(travelled, 3.75 + 1.125, 0.05);
  EXPECT_EQ(rail.Arm().Platform().GetParkState(), LinearJoint::UNPARKED);
  EXPECT_EQ(rail.Arm().GetMainStatus(), MAIN_STOWED) << "the platform does not wake the arm";
  for (int j = 0; j < J_COUNT; ++j) EXPECT_EQ(rail.Arm().Joint(j).GetSpeed(), 0.0);
}

TEST(RailTravel, NumpadPlusInTargetPointControlDrivesTheReachNotThePlatform) {
  RailWorld rail;
  rail.Arm().SetControlMode(CTRL_TARGET);
  rail.HoldKey(OAPI_KEY_ADD, 2.0);
  rail.World().Step(3 * kFramesPerSecond);
  EXPECT_DOUBLE_EQ(rail.Arm().Platform().GetFraction(), 0.25);
  EXPECT_GT(rail.Arm().Ik().GetState(IkController::REACH), 0.0);
}

// P (through the input queue) sends the platform home; it stops on the parking fraction
// within the park tolerance, and the arm with it.
TEST(RailTravel, ParkingStopsOnTheParkingFraction) {
  for (double scale : {1.0, 3.0}) {
    SCOPED_TRACE(scale);
    RailWorld rail(scale);
    rail.HoldKey(OAPI_KEY_SUBTRACT, 3.0);
    rail.World().Step(5 * kFramesPerSecond);
    ASSERT_LT(rail.Arm().Platform().GetFraction(), 0.2) << "driven away aft";

    rail.World().World().GetInput().PressKey(sim::KeyChord{OAPI_KEY_P, {}},
                                             rail.World().World().SimTime());
    rail.World().Step(1);
    EXPECT_EQ(rail.Arm().Platform().GetParkState(), LinearJoint::PARKING);
    int frames = 0;
    while (rail.Arm().Platform().GetParkState() != LinearJoint::PARKED &&
           frames < 60 * kFramesPerSecond) {
      rail.World().Step(1);
      ++frames;
    }
    ASSERT_EQ(rail.Arm().Platform().GetParkState(), LinearJoint::PARKED);
    EXPECT_DOUBLE_EQ(rail.Arm().Platform().GetFraction(), 0.25);
    rail.World().Step(1);
    EXPECT_LT(length(rail.ArmVessel().GlobalPos() - rail.RailPointGlobal(0.25)), 1e-6 * scale);

    // Parked, numpad + drives it away again.
    rail.HoldKey(OAPI_KEY_ADD, 1.0);
    rail.World().Step(kFramesPerSecond);
    EXPECT_EQ(rail.Arm().Platform().GetParkState(), LinearJoint::UNPARKED);
    EXPECT_GT(rail.Arm().Platform().GetFraction(), 0.25);
  }
}

// Saving detaches the arm and attaches it again; a reload of the saved text finds the
// attachment point the arm made on the core ship, at the platform's saved position.
TEST(RailTravel, ThePlatformsPlaceSurvivesSaveAndReload) {
  RailWorld rail;
  rail.HoldKey(OAPI_KEY_ADD, 2.0);
  rail.World().Step(5 * kFramesPerSecond);
  const double fraction = rail.Arm().Platform().GetFraction();
  ASSERT_GT(fraction, 0.25);
  const std::string saved = rail.World().Save();
  ASSERT_EQ(rail.ArmVessel().Parent(), &rail.Core()) << "attached again after the save";
  EXPECT_EQ(rail.Core().Interface()->AttachmentCount(false), 2u) << "its berth and the arm's";

  ArmWorld reloaded(saved);
  reloaded.Step(2);
  VEXA& arm = reloaded.Arm();
  EXPECT_NEAR(arm.Platform().GetFraction(), fraction, 1e-5);
  sim::Vessel& core = *reloaded.World().FindByName("Core");
  EXPECT_EQ(core.Interface()->AttachmentCount(false), 2u) << "no second point for the arm";
  const VECTOR3 expected = core.GlobalPos() + mul(core.Rotation(), arm.RailPoint(fraction));
  EXPECT_LT(length(reloaded.World().FindByName("Arm")->GlobalPos() - expected), 1e-3);
}

}  // namespace
