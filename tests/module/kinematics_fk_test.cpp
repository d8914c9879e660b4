// The arm's forward kinematics, checked against an independent reference: a few lines of
// rotation maths over the geometry, written here from the arm's drawing (pivots, axes,
// ranges, stow angles), compared with GR_PNT as the stand-in's animation engine carries
// it through the arm's animation hierarchy.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

constexpr double kPi = std::numbers::pi;
// Positions are compared in metres, directions as unit vectors.
constexpr double kTolerance = 1e-9;

// Six joint angles, degrees, in the order root, shoulder, elbow, horizontal wrist,
// vertical wrist, wrist roll.
using Pose = std::array<double, 6>;

constexpr Pose kStowPose{0.0, 14.0, 0.0, 104.0, 104.0, 0.0};
const char* const kJointKeys[6] = {"ROOT_ROT",    "SHOULDER_ROT", "ELBOW_ROT",
                                   "WRIST_ROT_H", "WRIST_ROT_V",  "WRIST_ROT_R"};

// ---- the reference -------------------------------------------------------------------

struct RefJoint {
  VECTOR3 pivot;  // mesh units (metres at SCALE_FACTOR 1 x 0.1), modelled pose
  VECTOR3 axis;   // unit, vessel frame of the modelled pose
  double range;   // deg; the animation turns by -range at state 1
};

// Indexed like Pose.
const RefJoint kRefJoints[6] = {
    {{0, 0, 0}, {0, -1, 0}, 360.0},         // root
    {{0, 0.0271, 0}, {1, 0, 0}, 208.0},     // shoulder
    {{0, 0.0135, 0.65}, {1, 0, 0}, 195.0},  // elbow
    {{0, 0, 0.145}, {1, 0, 0}, 208.0},      // horizontal wrist
    {{0, 0, 0.117}, {0, -1, 0}, 208.0},     // vertical wrist
    {{0, 0, 0}, {0, 0, 1}, 360.0},          // wrist roll
};
// Hierarchy order, innermost first: wrist roll, vertical wrist, horizontal wrist, elbow,
// shoulder, root.
constexpr int kChainInnermostFirst[6] = {5, 4, 3, 2, 1, 0};

