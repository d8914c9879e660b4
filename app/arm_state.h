// An arm's state as its scenario block states it: what the observer compares from one
// frame to the next.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

constexpr int kArmJointCount = 6;

// Scenario keys and timeline names of the joints, in the order the arm saves them.
struct ArmJointName {
  const char* key;
  const char* name;
};
constexpr std::array<ArmJointName, kArmJointCount> kArmJoints{{
    {"ROOT_ROT", "root"},
    {"SHOULDER_ROT", "shoulder"},
    {"ELBOW_ROT", "elbow"},
    {"WRIST_ROT_H", "horizontal wrist"},
    {"WRIST_ROT_V", "vertical wrist"},
    {"WRIST_ROT_R", "wrist roll"},
}};

struct JointState {
  int stow = 0;      // 0 stowed, 1 stowing, 2 unstowed
  double angle = 0;  // deg
  double speed = 0;  // deg/s
};

struct PlatformState {
  int park = 0;         // 0 parked, 1 parking, 2 away
  double position = 0;  // m along the rail
  double speed = 0;     // m/s
};

struct TargetState {
  int shown = 0;
  double azimuth = 0, elevation = 0, reach = 0;  // animation states, 0..1
};

struct ArmState {
  int mainStatus = 0;   // 0 stowed, 1 stowing, 2 on-line
  int controlMode = 0;  // 0 target point, 1 shoulder, 2 elbow, 3 wrist
  int cameraMode = 0;   // 0 root, 1 elbow, 2 wrist
  std::string coreName;
  std::array<double, 9> armPoint{};  // vessel frame: position, + direction, + rotation
  std::array<JointState, kArmJointCount> joints{};
  std::optional<PlatformState> platform;  // LIN_PARAMS
  std::optional<TargetState> target;      // IK_PARAMS
};

// Reads the lines of an arm's block (as clbkSaveState writes them); unknown lines are
// ignored, missing numbers keep their defaults.
ArmState ParseArmState(const std::vector<std::string>& lines);

const char* MainStatusName(int status);  // "on-line", "stowing", "stowed"
const char* ControlModeName(int mode);   // "target point", "shoulder", "elbow", "wrist"
const char* CameraModeName(int mode);    // "root", "elbow", "wrist"

}  // namespace app
