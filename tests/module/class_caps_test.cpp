// The arm's animation hierarchy, seen through the tracked points that the stand-in's
// engine carries. The mesh and the points are modelled in the stowed pose (every
// animation at its initial state: the stow angle over the range).
#include <gtest/gtest.h>

#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

void ExpectNear(const VECTOR3& actual, const VECTOR3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-6) << what;
}

TEST(ArmClassCaps, TheStowedArmIsInItsModelledPose) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
  VEXA& arm = world.Arm();
  const VECTOR3* frame = arm.GrappleFramePoints();
  // Metres at SCALE_FACTOR 1: the scale component has multiplied the mesh units by 10.
  ExpectNear(frame[0], _V(0, 0, 0.274), "end effector");
  ExpectNear(frame[1] - frame[0], _V(0, 0, -1), "grapple direction");
  ExpectNear(frame[2] - frame[0], _V(0, -1, 0), "grapple rotation");
  ExpectNear(arm.Reference(REF_SHOULDER), _V(0, 0.271, 0), "shoulder pivot");
  ExpectNear(arm.Reference(REF_ROOT_HEADING), _V(0, 0.271, 1), "root heading");
  ExpectNear(arm.Reference(REF_ELBOW), _V(0, 0.135, 6.5), "elbow pivot");
  ExpectNear(arm.Reference(REF_WRIST_H), _V(0, 0, 1.45), "horizontal wrist pivot");
  ExpectNear(arm.Reference(REF_WRIST_V), _V(0, 0, 1.17), "vertical wrist pivot");
  ExpectNear(arm.Reference(REF_WRIST_V_UP), _V(0, 1, 1.17), "vertical wrist up");
  ExpectNear(*arm.TargetPoint(), _V(0, 0, 0.274), "target point");

  arm.UpdateGrapplePoint();
  VECTOR3 pos, dir, rot;
  arm.GetAttachmentParams(arm.GrapplePoint(), pos, dir, rot);
  ExpectNear(pos, _V(0, 0, 0.274), "GR_PNT position");
  ExpectNear(dir, _V(0, 0, -1), "GR_PNT direction");
  ExpectNear(rot, _V(0, -1, 0), "GR_PNT rotation");
}

// Each joint turns its own part of the chain about its own pivot: a joint moves the
// references below it and leaves its own pivot and everything above it in place.
TEST(ArmClassCaps, EachJointMovesWhatHangsFromIt) {
  struct Case {
    const char* line;
    int firstMoved;  // first joint reference that moves; those before it stay
  } cases[] = {
      {"ROOT_ROT 2 30 0", REF_ROOT_HEADING}, {"SHOULDER_ROT 2 60 0", REF_ELBOW},
      {"ELBOW_ROT 2 60 0", REF_WRIST_H},     {"WRIST_ROT_H 2 60 0", REF_WRIST_V},
      {"WRIST_ROT_V 2 60 0", REF_COUNT},
  };
  // One world at a time: the host's free functions act on the current one.
  VECTOR3 stowed[REF_COUNT];
  VECTOR3 stowedEndEffector;
  {
    ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
    for (int r = 0; r < REF_COUNT; ++r) stowed[r] = world.Arm().Reference(r);
    stowedEndEffector = world.Arm().GrappleFramePoints()[0];
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ArmWorld moved(ArmScenario({{"Arm", std::string("CORE_NAME Core\n") + c.line}}));
    for (int r = 0; r < REF_COUNT; ++r) {
      const double shift = length(moved.Arm().Reference(r) - stowed[r]);
      if (r < c.firstMoved) {
        EXPECT_NEAR(shift, 0.0, 1e-9) << "reference " << r;
      } else {
        EXPECT_GT(shift, 1e-3) << "reference " << r;
      }
    }
    EXPECT_GT(length(moved.Arm().GrappleFramePoints()[0] - stowedEndEffector), 1e-3);
  }
}

// Raising the shoulder lifts the elbow (+y); the upper arm keeps its length.
TEST(ArmClassCaps, RaisingTheShoulderLiftsTheElbow) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\nSHOULDER_ROT 2 60 0\n"}}));
  const VECTOR3 shoulder = world.Arm().Reference(REF_SHOULDER);
  const VECTOR3 elbow = world.Arm().Reference(REF_ELBOW);
  EXPECT_GT(elbow.y, 0.135 + 1.0);
  EXPECT_NEAR(length(elbow - shoulder), length(_V(0, 0.135 - 0.271, 6.5)), 1e-6);
}

}  // namespace
