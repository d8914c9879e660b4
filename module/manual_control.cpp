// The simulator's manual attitude controls (joystick or attitude keys) as analog
// motion commands, once per frame. The pitch pair always drives the mode's up/down
// motion; of the yaw and bank pairs, the left/right style picks which one is the
// "left/right" pair and which the "other" pair.
#include "module/VEXA.h"

namespace {

enum Level { PITCH_UP = 0, PITCH_DOWN, YAW_LEFT, YAW_RIGHT, BANK_LEFT, BANK_RIGHT, LEVEL_COUNT };

// A level above this is not a real reading and counts as none.
constexpr double kLevelCeiling = 1.01;
// Levels below this are stick noise.
constexpr double kDeadZone = 0.08;

double Limited(double level) {
  if (level > kLevelCeiling) return 0.0;
  if (level < kDeadZone) return 0.0;
  return level;
}

// Value of a pair whose first level counts positive; the first wins when both are set.
double FirstPositive(double first, double second) {
  if (first > 0.0) return first;
  if (second > 0.0) return -second;
  return 0.0;
}

// Value of a left/right pair read as a turn to the right; left still wins a tie.
double RightPositive(double left, double right) {
  if (left > 0.0) return -left;
  if (right > 0.0) return right;
  return 0.0;
}

struct Pair {
  double left;
  double right;
};

}  // namespace

void VEXA::ReadManualControls() {
  for (int i = 0; i < LEVEL_COUNT; ++i) {
    manualLevel_[i] = 0.0;
    if (hasFocus_) {
      manualLevel_[i] = GetManualControlLevel(static_cast<THGROUP_TYPE>(THGROUP_ATT_PITCHUP + i),
                                              MANCTRL_ANYMODE, MANCTRL_ANYDEVICE);
    }
  }
  for (double& level : manualLevel_) level = Limited(level);

  const double pitch = FirstPositive(manualLevel_[PITCH_UP], manualLevel_[PITCH_DOWN]);
  const Pair yaw{manualLevel_[YAW_LEFT], manualLevel_[YAW_RIGHT]};
  const Pair bank{manualLevel_[BANK_LEFT], manualLevel_[BANK_RIGHT]};
  const bool bankingStyle = modes_.joystickConfig == 0;
  const Pair leftRight = bankingStyle ? bank : yaw;
  const Pair other = bankingStyle ? yaw : bank;

  // Each mode's commands for the left/right pair and for the other pair; the pitch
  // command goes first, then the two pairs in the style's order.
  auto give = [&](auto&& pitchCommand, auto&& leftRightCommand, auto&& otherCommand) {
    pitchCommand(pitch);
    if (bankingStyle) {
      leftRightCommand(leftRight);
      otherCommand(other);
    } else {
      otherCommand(other);
      leftRightCommand(leftRight);
    }
  };
  auto none = [](const Pair&) {};

  switch (modes_.control) {
    case CTRL_TARGET:
      give([&](double v) { Apply(ikController_.SetElevationCommand(v)); },
           [&](const Pair& p) {
             Apply(ikController_.SetAzimuthCommand(RightPositive(p.left, p.right)));
           },
           [&](const Pair& p) { Apply(wristRJoint_.SetCommand(FirstPositive(p.left, p.right))); });
      break;
    case CTRL_SHOULDER:
      give([&](double v) { Apply(shoulderJoint_.SetCommand(v)); },
           [&](const Pair& p) { Apply(rootJoint_.SetCommand(RightPositive(p.left, p.right))); },
           none);
      break;
    case CTRL_ELBOW:
      give([&](double v) { Apply(elbowJoint_.SetCommand(v)); },
           [&](const Pair& p) { Apply(rootJoint_.SetCommand(RightPositive(p.left, p.right))); },
           none);
      break;
    case CTRL_WRIST:
      give([&](double v) { Apply(wristHJoint_.SetCommand(v)); },
           [&](const Pair& p) { Apply(wristVJoint_.SetCommand(FirstPositive(p.left, p.right))); },
           [&](const Pair& p) { Apply(wristRJoint_.SetCommand(FirstPositive(p.left, p.right))); });
      break;
    default:
      break;  // an unknown mode drives nothing
  }
}
