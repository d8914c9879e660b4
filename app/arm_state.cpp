#include "app/arm_state.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace app {
namespace {

bool StartsWithKey(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(line[i])) != key[i]) return false;
  }
  // A key is a whole word: ELBOW_ROT must not match a longer key that begins with it.
  return line.size() == key.size() || std::isspace(static_cast<unsigned char>(line[key.size()]));
}

std::vector<double> Numbers(std::string_view rest) {
  std::vector<double> out;
  std::istringstream in{std::string(rest)};
  double v;
  while (in >> v) out.push_back(v);
  return out;
}

template <size_t N>
void Take(const std::vector<double>& from, std::array<double*, N> into) {
  for (size_t i = 0; i < N && i < from.size(); ++i) *into[i] = from[i];
}

}  // namespace

ArmState ParseArmState(const std::vector<std::string>& lines) {
  ArmState s;
  for (const std::string& raw : lines) {
    std::string_view line = raw;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) {
      line.remove_prefix(1);
    }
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
        double stow = joint.stow;
        Take<3>(Numbers(after(key)), {&stow, &joint.angle, &joint.speed});
        joint.stow = static_cast<int>(stow);
      }
    }
  }
  return s;
}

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
