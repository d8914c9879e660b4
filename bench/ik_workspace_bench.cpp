// How much of the workspace target-point control covers: the test's workspace sweep on a
// denser grid, at the default step, at several scales. Counters:
//   tried, reached         targets, and those the arm came to rest on
//   stopped_<joint>        not reached, with that joint at its limit
//   unexplained            neither reached nor stopped by a limit (0 when all is well)
//   slowest_s              simulated seconds until the slowest reached target was reached
//   wrong_signs            probed frames in which an output turned its joint the way that
//                          grows its miss angle (0 when all is well)
// and, for the coarse step the test uses, how far its outcomes stray from the default step's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_world.h"
#include "module/VEXA.h"
#include "tests/support/workspace_sweep.h"

namespace {

using armtest::ReachOutcome;

constexpr double kScales[] = {0.1, 1.0, 3.0, 100.0, 1000.0};

std::vector<armtest::WorkspaceTarget> DenseGrid() {
  std::vector<double> azimuths, elevations;
  for (double a = 0.0; a < 360.0; a += 30.0) azimuths.push_back(a);
  for (double e = -80.0; e <= 85.0; e += 15.0) elevations.push_back(e);  // -80 .. 85
  return armtest::TargetGrid(azimuths, elevations, {2.0, 4.0, 6.0, 8.0, 10.0, 11.0, 12.0, 12.4});
}

std::vector<ReachOutcome> Sweep(double scale, double dt) {
  armtest::SweepOptions options;
  options.scale = scale;
  options.dt = dt;
  options.armsPerWorld = 48;
  options.probeEveryFrames = static_cast<int>(std::lround(0.5 / dt));
  return armtest::SweepWorkspace(DenseGrid(), options);
}

// Argument: index into kScales.
void BM_WorkspaceSweep(benchmark::State& state) {
  const double scale = kScales[state.range(0)];
  std::vector<ReachOutcome> outcomes;
  for (auto _ : state) outcomes = Sweep(scale, bench::kDt);

  double reached = 0, unexplained = 0, slowest = 0, wrongSigns = 0;
  double stopped[J_COUNT] = {};
  for (const ReachOutcome& o : outcomes) {
    for (int w : o.signsWrong) wrongSigns += w;
    if (o.restedAfter >= 0.0) {
      ++reached;
      slowest = std::max(slowest, o.restedAfter);
    } else if (o.jointsAtLimit.empty()) {
      ++unexplained;
    } else {
      for (int j : o.jointsAtLimit) ++stopped[j];
    }
  }
  state.counters["scale"] = scale;
  state.counters["tried"] = static_cast<double>(outcomes.size());
  state.counters["reached"] = reached;
  for (int j = 0; j < J_COUNT; ++j) {
    if (stopped[j] == 0) continue;
    std::string name = std::string("stopped_") + armtest::JointName(j);
    std::replace(name.begin(), name.end(), ' ', '_');
    state.counters[name] = stopped[j];
  }
  state.counters["unexplained"] = unexplained;
  state.counters["slowest_s"] = slowest;
  state.counters["wrong_signs"] = wrongSigns;
}
BENCHMARK(BM_WorkspaceSweep)->DenseRange(0, 4)->Unit(benchmark::kSecond)->Iterations(1);

// The same grid at 1/60 s and 1/30 s: targets whose outcome differs (reached at one step
// only, or stopped by other joints), and the largest difference in the time to reach.
void BM_WorkspaceSweepCoarseStep(benchmark::State& state) {
  const double scale = kScales[state.range(0)];
  std::vector<ReachOutcome> fine, coarse;
  for (auto _ : state) {
    fine = Sweep(scale, bench::kDt);
    coarse = Sweep(scale, 2.0 * bench::kDt);
  }
  double differing = 0, largest = 0;
  for (size_t i = 0; i < fine.size(); ++i) {
    const bool reachedFine = fine[i].restedAfter >= 0.0,
               reachedCoarse = coarse[i].restedAfter >= 0.0;
    if (reachedFine != reachedCoarse) {
      ++differing;
    } else if (reachedFine) {
      largest = std::max(largest, std::fabs(fine[i].restedAfter - coarse[i].restedAfter));
    } else if (fine[i].jointsAtLimit != coarse[i].jointsAtLimit) {
      ++differing;
    }
  }
  state.counters["scale"] = scale;
  state.counters["tried"] = static_cast<double>(fine.size());
  state.counters["outcomes_differing"] = differing;
  state.counters["largest_time_difference_s"] = largest;
}
BENCHMARK(BM_WorkspaceSweepCoarseStep)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
