// Names for the arm's joints and for the reference points its kinematics reads.
#pragma once

// Joints in the order they are stepped and saved.
enum JointIndex { J_ROOT = 0, J_SHOULDER, J_ELBOW, J_WRIST_H, J_WRIST_V, J_WRIST_R, J_COUNT };

// Joint reference points that the kinematics reads, in their order: tracked points that
// the animation engine carries with the joints (vessel frame).
enum JointReference {
  REF_SHOULDER = 0,
  REF_ROOT_HEADING,
  REF_ELBOW,
  REF_WRIST_H,
  REF_WRIST_V,
  REF_WRIST_V_UP,
  REF_COUNT
};
