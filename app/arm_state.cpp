/*
 * Builds an ArmState in two ways: from the text lines of a scenario block, and from the fixed-size
 * record the module exports. The text way picks the field by the key at a line's start and leaves
 * untouched what the line does not give. The record way copies field by field and also fills the
 * payload and the target sub-mode, which the text way does not read. The name functions turn the
 * status and mode codes from either way into words.
 */
#include "app/arm_state.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace app {
namespace {

// Only the line is put in upper case, so the key must be given in upper case already: "elbow_rot 2
// 10" matches ELBOW_ROT.
bool StartsWithKey(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(line[i])) != key[i]) return false;
  }
  // A key is a whole word: ELBOW_ROT must not match a longer key that begins with it.
  return line.size() == key.size() || std::isspace(static_cast<unsigned char>(line[key.size()]));
}

// Reading ends at the first word that is not a number: "2 10.5 x 3" gives 2 and 10.5.
std::vector<double> Numbers(std::string_view rest) {
  std::vector<double> out;
  std::istringstream in{std::string(rest)};
  double v;
  while (in >> v) out.push_back(v);
  return out;
}

// Targets beyond the numbers at hand keep their values: two numbers for three targets set the
// first two. Surplus numbers are dropped.
template <size_t N>
void Take(const std::vector<double>& from, std::array<double*, N> into) {
  for (size_t i = 0; i < N && i < from.size(); ++i) *into[i] = from[i];
}

// Text of a fixed buffer of the record, even one its writer left unterminated.
template <size_t N>
std::string Text(const char (&buffer)[N]) {
  return std::string(buffer, strnlen(buffer, N));
}

}  // namespace

ArmState ParseArmState(const std::vector<std::string>& lines) {
  ArmState s;
  for (const std::string& raw : lines) {
    std::string_view line = raw;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) {
      line.remove_prefix(1);
    }
    // Call this only once the key has matched: substr throws when the key is longer than the line.
    auto after = [&](std::string_view key) { return line.substr(key.size()); };
    auto integer = [&](std::string_view key, int& field) {
      const std::vector<double> v = Numbers(after(key));
      if (!v.empty()) field = static_cast<int>(v[0]);
    };
    if (StartsWithKey(line, "MAIN_STATUS")) {
      integer("MAIN_STATUS", s.mainStatus);
    } else if (StartsWithKey(line, "JOYSTICK_STATUS")) {
      integer("JOYSTICK_STATUS", s.controlMode);
    } else if (StartsWithKey(line, "CAMERA_STATUS")) {
      integer("CAMERA_STATUS", s.cameraMode);
    } else if (StartsWithKey(line, "CORE_NAME")) {
      std::istringstream in{std::string(after("CORE_NAME"))};
      in >> s.coreName;
    } else if (StartsWithKey(line, "ARM_POINT")) {
      const std::vector<double> v = Numbers(after("ARM_POINT"));
      for (size_t i = 0; i < s.armPoint.size() && i < v.size(); ++i) s.armPoint[i] = v[i];
    } else if (StartsWithKey(line, "LIN_PARAMS")) {
      // Starting from a fresh state makes the platform present even when the line has no numbers,
      // and lets a later LIN_PARAMS line replace an earlier one whole.
      PlatformState p;
      double park = 0;
      Take<3>(Numbers(after("LIN_PARAMS")), {&park, &p.position, &p.speed});
      p.park = static_cast<int>(park);
      s.platform = p;
    } else if (StartsWithKey(line, "IK_PARAMS")) {
      TargetState t;
      double shown = 0;
      Take<4>(Numbers(after("IK_PARAMS")), {&shown, &t.azimuth, &t.elevation, &t.reach});
      t.shown = static_cast<int>(shown);
      s.target = t;
    } else {
      for (size_t j = 0; j < kArmJoints.size(); ++j) {
        const std::string_view key = kArmJoints[j].key;
        if (!StartsWithKey(line, key)) continue;
        JointState& joint = s.joints[j];
        // Take writes doubles, so the whole-number stow goes through one. It starts from the
        // current value so that a line without numbers changes nothing.
        double stow = joint.stow;
        Take<3>(Numbers(after(key)), {&stow, &joint.angle, &joint.speed});
        joint.stow = static_cast<int>(stow);
      }
    }
  }
  return s;
}

// Unlike the parsed text, the result always has a platform, a target and a payload; coreMass stays
// unset.
ArmState ArmStateFromRecord(const VexaArmRecord& r) {
  ArmState s;
  s.mainStatus = r.mainStatus;
  s.controlMode = r.controlMode;
  s.cameraMode = r.cameraMode;
  s.targetSubMode = r.targetSubMode;
  s.coreName = Text(r.coreName);
  for (size_t i = 0; i < s.armPoint.size(); ++i) s.armPoint[i] = r.armPoint[i];
  for (size_t j = 0; j < s.joints.size(); ++j) {
    s.joints[j] = {r.joints[j].stow, r.joints[j].angle, r.joints[j].speed};
  }
  s.platform = PlatformState{r.platform.park, r.platform.position, r.platform.speed};
  s.target = TargetState{r.target.shown, r.target.azimuth, r.target.elevation, r.target.reach};
  s.payload = PayloadStateFromRecord(r.payload);
  return s;
}

PayloadState PayloadStateFromRecord(const VexaPayloadRecord& r) {
  PayloadState p;
  p.closestName = Text(r.closestName);
  p.closestDistance = r.closestDistance;
  p.closestPoint = {r.closestPoint[0], r.closestPoint[1], r.closestPoint[2]};
  // The fifth status line doubles as the check message, so the same text also ends up in
  // statusLines[4].
  p.checkMessage = Text(r.statusLines[4]);
  p.grappleNotAllowed = r.grappleNotAllowed != 0;
  p.payloadName = Text(r.payloadName);
  p.addedMass = r.addedMass;
  p.payloadsLost = r.payloadsLost;
  p.highlightEnabled = r.highlightEnabled != 0;
  p.glowing = r.glowing != 0;
  for (size_t i = 0; i < p.statusLines.size(); ++i) p.statusLines[i] = Text(r.statusLines[i]);
  return p;
}

// ParseArmState takes any number as a status, so codes outside 0 to 2 need a text too.
const char* MainStatusName(int status) {
  switch (status) {
    case 0:
      return "stowed";
    case 1:
      return "stowing";
    case 2:
      return "on-line";
    default:
      return "in an unknown state";
  }
}

const char* ControlModeName(int mode) {
  switch (mode) {
    case 0:
      return "target point";
    case 1:
      return "shoulder";
    case 2:
      return "elbow";
    case 3:
      return "wrist";
    default:
      return "unknown";
  }
}

// The codes differ from those of ControlModeName: 1 is the elbow here and the shoulder there.
const char* CameraModeName(int mode) {
  switch (mode) {
    case 0:
      return "root";
    case 1:
      return "elbow";
    case 2:
      return "wrist";
    default:
      return "unknown";
  }
}

}  // namespace app
