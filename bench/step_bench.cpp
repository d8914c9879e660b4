// One full frame of the stand-in (World::Step: input, dynamics, attachments, post-steps)
// on the bundled demo scene, with the arm on-line and all six joints turning. The
// world's per-phase profile is reported as counters: microseconds per frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "module/VEXA.h"
#include "module/exports.h"
#include "sim/module_registry.h"
#include "sim/world.h"

namespace {

constexpr double kDt = 1.0 / 60.0;  // s

// The demo scene (station, arm, cargo), with this binary's copy of the module registered
// as VEXA, so that the benchmark may drive the arm's joints directly.
struct DemoWorld {
  DemoWorld() : world(sim::WorldDef{VEXA_DEFAULT_DATA_ROOT, VEXA_DEFAULT_MODULE_DIR}) {
    world.Modules().RegisterBuiltin(
        "VEXA", {InitModule, ExitModule, ovcInit, ovcExit, secInit, ModuleDate, GetModuleVersion});
    world.LoadScenario(std::filesystem::path(VEXA_DEFAULT_DATA_ROOT) / "scenarios" / "demo.scn");
    arm = static_cast<VEXA*>(oapiGetVesselInterface(oapiGetVesselByName("VEXA1")));
    world.Step(kDt);  // the first frame restores the grapple point and opens the dialog
    // Shoulder mode: the joints follow their direction commands at full rate, without
    // the target-point controller scaling them.
    arm->SetControlMode(CTRL_SHOULDER);
  }
  sim::World world;
  VEXA* arm = nullptr;
};

// Keeps every joint turning: each turns back well before a stop.
void KeepEveryJointTurning(VEXA& arm) {
  for (int j = 0; j < J_COUNT; ++j) {
    RotaryJoint& joint = arm.Joint(j);
    const double fraction = joint.GetFraction();
    if (joint.GetDirection() == RotaryJoint::HOLD || fraction > 0.8) joint.Decrease();
    if (fraction < 0.2) joint.Increase();
  }
}

void BM_WorldStepArmOnlineEveryJointMoving(benchmark::State& state) {
  DemoWorld demo;
  demo.world.EnableProfile(true);
  sim::StepProfile total;  // s, summed over the iterations
  int movingFrames = 0;
  for (auto _ : state) {
    KeepEveryJointTurning(*demo.arm);
    demo.world.Step(kDt);
    const sim::StepProfile& p = demo.world.Profile();
    total.input += p.input;
    total.dynamics += p.dynamics;
    total.attachments += p.attachments;
    total.postSteps += p.postSteps;
    int moving = 0;
    for (int j = 0; j < J_COUNT; ++j) moving += demo.arm->Joint(j).GetSpeed() != 0.0;
    movingFrames += moving == J_COUNT;
  }
  if (demo.arm->GetMainStatus() != MAIN_ONLINE) state.SkipWithError("the arm is not on-line");
  const auto perFrameMicroseconds = [](double seconds) {
    return benchmark::Counter(seconds * 1e6, benchmark::Counter::kAvgIterations);
  };
  state.counters["input_us"] = perFrameMicroseconds(total.input);
  state.counters["dynamics_us"] = perFrameMicroseconds(total.dynamics);
  state.counters["attachments_us"] = perFrameMicroseconds(total.attachments);
  state.counters["post_steps_us"] = perFrameMicroseconds(total.postSteps);
  // Share of frames in which all six joints were turning (the first frames accelerate
  // from rest, and a joint passes through zero speed when it turns back).
  state.counters["all_moving"] =
      benchmark::Counter(movingFrames, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldStepArmOnlineEveryJointMoving);

}  // namespace
