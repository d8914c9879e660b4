// The manual attitude controls as joint and target-point commands, per control mode
// and left/right style, through the stand-in's input.
#include <gtest/gtest.h>

#include <string>

#include "module/VEXA.h"
#include "sim/engine/world.h"
#include "sim/input/input.h"
#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

// Levels in the order pitch up, pitch down, yaw left, yaw right, bank left, bank right.
struct Levels {
  // Read maps index i to THGROUP_ATT_PITCHUP + i, so this order has to stay that of the thruster
  // group constants.
  double v[6];
};

// What the operation commanded: the six joints (J_*), then the target's azimuth and
// elevation.
enum Receiver { IK_AZIMUTH = J_COUNT, IK_ELEVATION, RECEIVER_COUNT };
struct Commands {
  // Receivers that a table row leaves out are zero: {{0, 0.08}} means 0.08 on the shoulder and 0
  // on the other seven, and the test checks those zeros as well.
  double v[RECEIVER_COUNT];
};

const char* kReceiverNames[RECEIVER_COUNT] = {"ROOT_ROT",    "SHOULDER_ROT", "ELBOW_ROT",
                                              "WRIST_ROT_H", "WRIST_ROT_V",  "WRIST_ROT_R",
                                              "azimuth",     "elevation"};

// googletest builds a new fixture, and so a new world, for each test. Within one test the readings
// share that world, so mode, style and arm status carry over from one Read to the next.
class ManualControl : public ::testing::Test {
 protected:
  ManualControl() : world_(ArmScenario({{"Arm", "CORE_NAME Core\n"}})) { world_.Step(1); }

  // The levels take effect from the next frame on; the operation then reads them.
  Commands Read(const Levels& levels) {
    sim::World& w = world_.World();
    // All six levels are written on each call, zeros included, so that a level from the previous
    // reading can't linger.
    for (int i = 0; i < 6; ++i) {
      w.GetInput().SetManualLevel(static_cast<THGROUP_TYPE>(THGROUP_ATT_PITCHUP + i), levels.v[i],
                                  1.0, w.SimTime());
    }
    world_.Step(1);
    // Clear what the frame left behind (the target point keeps its commands while it
    // does not step), so that only this reading shows.
    VEXA& arm = world_.Arm();
    for (int j = 0; j < J_COUNT; ++j) arm.Joint(j).SetCommand(0.0);
    arm.Ik().SetAzimuthCommand(0.0);
    arm.Ik().SetElevationCommand(0.0);
    arm.ReadManualControls();
    Commands c{};
    for (int j = 0; j < J_COUNT; ++j) c.v[j] = arm.Joint(j).GetAnalogCommand();
    c.v[IK_AZIMUTH] = arm.Ik().GetCommand(IkController::AZIMUTH);
    c.v[IK_ELEVATION] = arm.Ik().GetCommand(IkController::ELEVATION);
    return c;
  }

  ArmWorld world_;
};

// The style picks which control drives the sideways turn: yaw with 1, bank with 0. In the wrist
// and target modes the other one drives the wrist roll; in shoulder mode it does nothing.
constexpr int kYawStyle = 1;
constexpr int kBankingStyle = 0;

