// Target-point control over the whole reachable workspace, closed loop through the module
// in the stand-in: from the stowed pose, 150 s for each target of a grid (azimuths all
// round, elevations from below what the shoulder allows to near vertical, reaches from 2 m
// to 12.4 m). Every target is reached unless a joint ends at its limit; those are listed
// below with that joint. On the way a probe checks that each of the five rate outputs turns
// its joint the way that shrinks the miss angle seen from its pivot.
//
// The step is 1/30 s, twice the default, to keep the sanitizer build quick: over a denser
// grid (1152 targets a scale, bench/ik_workspace_bench.cpp) it reaches and stops the same
// targets as the default step, by the same joints, within 0.9 s of the same times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "module/VEXA.h"
#include "tests/support/workspace_sweep.h"

namespace {

using armtest::ReachOutcome;
using armtest::WorkspaceTarget;

const std::vector<double> kAzimuthsDeg = {0.0, 72.0, 144.0, 216.0, 288.0};
const std::vector<double> kElevationsDeg = {-80.0, -50.0, -20.0, 15.0, 50.0, 85.0};
const std::vector<double> kDistances = {2.0, 7.0, 12.4};  // m at scale 1

// Targets the arm cannot reach, with the joint that stops it, at every azimuth: below
// these the upper arm would have to point under the horizontal.
struct LimitStop {
  double elevationDeg, distance;
  int joint;
};
const LimitStop kLimitStops[] = {
    {-80.0, 7.0, J_SHOULDER},
    {-80.0, 12.4, J_SHOULDER},
    {-50.0, 12.4, J_SHOULDER},
};

int ListedLimitStop(const WorkspaceTarget& t) {
  for (const LimitStop& s : kLimitStops) {
    if (s.elevationDeg == t.elevationDeg && s.distance == t.distance) return s.joint;
  }
  return -1;
}

std::string JointList(const std::vector<int>& joints) {
  std::string text;
  for (int j : joints) text += (text.empty() ? "" : ", ") + std::string(armtest::JointName(j));
  return text.empty() ? "none" : text;
}

// What went otherwise than the lists say, one line a target; empty when all is as listed.
std::string Unexpected(const ReachOutcome& o) {
  const int listed = ListedLimitStop(o.target);
  const bool reached = o.restedAfter >= 0.0;
  std::string what;
  if (listed < 0 && !reached) {
    what = "not reached, " + std::to_string(o.missAtEnd) +
           " m off, joints at a limit: " + JointList(o.jointsAtLimit);
  } else if (listed >= 0 && reached) {
    what = std::string("reached, though listed as stopped by the ") + armtest::JointName(listed);
  } else if (listed >= 0 && o.jointsAtLimit != std::vector<int>{listed}) {
    what = std::string("listed as stopped by the ") + armtest::JointName(listed) +
           ", but joints at a limit: " + JointList(o.jointsAtLimit);
  }
  if (!o.firstWrongSign.empty()) what += (what.empty() ? "" : "; ") + o.firstWrongSign;
  return what.empty() ? what : armtest::Describe(o.target) + ": " + what + "\n";
}

class IkWorkspace : public testing::TestWithParam<double> {};

TEST_P(IkWorkspace, EveryTargetIsReachedUnlessAJointStopsAtItsLimit) {
  armtest::SweepOptions options;
  options.scale = GetParam();
  options.dt = 1.0 / 30.0;
  options.armsPerWorld = 30;
  const std::vector<ReachOutcome> outcomes = armtest::SweepWorkspace(
      armtest::TargetGrid(kAzimuthsDeg, kElevationsDeg, kDistances), options);

  std::string unexpected;
  int checked[IkController::OUT_COUNT] = {};
  int reached = 0, stopped = 0;
  double slowest = 0.0;
  for (const ReachOutcome& o : outcomes) {
    unexpected += Unexpected(o);
    for (int i = 0; i < IkController::OUT_COUNT; ++i) checked[i] += o.signsChecked[i];
    if (o.restedAfter >= 0.0) {
      ++reached;
      slowest = std::max(slowest, o.restedAfter);
    } else {
      ++stopped;
    }
  }
  EXPECT_TRUE(unexpected.empty()) << unexpected;
  for (int i = 0; i < IkController::OUT_COUNT; ++i) {
    EXPECT_GT(checked[i], 0) << "the probe never saw output " << i << " at work";
  }
  std::printf(
      "scale %g: %zu targets, %d reached (slowest after %.1f s), %d stopped by a joint limit\n",
      options.scale, outcomes.size(), reached, slowest, stopped);
}

INSTANTIATE_TEST_SUITE_P(Scales, IkWorkspace, testing::Values(1.0, 3.0),
                         [](const testing::TestParamInfo<double>& info) {
                           return "Scale" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
