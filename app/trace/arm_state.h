// An arm's state as the module's read-only export gives it: what the observer compares
// from one frame to the next and the trace writes.
#pragma once

#include <array>
#include <optional>
#include <string>

struct VexaArmRecord;

namespace app {

constexpr int kArmJointCount = 6;
constexpr int kArmStatusLines = 5;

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
  bool operator==(const JointState&) const = default;
};

// A joint's ends of travel, and whether the last step stopped it at one.
struct JointTravel {
  bool continuous = false;      // turns all the way round: no end
  int stopped = 0;              // -1 at the lower end, 1 at the upper, 0 not stopped by an end
  double lower = 0, upper = 0;  // deg
  bool operator==(const JointTravel&) const = default;
};

// A rail shorter than this is no rail: the platform stays where it is.
constexpr double kMinRailLength = 0.05;  // m

struct PlatformState {
  int park = 0;         // 0 parked, 1 parking, 2 away
  int command = 1;      // direction command: 0 forward, 1 hold, 2 backward
  double position = 0;  // m along the rail
  double speed = 0;     // m/s
  double length = 0;    // m, of the rail
  bool operator==(const PlatformState&) const = default;
};

struct TargetState {
  int shown = 0;              // the show-target flag
  bool markerActive = false;  // the marker is lit
  bool reached = false;       // the marker is green: the end effector is on the target
  double azimuth = 0, elevation = 0, reach = 0;  // animation states, 0..1
  std::array<double, 3> pos{};                   // target point, arm frame, m
  std::array<double, 3> offset{};                // end effector minus target, arm frame, m
  bool operator==(const TargetState&) const = default;
};

struct PayloadState {
  bool hasPayload = false;
  bool grappleNotAllowed = false;  // the last grapple check failed
  bool highlightEnabled = true;    // as an arm starts
  bool glowing = false;
  std::string closestName;               // empty: no closest object
  double closestDistance = 0;            // m
  std::array<double, 3> closestPoint{};  // arm frame, m
  std::string payloadName;               // empty: nothing held
  double addedMass = 0;                  // kg on the core ship
  unsigned payloadsLost = 0;             // payloads that left without a command, so far
  double payloadMass = 0;                // kg, the payload's own mass as the world has it
  std::array<std::string, kArmStatusLines> statusLines;  // line 5 is the check message
  bool operator==(const PayloadState&) const = default;
};

struct ArmState {
  int mainStatus = 0;     // 0 stowed, 1 stowing, 2 on-line
  int controlMode = 0;    // 0 target point, 1 shoulder, 2 elbow, 3 wrist
  int cameraMode = 0;     // 0 root, 1 elbow, 2 wrist
  int joystickCfg = 1;    // 1 yaw style, 0 banking style
  int targetSubMode = 0;  // 0 target point, 1 unavailable, 2 grapple closest object
  int platformMesh = 0;
  std::string coreName;
  bool coreFound = false;     // a vessel of that name exists
  bool coreAttached = false;  // the arm hangs on it
  double scaleFactor = 1;
  double loadFactor = 0;
  std::array<double, 9> armPoint{};  // arm frame: GR_PNT position, + direction, + rotation
  std::array<JointState, kArmJointCount> joints{};
  PlatformState platform;
  TargetState target;
  PayloadState payload;
  std::optional<double> coreMass;  // kg, the core ship's mass as the world has it
  // The joints' travel; travelKnown is false where the module's record ends before it.
  bool travelKnown = false;
  std::array<JointTravel, kArmJointCount> travel{};
  // Field by field: numbers compare as numbers (0 and -0 are equal, a NaN equals nothing).
  bool operator==(const ArmState&) const = default;
};

// The record as the export wrote it (into a zeroed record: the fields an older module does
// not know read as zero).
ArmState ArmStateFromRecord(const VexaArmRecord& record);
// The same into a state of an earlier frame (its strings keep their storage); the masses
// that the world adds are cleared.
void FillArmState(ArmState& into, const VexaArmRecord& record);

const char* MainStatusName(int status);  // "on-line", "stowing", "stowed"
const char* ControlModeName(int mode);   // "target point", "shoulder", "elbow", "wrist"
const char* CameraModeName(int mode);    // "root", "elbow", "wrist"

}  // namespace app