VECTOR3 Cross(const VECTOR3& a, const VECTOR3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Rodrigues: v cos phi + (a x v) sin phi + a (a.v)(1 - cos phi), about a pivot.
VECTOR3 Rotate(const VECTOR3& p, const VECTOR3& pivot, const VECTOR3& a, double phi) {
  const VECTOR3 v = p - pivot;
  const VECTOR3 turned =
      v * std::cos(phi) + Cross(a, v) * std::sin(phi) + a * (Dot(a, v) * (1.0 - std::cos(phi)));
  return pivot + turned;
}

// The turn of one joint away from the modelled pose, radians: -(angle - stow angle)
// degrees. The host hands a rotation's full angle over as a float, and the engine turns
// by that angle times the change of state (angle / range), so the reference does too.
double TurnAngle(const RefJoint& joint, double angle, double stowAngle) {
  const float fullAngle = static_cast<float>(-joint.range * kPi / 180.0);
  return fullAngle * (angle / joint.range - stowAngle / joint.range);
}

struct Frame {
  VECTOR3 pos;  // vessel frame, m
  VECTOR3 dir;  // unit
  VECTOR3 rot;  // unit
};

Frame ReferenceGrappleFrame(const Pose& pose, double scale) {
  // The grapple frame points as modelled, mesh units.
  const VECTOR3 endEffector{0, 0, 0.0274};
  VECTOR3 points[3] = {endEffector, endEffector + VECTOR3{0, 0, -0.1},
                       endEffector + VECTOR3{0, -0.1, 0}};
  for (int j : kChainInnermostFirst) {
    const double phi = TurnAngle(kRefJoints[j], pose[j], kStowPose[j]);
    for (VECTOR3& p : points) p = Rotate(p, kRefJoints[j].pivot, kRefJoints[j].axis, phi);
  }
  for (VECTOR3& p : points) p = p * (10.0 * scale);
  auto unitOf = [](const VECTOR3& v) { return v / std::sqrt(Dot(v, v)); };
  return {points[0], unitOf(points[1] - points[0]), unitOf(points[2] - points[0])};
}

// ---- the arm as the stand-in carries it ----------------------------------------------

std::string PoseLines(const Pose& pose, double scale) {
  std::string lines = "CORE_NAME Core\nSCALE_FACTOR " + std::to_string(scale) + "\n";
  for (int j = 0; j < 6; ++j) {
    lines += std::string(kJointKeys[j]) + " 2 " + std::to_string(pose[j]) + " 0\n";
  }
  return lines;
}

Frame GrapplePoint(VEXA& arm) {
  Frame f;
  arm.GetAttachmentParams(arm.GrapplePoint(), f.pos, f.dir, f.rot);
  return f;
}

void ExpectNear(const VECTOR3& actual, const VECTOR3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

void ExpectFrame(const Frame& actual, const Frame& expected) {
  ExpectNear(actual.pos, expected.pos, "GR_PNT position");
  ExpectNear(actual.dir, expected.dir, "GR_PNT direction");
  ExpectNear(actual.rot, expected.rot, "GR_PNT rotation");
}

struct PoseCase {
  const char* name;
  Pose pose;
};

const PoseCase kPoses[] = {
    {"stowed", kStowPose},
    {"root alone", {75.0, 14.0, 0.0, 104.0, 104.0, 0.0}},
    {"shoulder alone", {0.0, 60.0, 0.0, 104.0, 104.0, 0.0}},
    {"elbow alone", {0.0, 14.0, 120.0, 104.0, 104.0, 0.0}},
    {"horizontal wrist alone", {0.0, 14.0, 0.0, 30.0, 104.0, 0.0}},
    {"vertical wrist alone", {0.0, 14.0, 0.0, 104.0, 170.0, 0.0}},
    {"wrist roll alone", {0.0, 14.0, 0.0, 104.0, 104.0, 250.0}},
    {"reaching up and right", {35.0, 80.0, 95.0, 60.0, 140.0, 45.0}},
    {"everything near its far end", {359.5, 207.0, 194.0, 207.5, 1.0, 359.0}},
    {"every joint at 0", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {"odd angles", {123.456, 33.3, 177.7, 12.5, 88.8, 300.1}},
};

// Every pose of the table, at scale 1 and 3, given to the joints as their scenario lines;
// the engine's grapple frame becomes GR_PNT (as the post-step does once a joint has moved).
// One world per scale: each pose is reached from the one before, as the engine has it.
TEST(ArmForwardKinematics, GrapplePointMatchesTheReferenceForEveryPose) {
  for (double scale : {1.0, 3.0}) {
    ArmWorld world(ArmScenario({{"Arm", PoseLines(kStowPose, scale)}}));
    VEXA& arm = world.Arm();
    for (const PoseCase& c : kPoses) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      for (int j = 0; j < 6; ++j) {
        const std::string line =
            std::string(kJointKeys[j]) + " 2 " + std::to_string(c.pose[j]) + " 0";
        arm.Joint(j).LoadState(line.c_str(), kJointKeys[j]);
        ASSERT_DOUBLE_EQ(arm.Joint(j).GetAngle(), c.pose[j]);
      }
      arm.UpdateGrapplePoint();
      ExpectFrame(GrapplePoint(arm), ReferenceGrappleFrame(c.pose, scale));
    }
  }
}

// The stowed arm is the arm as modelled: GR_PNT at (0, 0, 0.274) x scale, pointing along
// -z, its rotation along -y. This holds with every joint at its stow angle, not with every
// angle at 0 (the "every joint at 0" pose above lands elsewhere).
TEST(ArmForwardKinematics, StowedPoseIsTheModelledEndEffector) {
  for (double scale : {1.0, 3.0}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    ArmWorld world(ArmScenario({{"Arm", PoseLines(kStowPose, scale)}}));
    VEXA& arm = world.Arm();
    arm.UpdateGrapplePoint();
    const Frame stowed{{0, 0, 0.274 * scale}, {0, 0, -1}, {0, -1, 0}};
    ExpectFrame(GrapplePoint(arm), stowed);

    const Frame zero = ReferenceGrappleFrame({0, 0, 0, 0, 0, 0}, scale);
    EXPECT_GT(std::sqrt(Dot(zero.pos - stowed.pos, zero.pos - stowed.pos)), 0.1 * scale);
  }
}

// Driven through the frame loop: every joint moved away by hand, then stowed back by the
// stow sequence. While moving, the post-step keeps GR_PNT on the reference for the joints'
// present angles; once stowed it is back on the modelled end effector, exactly.
TEST(ArmForwardKinematics, PostStepKeepsGrapplePointOnTheJointsThroughMoveAndStow) {
  // Shoulder mode: the target-point controller would throttle the joints' commands.
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\nSCALE_FACTOR 3\nJOYSTICK_STATUS 1\n"}}));
  VEXA& arm = world.Arm();
  world.Step(1);
  auto presentPose = [&arm] {
    Pose pose;
    for (int j = 0; j < 6; ++j) pose[j] = arm.Joint(j).GetAngle();
    return pose;
  };

  armtest::CloseControlDialog(arm);
  for (int j = 0; j < 6; ++j) arm.DriveJoint(j, +1);
  world.Step(90);
  for (int j = 0; j < 6; ++j) ASSERT_GT(arm.Joint(j).GetAngle(), kStowPose[j] + 1.0) << j;
  ExpectFrame(GrapplePoint(arm), ReferenceGrappleFrame(presentPose(), 3.0));

  for (int j = 0; j < 6; ++j) arm.Joint(j).Stop();
  arm.StowArm();
  for (int frame = 0; frame < 60 * 120 && arm.GetMainStatus() != MAIN_STOWED; ++frame) {
    world.Step(1);
  }
  ASSERT_EQ(arm.GetMainStatus(), MAIN_STOWED);
  world.Step(1);  // GR_PNT follows once more in the frame after the last motion
  EXPECT_EQ(presentPose(), kStowPose);
  ExpectFrame(GrapplePoint(arm), {{0, 0, 0.274 * 3.0}, {0, 0, -1}, {0, -1, 0}});
}

}  // namespace
