#include "tests/support/workspace_sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "module/VEXA.h"
#include "tests/support/arm_fixture.h"

namespace armtest {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// The probe turns a joint's animation by this much of its state either way: 0.004 deg
// for the root, 0.002 deg for a bending joint.
constexpr double kProbeState = 1e-5;
// Below this slope (rad of miss angle per rad of joint angle) a joint hardly changes its
// miss angle, as for a target straight across the arm's plane, and its sense is not told.
constexpr double kTellableSlope = 0.05;

// Each output, the joint it drives and the pivot it sees the miss from (the root sees
// the heading instead).
struct OutputJoint {
  int output, joint, pivot;
  const char* name;
};
constexpr int kRootPivot = -1;
constexpr OutputJoint kOutputs[] = {
    {IkController::OUT_ROOT, J_ROOT, kRootPivot, "root"},
    {IkController::OUT_SHOULDER, J_SHOULDER, REF_SHOULDER, "shoulder"},
    {IkController::OUT_ELBOW, J_ELBOW, REF_ELBOW, "elbow"},
    {IkController::OUT_WRIST_V, J_WRIST_V, REF_WRIST_V, "vertical wrist"},
    {IkController::OUT_WRIST_H, J_WRIST_H, REF_WRIST_H, "horizontal wrist"},
};
constexpr int kOutputCount = static_cast<int>(std::size(kOutputs));

// Accurate near 0 and pi, where an arccosine is not.
double AngleBetween(const VECTOR3& a, const VECTOR3& b) {
  return std::atan2(length(crossp(a, b)), dotp(a, b));
}

VECTOR3 Horizontal(const VECTOR3& v) { return _V(v.x, 0.0, v.z); }

// The angle that an output should shrink, in the arm's animated pose as it is now.
double MissAngle(VEXA& arm, const OutputJoint& o) {
  const VECTOR3 target = *arm.TargetPoint();
  if (o.pivot == kRootPivot) {
    return AngleBetween(Horizontal(arm.Reference(REF_ROOT_HEADING)), Horizontal(target));
  }
  const VECTOR3 pivot = arm.Reference(o.pivot);
  return AngleBetween(arm.GrappleFramePoints()[0] - pivot, target - pivot);
}

// d(miss angle) / d(joint angle), from the animation engine: the joint's animation turned
// a hair either way, then set back to the very state it had (the engine recomputes every
// tracked point from its modelled copy, so the arm is exactly as before).
double MissSlope(VEXA& arm, const OutputJoint& o) {
  const RotaryJoint& joint = arm.Joint(o.joint);
  const UINT anim = joint.GetAnimationId();
  const double state = joint.GetAnimationState();
  // A continuous joint turns on through 0 and 1, which are one pose; a limited one is
  // probed on the side it can go at a stop.
  const bool continuous = joint.GetRange() >= 360.0;
  const double up = continuous ? state + kProbeState : std::min(state + kProbeState, 1.0);
  const double down = continuous ? state - kProbeState : std::max(state - kProbeState, 0.0);
  auto wrapped = [&](double s) { return continuous ? s - std::floor(s) : s; };
  arm.SetAnimation(anim, wrapped(up));
  const double missUp = MissAngle(arm, o);
  arm.SetAnimation(anim, wrapped(down));
  const double missDown = MissAngle(arm, o);
  arm.SetAnimation(anim, state);
  return (missUp - missDown) / ((up - down) * joint.GetRange() * kDeg);
}

bool AtLimit(const RotaryJoint& joint) {
  return joint.GetRange() < 360.0 &&
         (joint.GetAngle() <= 0.0 || joint.GetAngle() >= joint.GetRange());
}

bool AllJointsAtRest(VEXA& arm) {
  for (int j = 0; j < J_COUNT; ++j) {
    if (arm.Joint(j).GetSpeed() != 0.0) return false;
  }
  return true;
}

std::string ArmName(size_t i) { return (i < 10 ? "ARM0" : "ARM") + std::to_string(i); }

// One arm of a world, with its target and the slopes probed before the coming frame.
struct SweptArm {
  VEXA* arm;
  ReachOutcome* outcome;
  VECTOR3 target;
  bool done = false;
  double slope[kOutputCount] = {};
  double angles[J_COUNT] = {};  // after the last frame
};

// Every joint at rest where the frame before left it: the next frame starts from the same
// pose with the same still target, so it computes the same outputs, and the arm stays as
// it is for good. (A joint pushed against a stop ends each frame at rest on it.)
bool StuckForGood(SweptArm& a) {
  bool stuck = true;
  for (int j = 0; j < J_COUNT; ++j) {
    const RotaryJoint& joint = a.arm->Joint(j);
    stuck = stuck && joint.GetSpeed() == 0.0 && joint.GetAngle() == a.angles[j] &&
            joint.GetStowState() != RotaryJoint::STOWING;
    a.angles[j] = joint.GetAngle();
  }
  return stuck;
}

void ProbeSlopes(SweptArm& a) {
  for (int i = 0; i < kOutputCount; ++i) a.slope[i] = MissSlope(*a.arm, kOutputs[i]);
}

// The outputs the frame just computed came from the pose the probe saw.
void CheckSigns(SweptArm& a, double simTime) {
  const double* out = a.arm->Ik().GetOutputs();
  for (int i = 0; i < kOutputCount; ++i) {
    const double output = out[kOutputs[i].output];
    if (output == 0.0 || !(std::fabs(a.slope[i]) > kTellableSlope)) continue;
    const int o = kOutputs[i].output;
    ++a.outcome->signsChecked[o];
    if ((output > 0.0) == (a.slope[i] < 0.0)) continue;
    if (a.outcome->firstWrongSign.empty()) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "%s output %+.3f grows its miss angle (%+.3f rad/rad) at %.2f s",
                    kOutputs[i].name, output, a.slope[i], simTime);
      a.outcome->firstWrongSign = text;
    }
    ++a.outcome->signsWrong[o];
  }
}

