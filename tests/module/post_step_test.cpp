// The per-frame step: nothing moves while the core ship is missing; everything runs
// from the frame in which it exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "sim/engine/world.h"
#include "sim/input/input.h"
#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

TEST(ArmPostStep, DoesNothingWithoutTheCoreShipAndRunsFromTheFrameItIsCreated) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Later\nJOYSTICK_STATUS 1\n"}}, false));
  VEXA& arm = world.Arm();
  arm.DriveJoint(J_ROOT, +1);
  ASSERT_EQ(arm.GetMainStatus(), MAIN_ONLINE);  // commands still change the state at once

  world.Step(30);
  EXPECT_EQ(arm.Joint(J_ROOT).GetAngle(), 0.0);
  EXPECT_TRUE(arm.ControlDialogRequested());  // the request waits for the core ship too

  world.CreateVessel("Later", "Station");
  world.Step(1);
  EXPECT_GT(arm.Joint(J_ROOT).GetAngle(), 0.0);
  EXPECT_FALSE(arm.ControlDialogRequested());
}

// The core ship is kept from frame to frame only while it is there under its name: one
// deleted and another created under the name between two frames (in the slot the old one
// left, or in another) is the one the arm hangs on from the next frame.
TEST(ArmPostStep, TheArmFollowsANewShipUnderTheCoreName) {
  const std::vector<std::vector<const char*>> createdInTurn = {{"Core"}, {"Other", "Core"}};
  for (const auto& created : createdInTurn) {
    SCOPED_TRACE(created.size());
    ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
    world.Step(3);
    sim::World& w = world.World();
    const sim::Vessel* old = w.FindByName("Core");
    ASSERT_EQ(w.FindByName("Arm")->Parent(), old);
    const OBJHANDLE oldHandle = old->Handle();
    world.DeleteVessel("Core");
    for (const char* name : created) world.CreateVessel(name, "Station");
    world.Step(1);
    const sim::Vessel* now = w.FindByName("Core");
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now->Handle(), oldHandle);
    EXPECT_EQ(w.FindByName("Arm")->Parent(), now);
    world.Step(1);
    EXPECT_EQ(w.FindByName("Arm")->Parent(), now);
  }
}

TEST(ArmPostStep, AnEmptyCoreNameNeverMovesAJoint) {
  ArmWorld world(ArmScenario({{"Arm", "JOYSTICK_STATUS 1\n"}}, true));
  world.Arm().DriveJoint(J_SHOULDER, +1);
  world.Step(30);
  EXPECT_EQ(world.Arm().Joint(J_SHOULDER).GetAngle(), 14.0);
}

// Without a saved ARM_POINT, GR_PNT starts on the end effector of the scaled pose (in the
// modelled pose (0, 0, 0.274) m at scale 1), along -z with its rotation along -y. A saved
// one puts it where the scenario left it, in the first step; a degenerate one keeps those
// axes.
TEST(ArmPostStep, FirstStepPutsTheGrapplePointWhereTheScenarioLeftIt) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\nARM_POINT 0 0 1 0 0 2 0 1 1\n"}}));
  world.Step(1);
  VECTOR3 pos, dir, rot;
  world.Arm().GetAttachmentParams(world.Arm().GrapplePoint(), pos, dir, rot);
  EXPECT_NEAR(pos.z, 1.0, 1e-12);
  EXPECT_NEAR(dir.z, 1.0, 1e-12);
  EXPECT_NEAR(rot.y, 1.0, 1e-12);
}

TEST(ArmPostStep, DegenerateArmPointKeepsTheArmsOwnAxes) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\nARM_POINT 0 0 1 0 0 1 0 0 1\n"}}));
  world.Step(1);
  VECTOR3 pos, dir, rot;
  world.Arm().GetAttachmentParams(world.Arm().GrapplePoint(), pos, dir, rot);
  EXPECT_NEAR(dir.z, -1.0, 1e-12);
  EXPECT_NEAR(rot.y, -1.0, 1e-12);
}

