// What counts as motion of an arm from one frame to the next: for the timeline's "moving"
// and "stopped" lines, and for a run that lasts until the arms have come to rest.
#pragma once

#include "app/trace/arm_state.h"

namespace app {

// A joint that turns, or whose angle changed since the last frame (deg).
bool JointMoves(const JointState& now, double angleBefore);
// A platform that rides, or whose place on the rail changed since the last frame (m). On a
// rail too short to ride (under 5 cm) it stands still whatever speed it kept.
bool PlatformMoves(const PlatformState& now, double positionBefore);
// A target point whose azimuth, elevation or reach changed since the last frame.
bool TargetMoves(const TargetState& now, const TargetState& before);

// What of an arm's state tells motion from one frame to the next: kept of the frame before
// in place of the whole state, strings and all.
struct ArmMotion {
  ArmMotion() = default;
  explicit ArmMotion(const ArmState& s)
      : joints(s.joints), platform(s.platform), target(s.target) {}
  std::array<JointState, kArmJointCount> joints{};
  PlatformState platform;
  TargetState target;
};

// The part of an arm that moved from before to now, or that is on its way home by itself
// (a stow, a joint stowing, a platform parking): "shoulder", "platform", "target point",
// "stow"; null when the arm is at rest. With no state before (the arm's first frame) only
// speeds and journeys count.
const char* MovingPart(const ArmState& now, const ArmMotion* before);

}  // namespace app
