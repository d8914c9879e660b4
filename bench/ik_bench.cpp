// How long a user waits for target-point control: from the stowed pose, the simulated
// time until the end effector is on a far target (counter "sim_s", seconds of simulation
// time), and the wall time the stand-in needs to simulate it (the benchmark's own time).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/host.h"
#include "module/VEXA.h"
#include "sim/world.h"

namespace {

constexpr double kDt = 1.0 / 60.0;  // s
constexpr double kGiveUp = 300.0;   // s of simulation time
constexpr double kPi = 3.14159265358979323846;

std::string Scenario(double scale) {
  return "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51983.5\nEND_ENVIRONMENT\n"
         "BEGIN_FOCUS\n  Ship Arm\nEND_FOCUS\nBEGIN_SHIPS\n"
         "Station:Station\n  STATUS Orbiting Earth\n  RPOS 0 0 0\n  RVEL 0 0 0\nEND\n"
         "Arm:VEXA\n  STATUS Orbiting Earth\n  RPOS 0 0 0\n  RVEL 0 0 0\n"
         "  JOYSTICK_STATUS 0\n  CORE_NAME Station\n  SCALE_FACTOR " +
         std::to_string(scale) + "\nEND\nEND_SHIPS\n";
}

// A stowed arm on a station, one frame in, on-line in target-point control.
std::unique_ptr<sim::World> StowedArm(double scale) {
  auto world =
      std::make_unique<sim::World>(sim::WorldDef{VEXA_DEFAULT_DATA_ROOT, VEXA_DEFAULT_MODULE_DIR});
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vexa_ik_bench.scn";
  std::ofstream(file) << Scenario(scale);
  world->LoadScenario(file);
  std::filesystem::remove(file);
  world->Step(kDt);
  return world;
}

VEXA& ArmOf() { return *static_cast<VEXA*>(oapiGetVesselInterface(oapiGetVesselByName("Arm"))); }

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
    std::unique_ptr<sim::World> world = StowedArm(scale);
    VEXA& arm = ArmOf();
    arm.SetOnline();
    arm.Ik().SetTarget(target);
    state.ResumeTiming();
    simulated = 0.0;
    while (!arm.Ik().CheckReached() && simulated < kGiveUp) {
      world->Step(kDt);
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
