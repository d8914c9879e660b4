#include "app/trace/arm_motion.h"

#include <cmath>

namespace app {
namespace {

// Changes below these are numerical noise, not motion.
constexpr double kAngleEpsilon = 1e-4;     // deg
constexpr double kPositionEpsilon = 1e-4;  // m
constexpr double kTargetEpsilon = 1e-6;    // animation state

constexpr int kStowing = 1;  // of the main status, a joint's stow state, the platform's park

// On a rail too short to ride the platform is frozen where it is, whatever its speed and
// park state say.
bool OnUsableRail(const PlatformState& p) { return p.length >= kMinRailLength; }

}  // namespace

bool JointMoves(const JointState& now, double angleBefore) {
  return now.speed != 0.0 || std::fabs(now.angle - angleBefore) > kAngleEpsilon;
}

bool PlatformMoves(const PlatformState& now, double positionBefore) {
  return (now.speed != 0.0 && OnUsableRail(now)) ||
         std::fabs(now.position - positionBefore) > kPositionEpsilon;
}

bool TargetMoves(const TargetState& now, const TargetState& before) {
  return std::fabs(now.azimuth - before.azimuth) > kTargetEpsilon ||
         std::fabs(now.elevation - before.elevation) > kTargetEpsilon ||
         std::fabs(now.reach - before.reach) > kTargetEpsilon;
}

const char* MovingPart(const ArmState& now, const ArmMotion* before) {
  for (size_t j = 0; j < kArmJoints.size(); ++j) {
    const JointState& joint = now.joints[j];
    if (JointMoves(joint, before ? before->joints[j].angle : joint.angle) ||
        joint.stow == kStowing) {
      return kArmJoints[j].name;
    }
  }
  const PlatformState& p = now.platform;
  if (PlatformMoves(p, before ? before->platform.position : p.position) ||
      (p.park == kStowing && OnUsableRail(p))) {
    return "platform";
  }
  if (before && TargetMoves(now.target, before->target)) return "target point";
  if (now.mainStatus == kStowing) return "stow";
  return nullptr;
}

}  // namespace app
