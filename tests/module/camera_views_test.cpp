// The cockpit views from root, elbow and wrist: which joint motions re-place the
// camera, where it goes, and the wrist camera's tilt.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "module/VEXA.h"
#include "sim/world/vessel.h"
#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

constexpr double kPi = std::numbers::pi;
// Root camera point, m at SCALE_FACTOR 1, vessel frame.
constexpr VECTOR3 kRootCamera{0.155, 0.0334, 0.082};
// Elbow camera point in the modelled (stowed) pose.
constexpr VECTOR3 kElbowCamera{0.0, -0.114, 5.948};

const char* kJointNames[J_COUNT] = {"ROOT_ROT",    "SHOULDER_ROT", "ELBOW_ROT",
                                    "WRIST_ROT_H", "WRIST_ROT_V",  "WRIST_ROT_R"};

void ExpectVectorNear(const VECTOR3& a, const VECTOR3& b, double tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// An arm in shoulder mode (the target-point controller stays out of the way) with the
// given camera mode.
std::string ArmWithCamera(int cameraMode, const std::string& more = "") {
  return ArmScenario({{"Arm", "CORE_NAME Core\nJOYSTICK_STATUS 1\nCAMERA_STATUS " +
                                  std::to_string(cameraMode) + "\n" + more}});
}

int CameraCalls(ArmWorld& world) {
  const sim::CameraRecord& camera = world.World().FindByName("Arm")->Camera();
  return camera.offsetCalls + camera.directionCalls;
}

// Moves one joint for a few frames, stops it, and lets the arm come to rest.
void MoveJoint(ArmWorld& world, int joint, int frames = 10) {
  RotaryJoint& j = world.Arm().Joint(joint);
  const double before = j.GetAngle();
  armtest::CloseControlDialog(world.Arm());
  j.Increase();
  world.Step(frames);
  j.Stop();
  world.Step(60);
  ASSERT_NE(j.GetAngle(), before) << kJointNames[joint] << " did not move";
}

TEST(CameraViews, JointsThatCarryTheCameraReplaceIt) {
  struct Case {
    int cameraMode;
    bool replaced[J_COUNT];  // root, shoulder, elbow, wrist H, wrist V, wrist R
  };
  const Case cases[] = {
      {CAM_ROOT, {false, false, false, false, false, false}},
      {CAM_ELBOW, {true, true, true, false, false, false}},
      {CAM_WRIST, {true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    ArmWorld world(ArmWithCamera(c.cameraMode));
    world.Step(2);
    for (int joint = 0; joint < J_COUNT; ++joint) {
      const int before = CameraCalls(world);
      MoveJoint(world, joint);
      EXPECT_EQ(CameraCalls(world) > before, c.replaced[joint])
          << "camera mode " << c.cameraMode << ", " << kJointNames[joint];
    }
  }
}

TEST(CameraViews, ElbowCameraFollowsTheElbow) {
  ArmWorld world(ArmWithCamera(CAM_ELBOW));
  world.Step(2);
  const sim::CameraRecord& camera = world.World().FindByName("Arm")->Camera();
  ExpectVectorNear(camera.offset, kElbowCamera, 1e-4, "stowed pose");
  ExpectVectorNear(camera.direction, _V(0, 0, -1), 1e-4, "looks back along the arm");
  EXPECT_EQ(camera.tilt, 0.0);

  MoveJoint(world, J_ELBOW, 180);
  // The elbow turns about x: the camera stays in the y-z plane, at its distance from the
  // elbow pivot (0, 0.135, 6.5), and still looks perpendicular to x.
  const VECTOR3 pivot = _V(0, 0.135, 6.5);
  EXPECT_NEAR(camera.offset.x, 0.0, 1e-9);
  EXPECT_NEAR(length(camera.offset - pivot), length(kElbowCamera - pivot), 1e-4);
  EXPECT_GT(length(camera.offset - kElbowCamera), 0.05);
  EXPECT_NEAR(camera.direction.x, 0.0, 1e-9);
  EXPECT_NEAR(length(camera.direction), 1.0, 1e-12);
}

TEST(CameraViews, WristCameraTiltIsTheRollAngle) {
  ArmWorld world(ArmWithCamera(CAM_WRIST, "WRIST_ROT_R 2 90 0\n"));
  world.Step(1);
  const sim::CameraRecord& camera = world.World().FindByName("Arm")->Camera();
  EXPECT_NEAR(camera.tilt, kPi / 2, 1e-12);

  MoveJoint(world, J_WRIST_R);
  EXPECT_NEAR(camera.tilt, world.Arm().Joint(J_WRIST_R).GetAngle() * kPi / 180.0, 1e-12);
}

TEST(CameraViews, ScaleChangeReplacesTheCameraAtOnce) {
  ArmWorld world(ArmWithCamera(CAM_ROOT));
  world.Step(2);
  const sim::CameraRecord& camera = world.World().FindByName("Arm")->Camera();
  ExpectVectorNear(camera.offset, kRootCamera, 1e-12, "scale 1");
  const int before = CameraCalls(world);
  world.Arm().SetScaleFactor(5.0);
  EXPECT_GT(CameraCalls(world), before);
  ExpectVectorNear(camera.offset, kRootCamera * 5.0, 1e-12, "scale 5");
  ExpectVectorNear(camera.direction, _V(0, 0, 1), 1e-12, "looks forward");
}

TEST(CameraViews, SelectingAViewPlacesTheCameraAtOnce) {
  ArmWorld world(ArmWithCamera(CAM_ROOT));
  world.Step(2);
  VEXA& arm = world.Arm();
  const sim::CameraRecord& camera = world.World().FindByName("Arm")->Camera();
  arm.SetCameraMode(CAM_ELBOW);
  ExpectVectorNear(camera.offset, kElbowCamera, 1e-4, "elbow");
  arm.SetCameraMode(CAM_ROOT);
  ExpectVectorNear(camera.offset, kRootCamera, 1e-12, "root");
  // A mode outside 0..2 leaves the camera where it is.
  const int before = CameraCalls(world);
  arm.SetCameraMode(5);
  EXPECT_EQ(CameraCalls(world), before);
}

}  // namespace
