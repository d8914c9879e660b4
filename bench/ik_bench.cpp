// How long a user waits for target-point control: from the stowed pose, the simulated
// time until the end effector is on a far target (counter "sim_s", seconds of simulation
// time), and the wall time the stand-in needs to simulate it (the benchmark's own time).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "bench/bench_world.h"

namespace {

using bench::kDt;
constexpr double kGiveUp = 300.0;  // s of simulation time
constexpr double kPi = std::numbers::pi;

// A stowed arm on a station, one frame in, in target-point control.
std::unique_ptr<bench::ArmWorld> StowedArm(double scale) {
  auto w = bench::ArmWorld::FromText(
      bench::OneArmScenario("  JOYSTICK_STATUS 0\n  SCALE_FACTOR " + std::to_string(scale) + "\n"));
  w->World().Step(kDt);
  return w;
}

// Targets far from the stowed end effector (0.274 m ahead of the base), at scale 1:
// azimuth from +z towards +x and elevation in degrees, distance in m.
struct FarTarget {
  double azimuthDeg, elevationDeg, distance;
};
constexpr FarTarget kTargets[] = {
    {0.0, 0.0, 12.0},     // straight ahead at nearly full stretch: every joint but the roll
    {200.0, 20.0, 11.0},  // behind and up: the root turns 160 deg the short way
};

// Arguments: target index, scale factor.
void BM_ReachFarTargetFromStowed(benchmark::State& state) {
  const FarTarget& t = kTargets[state.range(0)];
  const double scale = static_cast<double>(state.range(1));
  const double a = t.azimuthDeg * kPi / 180.0, e = t.elevationDeg * kPi / 180.0;
  const VECTOR3 target =
      _V(std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)) * (t.distance * scale);
  double simulated = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<bench::ArmWorld> world = StowedArm(scale);
    VEXA& arm = world->Arm("Arm");
    arm.SetOnline();
    arm.Ik().SetTarget(target);
    state.ResumeTiming();
    simulated = 0.0;
    while (!arm.Ik().CheckReached(arm.EndEffector()) && simulated < kGiveUp) {
      world->World().Step(kDt);
      simulated += kDt;
    }
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["sim_s"] = simulated < kGiveUp ? simulated : NAN;
}
BENCHMARK(BM_ReachFarTargetFromStowed)
    ->ArgsProduct({{0, 1}, {1, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
