// Cost of the arm's head-up display: one clbkDrawHUD onto the stand-in's sketchpad that
// keeps the display list (what every frame of a run pays), the same painted with cairo as
// well (what a picture's frame pays), and the PNG encoding of a picture.
#include <benchmark/benchmark.h>

#include "bench/bench_world.h"
#include "sim/draw/hud_canvas.h"
#include "sim/draw/hud_sketchpad.h"
#include "sim/hud/hud_display.h"

namespace {

using bench::kDt;

// On-line in target-point control with the root camera, the target ahead in sight: every
// block of the display is drawn, the markers too.
std::unique_ptr<bench::ArmWorld> ArmWithMarkers() {
  auto w = bench::ArmWorld::FromText(bench::OneArmScenario(
      "  MAIN_STATUS 2\n  JOYSTICK_STATUS 0\n  SHOULDER_ROT 2 60 0\n  ELBOW_ROT 2 150 0\n"));
  w->World().Step(kDt);
  w->Arm("Arm").Ik().SetTarget({0.3, 0.2, 6.0});
  w->World().Step(kDt);
  return w;
}

void DrawHud(benchmark::State& state, bool withCairo) {
  auto w = ArmWithMarkers();
  VEXA& arm = w->Arm("Arm");
  sim::HudDisplay& hud = w->World().Hud();
  HUDPAINTSPEC spec = hud.Settings().spec;
  sim::HudCanvas canvas(spec.W, spec.H, hud.Settings().background);
  size_t commands = 0;
  for (auto _ : state) {
    sim::HudSketchpad skp(hud.Tools(), spec.W, spec.H, hud.Settings().colour,
                          withCairo ? &canvas : nullptr);
    arm.clbkDrawHUD(HUD_ORBIT, &spec, &skp);
    commands = skp.Commands().size();
    benchmark::DoNotOptimize(commands);
  }
  state.counters["commands"] = static_cast<double>(commands);
  state.SetItemsProcessed(state.iterations());
}

void BM_DrawHudDisplayList(benchmark::State& state) { DrawHud(state, false); }
BENCHMARK(BM_DrawHudDisplayList);

void BM_DrawHudWithCairo(benchmark::State& state) { DrawHud(state, true); }
BENCHMARK(BM_DrawHudWithCairo);

void BM_EncodeHudPng(benchmark::State& state) {
  auto w = ArmWithMarkers();
  sim::HudDisplay& hud = w->World().Hud();
  hud.RequestPicture();
  w->World().Step(kDt);
  const std::unique_ptr<sim::HudCanvas> picture = hud.TakePicture();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = picture->EncodePng().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeHudPng);

}  // namespace