TEST(ArmPostStep, StowSequenceReportsStowedInTheStepTheLastJointArrives) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
  VEXA& arm = world.Arm();
  arm.StowArm();  // already stowed: one step finds every joint home
  EXPECT_EQ(arm.GetMainStatus(), MAIN_STOWING);
  world.Step(1);
  EXPECT_EQ(arm.GetMainStatus(), MAIN_STOWED);
}

// A stow or park state outside 0..2 in the scenario is not taken: StartStowing and
// StartParking would never act on it, and the stow sequence would wait for ever with the
// joystick unread.
TEST(ArmPostStep, StowAndParkCompleteAfterLoadingAStateOutsideTheirRange) {
  ArmWorld world(ArmScenario({{"Arm",
                               "CORE_NAME Core\nMAIN_STATUS 2\nJOYSTICK_STATUS 1\n"
                               "ROOT_ROT 7 45 0\nLIN_PARAMS 7 3 0\n"}}));
  VEXA& arm = world.Arm();
  arm.DriveJoint(J_ROOT, +1);
  arm.DrivePlatform(+1);
  world.Step(60);
  arm.Joint(J_ROOT).Stop();
  arm.Platform().Stop();
  world.Step(60);
  const double parkPosition = 10.0;  // m: 0.5 of the default 20 m rail
  ASSERT_NE(arm.Joint(J_ROOT).GetAngle(), 0.0);
  ASSERT_NE(arm.Platform().GetPosition(), parkPosition);

  arm.StowArm();
  arm.ParkPlatform();
  world.Step(600);
  EXPECT_EQ(arm.GetMainStatus(), MAIN_STOWED);
  EXPECT_EQ(arm.Joint(J_ROOT).GetAngle(), 0.0);
  EXPECT_EQ(arm.Platform().GetParkState(), LinearJoint::PARKED);
  EXPECT_EQ(arm.Platform().GetPosition(), parkPosition);
}

// An on-line arm in shoulder mode (no target-point control) with every joint away from
// its stow angle, the control dialog open after its first frame.
class StowSequence : public ::testing::Test {
 protected:
  using States = std::array<int, J_COUNT>;

  StowSequence()
      : world_(ArmScenario({{"Arm",
                             "CORE_NAME Core\nMAIN_STATUS 2\nJOYSTICK_STATUS 1\n"
                             "ROOT_ROT 2 20 0\nSHOULDER_ROT 2 30 0\nELBOW_ROT 2 20 0\n"
                             "WRIST_ROT_H 2 110 0\nWRIST_ROT_V 2 95 0\nWRIST_ROT_R 2 10 0\n"}})) {
    world_.Step(1);
  }

  VEXA& Arm() { return world_.Arm(); }
  States StowStates() {
    States states{};
    for (int j = 0; j < J_COUNT; ++j) states[j] = Arm().Joint(j).GetStowState();
    return states;
  }
  bool AllStowed(std::initializer_list<int> joints) {
    return std::all_of(joints.begin(), joints.end(),
                       [&](int j) { return Arm().Joint(j).IsStowed(); });
  }
  int StatusMessages() {
    const std::vector<UINT> messages = world_.TakeDialogNotifications();
    return static_cast<int>(std::count(messages.begin(), messages.end(), WM_APP + 6));
  }

  ArmWorld world_;
};

constexpr int kUnstowed = RotaryJoint::UNSTOWED;
constexpr int kStowing = RotaryJoint::STOWING;