void SweepOneWorld(const std::vector<WorkspaceTarget>& targets, size_t first, size_t count,
                   const SweepOptions& options, std::vector<ReachOutcome>& outcomes) {
  std::vector<ArmSpec> specs;
  for (size_t i = 0; i < count; ++i) {
    specs.push_back({ArmName(i), "CORE_NAME Core\nJOYSTICK_STATUS 0\nSCALE_FACTOR " +
                                     std::to_string(options.scale) + "\n"});
  }
  ArmWorld world(ArmScenario(specs));
  world.Step(1, options.dt);

  std::vector<SweptArm> arms;
  for (size_t i = 0; i < count; ++i) {
    ReachOutcome& outcome = outcomes[first + i];
    outcome.target = targets[first + i];
    SweptArm a{&world.Arm(specs[i].name.c_str()), &outcome,
               TargetPosition(outcome.target, options.scale)};
    for (int j = 0; j < J_COUNT; ++j) a.angles[j] = a.arm->Joint(j).GetAngle();
    a.arm->SetOnline();
    a.done = !a.arm->Ik().SetTarget(a.target);  // refused: never reached, no joint to blame
    arms.push_back(a);
  }

  const int frames = static_cast<int>(std::lround(options.seconds / options.dt));
  for (int frame = 1; frame <= frames; ++frame) {
    const bool probe = options.probeEveryFrames > 0 && (frame - 1) % options.probeEveryFrames == 0;
    if (probe) {
      for (SweptArm& a : arms) {
        if (!a.done) ProbeSlopes(a);
      }
    }
    world.Step(1, options.dt);
    bool allDone = true;
    for (SweptArm& a : arms) {
      if (a.done) continue;
      if (probe) CheckSigns(a, frame * options.dt);
      const double miss = length(a.arm->EndEffector() - a.target);
      if (miss < a.arm->Ik().GetReachTolerance() && AllJointsAtRest(*a.arm)) {
        a.done = true;
        a.outcome->restedAfter = frame * options.dt;
      } else if (StuckForGood(a)) {
        a.done = true;  // as it would stand at the end of the run
      }
      allDone = allDone && a.done;
    }
    if (allDone) break;
  }

  for (SweptArm& a : arms) {
    a.outcome->missAtEnd = length(a.arm->EndEffector() - a.target);
    for (int j = 0; j < J_COUNT; ++j) {
      if (AtLimit(a.arm->Joint(j))) a.outcome->jointsAtLimit.push_back(j);
    }
  }
}

}  // namespace

VECTOR3 TargetPosition(const WorkspaceTarget& t, double scale) {
  const double a = t.azimuthDeg * kDeg, e = t.elevationDeg * kDeg;
  return _V(std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)) *
         (t.distance * scale);
}

std::vector<WorkspaceTarget> TargetGrid(const std::vector<double>& azimuthsDeg,
                                        const std::vector<double>& elevationsDeg,
                                        const std::vector<double>& distances) {
  std::vector<WorkspaceTarget> grid;
  for (double d : distances) {
    for (double e : elevationsDeg) {
      for (double a : azimuthsDeg) grid.push_back({a, e, d});
    }
  }
  return grid;
}

std::vector<ReachOutcome> SweepWorkspace(const std::vector<WorkspaceTarget>& targets,
                                         const SweepOptions& options) {
  std::vector<ReachOutcome> outcomes(targets.size());
  const size_t perWorld = static_cast<size_t>(std::max(options.armsPerWorld, 1));
  for (size_t first = 0; first < targets.size(); first += perWorld) {
    SweepOneWorld(targets, first, std::min(perWorld, targets.size() - first), options, outcomes);
  }
  return outcomes;
}

const char* JointName(int joint) {
  static const char* const kNames[J_COUNT] = {
      "root", "shoulder", "elbow", "horizontal wrist", "vertical wrist", "wrist roll"};
  return joint >= 0 && joint < J_COUNT ? kNames[joint] : "?";
}

std::string Describe(const WorkspaceTarget& t) {
  char text[64];
  std::snprintf(text, sizeof text, "az %g el %g at %g m", t.azimuthDeg, t.elevationDeg, t.distance);
  return text;
}

}  // namespace armtest
