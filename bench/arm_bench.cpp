// Cost of the arm's per-frame work: one post-step with every joint moving, and one
// target-point controller step followed by the joint steps it commands.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/host.h"
#include "module/VEXA.h"
#include "sim/world.h"

namespace {

constexpr double kDt = 1.0 / 60.0;  // s

constexpr char kScenario[] = R"(BEGIN_ENVIRONMENT
  System Sol
  Date MJD 51983.5
END_ENVIRONMENT
BEGIN_FOCUS
  Ship Arm
END_FOCUS
BEGIN_SHIPS
Station:Station
  STATUS Orbiting Earth
  RPOS 0 0 0
  RVEL 0 0 0
END
Arm:VEXA
  MAIN_STATUS 2
  JOYSTICK_STATUS 1
  CORE_NAME Station
  ROOT_ROT 2 30 0
  SHOULDER_ROT 2 60 0
  ELBOW_ROT 2 150 0
END
END_SHIPS
)";

// A world with one arm on a station, loaded from the scenario above.
struct ArmWorld {
  ArmWorld() : world(sim::WorldDef{VEXA_DEFAULT_DATA_ROOT, VEXA_DEFAULT_MODULE_DIR}) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "vexa_arm_bench.scn";
    std::ofstream(file) << kScenario;
    world.LoadScenario(file);
    std::filesystem::remove(file);
    arm = static_cast<VEXA*>(oapiGetVesselInterface(oapiGetVesselByName("Arm")));
  }
  sim::World world;
  VEXA* arm = nullptr;
};

// Keeps every joint turning: each reverses before it would reach a stop.
void DriveEveryJoint(VEXA& arm) {
  for (int j = 0; j < J_COUNT; ++j) {
    RotaryJoint& joint = arm.Joint(j);
    const double fraction = joint.GetFraction();
    if (joint.GetDirection() == RotaryJoint::HOLD || fraction > 0.8) joint.Decrease();
    if (fraction < 0.2) joint.Increase();
  }
}

void BM_PostStepAllJointsMoving(benchmark::State& state) {
  ArmWorld w;
  for (auto _ : state) {
    DriveEveryJoint(*w.arm);
    w.world.Step(kDt);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostStepAllJointsMoving);

// The controller's step and the five joint steps it feeds, without the rest of the frame.
void BM_IkStepAndJointSteps(benchmark::State& state) {
  ArmWorld w;
  VEXA& arm = *w.arm;
  IkController& ik = arm.Ik();
  const VECTOR3 goal = arm.EndEffector() + _V(1.0, -0.5, 0.8);
  ik.SetTarget(goal);
  const int outputJoint[IkController::OUT_COUNT] = {J_ROOT, J_SHOULDER, J_ELBOW, J_WRIST_V,
                                                    J_WRIST_H};
  for (auto _ : state) {
    const double* rates = ik.Step(kDt);
    for (int i = 0; i < IkController::OUT_COUNT; ++i)
      arm.Joint(outputJoint[i]).SetCommand(rates[i]);
    for (int j = 0; j < J_COUNT; ++j) arm.Joint(j).Step(kDt, 0.0);
    benchmark::DoNotOptimize(rates);
    if (ik.CheckReached()) ik.SetTarget(goal + _V(0.0, 0.0, -1.6) * (state.iterations() % 2));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IkStepAndJointSteps);

}  // namespace

BENCHMARK_MAIN();
