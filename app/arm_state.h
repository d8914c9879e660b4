// An arm's state as its scenario block states it: what the observer compares from one
// frame to the next.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/arm_record.h"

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

// What the payload handler knows: the closest object of the last search, or the payload.
struct PayloadState {
  std::string closestName;       // empty: no closest object
  double closestDistance = 0;    // m
  std::array<double, 3> closestPoint{};  // arm frame, m
  std::string checkMessage;      // why the closest object may not be grappled; empty: it may
  bool grappleNotAllowed = true;
  std::string payloadName;       // empty: nothing held
  double addedMass = 0;          // kg on the core ship's empty mass
  double payloadMass = 0;        // kg, the payload's own mass as the world has it
  unsigned payloadsLost = 0;     // payloads that left without a command, so far
  bool highlightEnabled = true;
  bool glowing = false;          // the closest object's materials carry the glow now
  std::array<std::string, 5> statusLines;
};

struct ArmState {
  int mainStatus = 0;   // 0 stowed, 1 stowing, 2 on-line
  int controlMode = 0;  // 0 target point, 1 shoulder, 2 elbow, 3 wrist
  int cameraMode = 0;   // 0 root, 1 elbow, 2 wrist
  int targetSubMode = 0;  // 0 target point, 1 unavailable, 2 grapple closest object
  std::string coreName;
  std::array<double, 9> armPoint{};  // vessel frame: position, + direction, + rotation
  std::array<JointState, kArmJointCount> joints{};
  std::optional<PlatformState> platform;  // LIN_PARAMS
  std::optional<TargetState> target;      // IK_PARAMS
  std::optional<PayloadState> payload;
  std::optional<double> coreMass;  // kg, the core ship's mass, while it exists
};

// Reads the lines of an arm's block (as clbkSaveState writes them); unknown lines are
// ignored, missing numbers keep their defaults.
ArmState ParseArmState(const std::vector<std::string>& lines);

// The state as the module's read-only export gives it.
ArmState ArmStateFromRecord(const VexaArmRecord& record);
PayloadState PayloadStateFromRecord(const VexaPayloadRecord& record);

const char* MainStatusName(int status);  // "on-line", "stowing", "stowed"
const char* ControlModeName(int mode);   // "target point", "shoulder", "elbow", "wrist"
const char* CameraModeName(int mode);    // "root", "elbow", "wrist"

}  // namespace app
