// The per-frame step: nothing moves while the core ship is missing; everything runs
// from the frame in which it exists.
#include <gtest/gtest.h>

#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

TEST(ArmPostStep, DoesNothingWithoutTheCoreShipAndRunsFromTheFrameItIsCreated) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Later\nJOYSTICK_STATUS 1\n"}}, false));
  VEXA& arm = world.Arm();
  arm.Joint(J_ROOT).Increase();
  ASSERT_EQ(arm.GetMainStatus(), MAIN_ONLINE);  // commands still change the state at once

  world.Step(30);
  EXPECT_EQ(arm.Joint(J_ROOT).GetAngle(), 0.0);
  EXPECT_TRUE(arm.ControlDialogRequested());  // the request waits for the core ship too

  world.CreateVessel("Later", "Station");
  world.Step(1);
  EXPECT_GT(arm.Joint(J_ROOT).GetAngle(), 0.0);
  EXPECT_FALSE(arm.ControlDialogRequested());
}

TEST(ArmPostStep, AnEmptyCoreNameNeverMovesAJoint) {
  ArmWorld world(ArmScenario({{"Arm", "JOYSTICK_STATUS 1\n"}}, true));
  world.Arm().Joint(J_SHOULDER).Increase();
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
  arm.Joint(J_ROOT).Increase();
  arm.Platform().Forward();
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

}  // namespace
