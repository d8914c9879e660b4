// One full frame of the stand-in (World::Step: input, dynamics, attachments, post-steps)
// on the bundled demo scene, with the arm on-line and all six joints turning. The
// world's per-phase profile is reported as counters: microseconds per frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_world.h"

namespace {

using bench::kDt;

// The demo scene (station, arm, cargo), one frame in, the arm in shoulder mode: the joints
// follow their direction commands at full rate, without the target-point controller.
std::unique_ptr<bench::ArmWorld> Demo() {
  auto demo = std::make_unique<bench::ArmWorld>(std::filesystem::path(VEXA_DEFAULT_DATA_ROOT) /
                                                "scenarios" / "demo.scn");
  demo->World().Step(kDt);  // the first frame restores the grapple point and opens the dialog
  demo->Arm("VEXA1").SetControlMode(CTRL_SHOULDER);
  return demo;
}

void BM_WorldStepArmOnlineEveryJointMoving(benchmark::State& state) {
  auto demo = Demo();
  sim::World& world = demo->World();
  VEXA& arm = demo->Arm("VEXA1");
  world.EnableProfile(true);
  sim::StepProfile total;  // s, summed over the iterations
  int movingFrames = 0;
  for (auto _ : state) {
    bench::KeepEveryJointTurning(arm);
    world.Step(kDt);
    const sim::StepProfile& p = world.Profile();
    total.input += p.input;
    total.dynamics += p.dynamics;
    total.attachments += p.attachments;
    total.hud += p.hud;
    total.postSteps += p.postSteps;
    int moving = 0;
    for (int j = 0; j < J_COUNT; ++j) moving += arm.Joint(j).GetSpeed() != 0.0;
    movingFrames += moving == J_COUNT;
  }
  if (arm.GetMainStatus() != MAIN_ONLINE) state.SkipWithError("the arm is not on-line");
  const auto perFrameMicroseconds = [](double seconds) {
    return benchmark::Counter(seconds * 1e6, benchmark::Counter::kAvgIterations);
  };
  state.counters["input_us"] = perFrameMicroseconds(total.input);
  state.counters["dynamics_us"] = perFrameMicroseconds(total.dynamics);
  state.counters["attachments_us"] = perFrameMicroseconds(total.attachments);
  state.counters["hud_us"] = perFrameMicroseconds(total.hud);
  state.counters["post_steps_us"] = perFrameMicroseconds(total.postSteps);
  // Share of frames in which all six joints were turning (the first frames accelerate
  // from rest, and a joint passes through zero speed when it turns back).
  state.counters["all_moving"] =
      benchmark::Counter(movingFrames, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldStepArmOnlineEveryJointMoving);

}  // namespace