// Wrist first; root and elbow in the step the last wrist joint arrives; the shoulder in
// the step root and elbow are both home; MAIN_STATUS 0 and WM_APP+6 in the step the
// shoulder arrives, and not before.
TEST_F(StowSequence, GoesInThreeStagesAndReportsStowedInTheStepTheLastJointArrives) {
  ASSERT_NE(Arm().ControlDialog(), nullptr);
  Arm().StowArm();
  ASSERT_EQ(StatusMessages(), 1);
  const States started = StowStates();
  EXPECT_EQ(started, (States{kUnstowed, kUnstowed, kUnstowed, kStowing, kStowing, kStowing}));

  bool sawRootAndElbowStowing = false, sawShoulderStowing = false;
  int frames = 0;
  for (; frames < 1200 && Arm().GetMainStatus() == MAIN_STOWING; ++frames) {
    world_.Step(1);
    const States now = StowStates();
    const bool wristHome = AllStowed({J_WRIST_H, J_WRIST_V, J_WRIST_R});
    const bool restHome = wristHome && AllStowed({J_ROOT, J_ELBOW});
    SCOPED_TRACE(frames);
    for (int j : {J_ROOT, J_ELBOW}) EXPECT_EQ(now[j] == kUnstowed, !wristHome) << j;
    EXPECT_EQ(now[J_SHOULDER] == kUnstowed, !restHome);
    sawRootAndElbowStowing |= now[J_ROOT] == kStowing && now[J_ELBOW] == kStowing;
    sawShoulderStowing |= now[J_SHOULDER] == kStowing;
    const bool allHome = restHome && Arm().Joint(J_SHOULDER).IsStowed();
    EXPECT_EQ(Arm().GetMainStatus(), allHome ? MAIN_STOWED : MAIN_STOWING);
    EXPECT_EQ(StatusMessages(), allHome ? 1 : 0);
  }
  EXPECT_EQ(Arm().GetMainStatus(), MAIN_STOWED);
  EXPECT_TRUE(sawRootAndElbowStowing);
  EXPECT_TRUE(sawShoulderStowing);
  for (int j = 0; j < J_COUNT; ++j) {
    EXPECT_EQ(Arm().Joint(j).GetAngle(), Arm().Joint(j).GetStowAngle()) << j;
  }
}

// A command to a joint that is not stowing puts the arm back on-line: the wrist joints
// already on their way carry on home, but root, elbow and shoulder are never told to stow.
TEST_F(StowSequence, AMotionCommandToAJointNotStowingEndsTheSequence) {
  Arm().StowArm();
  world_.Step(2);
  StatusMessages();
  Arm().DriveJoint(J_ROOT, +1);
  EXPECT_EQ(Arm().GetMainStatus(), MAIN_ONLINE);
  EXPECT_EQ(StatusMessages(), 1);

  world_.Step(300);
  EXPECT_EQ(Arm().GetMainStatus(), MAIN_ONLINE);
  EXPECT_TRUE(AllStowed({J_WRIST_H, J_WRIST_V, J_WRIST_R}));
  for (int j : {J_WRIST_H, J_WRIST_V, J_WRIST_R}) {
    EXPECT_EQ(Arm().Joint(j).GetAngle(), Arm().Joint(j).GetStowAngle()) << j;
  }
  EXPECT_EQ(StowStates()[J_ROOT], kUnstowed);
  EXPECT_GT(Arm().Joint(J_ROOT).GetAngle(), 20.0) << "root obeys its command";
  EXPECT_EQ(StowStates()[J_ELBOW], kUnstowed);
  EXPECT_EQ(Arm().Joint(J_ELBOW).GetAngle(), 20.0);
  EXPECT_EQ(StowStates()[J_SHOULDER], kUnstowed);
  EXPECT_EQ(Arm().Joint(J_SHOULDER).GetAngle(), 30.0);
}

// While stowing the joystick is not read: a full pitch level, which in shoulder mode
// would drive the shoulder and put the arm on-line, moves nothing.
TEST_F(StowSequence, TheJoystickIsNotReadWhileStowing) {
  Arm().StowArm();
  sim::World& w = world_.World();
  w.GetInput().SetManualLevel(THGROUP_ATT_PITCHUP, 1.0, 10.0, w.SimTime());
  world_.Step(30);  // the wrist is still on its way: nothing else stows yet
  EXPECT_EQ(Arm().GetMainStatus(), MAIN_STOWING);
  EXPECT_EQ(Arm().Joint(J_SHOULDER).GetAngle(), 30.0);
  EXPECT_EQ(Arm().Joint(J_ROOT).GetAngle(), 20.0);
}

}  // namespace
