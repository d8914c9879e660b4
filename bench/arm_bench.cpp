// Cost of the arm's per-frame work: one post-step with every joint moving, and one
// target-point controller step followed by the joint steps it commands; and of watching
// it: one read of the arm through its read-only export, as vexa-sim reads it every frame.
#include <benchmark/benchmark.h>

#include "app/trace/world_view.h"
#include "bench/bench_world.h"

namespace {

using bench::kDt;

std::unique_ptr<bench::ArmWorld> MovedArm() {
  auto w = bench::ArmWorld::FromText(bench::OneArmScenario(
      "  MAIN_STATUS 2\n  JOYSTICK_STATUS 1\n  ROOT_ROT 2 30 0\n  SHOULDER_ROT 2 60 0\n"
      "  ELBOW_ROT 2 150 0\n"));
  w->World().Step(kDt);  // the first frame restores the grapple point and opens the dialog
  return w;
}

// The arm's clbkPostStep alone, as the simulator calls it every frame.
void BM_PostStepAllJointsMoving(benchmark::State& state) {
  auto w = MovedArm();
  VEXA& arm = w->Arm("Arm");
  double simt = w->World().SimTime();
  for (auto _ : state) {
    bench::KeepEveryJointTurning(arm);
    simt += kDt;
    arm.clbkPostStep(simt, kDt, 0.0);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostStepAllJointsMoving);

// The controller's step and the five joint steps it feeds, without the rest of the frame.
void BM_IkStepAndJointSteps(benchmark::State& state) {
  auto w = MovedArm();
  VEXA& arm = w->Arm("Arm");
  IkController& ik = arm.Ik();
  const VECTOR3 goal = arm.EndEffector() + _V(1.0, -0.5, 0.8);
  ik.SetTarget(goal);
  const int outputJoint[IkController::OUT_COUNT] = {J_ROOT, J_SHOULDER, J_ELBOW, J_WRIST_V,
                                                    J_WRIST_H};
  for (auto _ : state) {
    ik.Step(kDt, arm.MakeIkView());
    const double* rates = ik.GetOutputs();
    for (int i = 0; i < IkController::OUT_COUNT; ++i)
      arm.Joint(outputJoint[i]).SetCommand(rates[i]);
    for (int j = 0; j < J_COUNT; ++j) arm.Joint(j).Step(kDt, 0.0);
    benchmark::DoNotOptimize(rates);
    if (ik.CheckReached(arm.EndEffector()))
      ik.SetTarget(goal + _V(0.0, 0.0, -1.6) * (state.iterations() % 2));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IkStepAndJointSteps);

// The timeline's and the trace's read of one arm: the export, found by name, and the record
// turned into the observer's state.
void BM_ReadArmThroughExport(benchmark::State& state) {
  auto w = MovedArm();
  const sim::Vessel& arm = w->Vessel("Arm");
  for (auto _ : state) {
    std::optional<app::ArmState> s = app::ReadArmState(arm);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadArmThroughExport);

}  // namespace

BENCHMARK_MAIN();
