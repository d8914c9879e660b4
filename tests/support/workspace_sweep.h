// Target-point control over many targets, closed loop through the module in the stand-in:
// arms start stowed, are put on-line in control mode 0 with one target each, and the world
// runs until every arm rests on its target, or stands still off it (every joint at rest
// where the frame before left it, as it would stand at the end), or the time is up.
// Several arms share a world (each on the core ship, none sees the others), so a grid
// costs few worlds.
//
// Along the way a probe checks the sense of the five rate outputs, independently of the
// rate law: it turns each joint's animation by a hair either way, reads from the animation
// engine how the miss angle seen from that joint's pivot changes (for the root, the angle
// between the horizontal parts of the heading and the target), and puts the animation back
// exactly as it was. A non-zero output must turn its joint the way the miss angle shrinks.
#pragma once

#include <string>
#include <vector>

#include "arm/ik_controller.h"

namespace armtest {

struct WorkspaceTarget {
  double azimuthDeg;    // from +z towards +x, about the arm's base
  double elevationDeg;  // above the base's x-z plane
  double distance;      // m from the vessel's origin at scale 1
};

// Vessel-frame position of a target at scale s.
VECTOR3 TargetPosition(const WorkspaceTarget& t, double scale);

// Every combination of the three lists.
std::vector<WorkspaceTarget> TargetGrid(const std::vector<double>& azimuthsDeg,
                                        const std::vector<double>& elevationsDeg,
                                        const std::vector<double>& distances);

struct SweepOptions {
  double scale = 1.0;
  double seconds = 150.0;  // of simulation time per target
  double dt = 1.0 / 60.0;  // s, the default frame step
  int armsPerWorld = 8;
  int probeEveryFrames = 30;  // 0: no sign probe
};

struct ReachOutcome {
  WorkspaceTarget target;
  // Simulated seconds until the arm came to rest within the reach tolerance of the
  // target (every joint still, so it stays there); negative when it never did.
  double restedAfter = -1.0;
  // Limited joints (J_SHOULDER ...) standing at 0 or at their range at the end.
  std::vector<int> jointsAtLimit;
  double missAtEnd = 0.0;  // m, end effector to target
  // Per rate output (IkController::OUT_ROOT ...): probed frames in which it was non-zero
  // and its sense could be told, and of those the frames in which it turned its joint the
  // way that grows the miss angle.
  int signsChecked[IkController::OUT_COUNT] = {};
  int signsWrong[IkController::OUT_COUNT] = {};
  std::string firstWrongSign;  // what the first wrong one was, for the failure message
};

std::vector<ReachOutcome> SweepWorkspace(const std::vector<WorkspaceTarget>& targets,
                                         const SweepOptions& options);

// "root", "shoulder", ... for J_ROOT ...
const char* JointName(int joint);

// "az 45 el -10 at 8 m"
std::string Describe(const WorkspaceTarget& t);

}  // namespace armtest