// Left is negative for the root and the azimuth but positive for the vertical wrist and the wrist
// roll. In the target row with yaw style, pitch down 0.2, yaw right 0.5 and bank right 0.3 become
// elevation -0.2, azimuth 0.5 and roll -0.3.
TEST_F(ManualControl, LevelsBecomeCommandsPerModeAndStyle) {
  struct Case {
    const char* what;
    int mode, style;
    Levels levels;
    Commands expected;
  };
  // clang-format off
  const Case cases[] = {
      {"dead zone", CTRL_SHOULDER, kYawStyle, {{0.05, 0, 0, 0, 0, 0}}, {}},
      {"dead zone edge passes", CTRL_SHOULDER, kYawStyle, {{0.08, 0, 0, 0, 0, 0}}, {{0, 0.08}}},
      {"full level passes", CTRL_SHOULDER, kYawStyle, {{1.0, 0, 0, 0, 0, 0}}, {{0, 1.0}}},
      {"above 1.01 is no reading", CTRL_SHOULDER, kYawStyle, {{1.02, 0, 0, 0, 0, 0}}, {}},
      {"up wins over down", CTRL_SHOULDER, kYawStyle, {{0.5, 0.7, 0, 0, 0, 0}}, {{0, 0.5}}},
      {"down alone", CTRL_SHOULDER, kYawStyle, {{0, 0.7, 0, 0, 0, 0}}, {{0, -0.7}}},
      {"yaw style: yaw turns the root", CTRL_SHOULDER, kYawStyle, {{0, 0, 0, 0.6, 0, 0}}, {{0.6}}},
      {"yaw style: bank does nothing", CTRL_SHOULDER, kYawStyle, {{0, 0, 0, 0, 0, 0.6}}, {}},
      {"banking style: bank turns the root", CTRL_SHOULDER, kBankingStyle,
       {{0, 0, 0, 0, 0, 0.6}}, {{0.6}}},
      {"banking style: yaw does nothing", CTRL_SHOULDER, kBankingStyle, {{0, 0, 0, 0.6, 0, 0}}, {}},
      {"left wins over right", CTRL_SHOULDER, kYawStyle, {{0, 0, 0.3, 0.6, 0, 0}}, {{-0.3}}},
      {"elbow mode", CTRL_ELBOW, kYawStyle, {{0.3, 0, 0.9, 0, 0.5, 0}}, {{-0.9, 0, 0.3}}},
      {"wrist, yaw style", CTRL_WRIST, kYawStyle, {{0, 0.2, 0.4, 0, 0.4, 0}},
       {{0, 0, 0, -0.2, 0.4, 0.4}}},
      {"wrist, banking style", CTRL_WRIST, kBankingStyle, {{0, 0, 0.4, 0, 0, 0.3}},
       {{0, 0, 0, 0, -0.3, 0.4}}},
      {"target point, yaw style", CTRL_TARGET, kYawStyle, {{0, 0.2, 0, 0.5, 0, 0.3}},
       {{0, 0, 0, 0, 0, -0.3, 0.5, -0.2}}},
      {"target point, banking style", CTRL_TARGET, kBankingStyle, {{0.2, 0, 0.5, 0, 0.3, 0}},
       {{0, 0, 0, 0, 0, 0.5, -0.3, 0.2}}},
      {"unknown mode drives nothing", 7, kYawStyle, {{1, 0, 1, 0, 1, 0}}, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    world_.Arm().SetControlMode(c.mode);
    world_.Arm().SetJoystickConfig(c.style);
    const Commands got = Read(c.levels);
    for (int r = 0; r < RECEIVER_COUNT; ++r) {
      EXPECT_DOUBLE_EQ(got.v[r], c.expected.v[r]) << c.what << ": " << kReceiverNames[r];
    }
  }
}

TEST_F(ManualControl, WithoutFocusNothingIsRead) {
  world_.Arm().SetControlMode(CTRL_SHOULDER);
  // With the focus, the same pitch level does reach the shoulder. This shows that the zeros
  // further down come from the lost focus and not from levels that didn't arrive.
  ASSERT_DOUBLE_EQ(Read({{0.5, 0, 0, 0.5, 0, 0}}).v[J_SHOULDER], 0.5);

  sim::World& w = world_.World();
  w.SetFocus(w.FindByName("Core"));
  ASSERT_FALSE(world_.Arm().HasFocus());
  const Commands got = Read({{0.5, 0, 0, 0.5, 0, 0}});
  for (int r = 0; r < RECEIVER_COUNT; ++r) EXPECT_EQ(got.v[r], 0.0) << kReceiverNames[r];
}

TEST_F(ManualControl, ACommandPutsAStowedArmOnline) {
  VEXA& arm = world_.Arm();
  arm.SetControlMode(CTRL_ELBOW);
  ASSERT_EQ(arm.GetMainStatus(), MAIN_STOWED);
  // The idle reading has to come first: nothing in this test stows the arm again, so the stowed
  // status could not be checked after the 0.5 on the elbow. It shows that a zero command alone
  // leaves the arm stowed.
  Read({{0, 0, 0, 0, 0, 0}});
  EXPECT_EQ(arm.GetMainStatus(), MAIN_STOWED);
  Read({{0.5, 0, 0, 0, 0, 0}});
  EXPECT_EQ(arm.GetMainStatus(), MAIN_ONLINE);
}

}  // namespace
