// Cost of the arm's head-up display, each figure beside the way it was done before,
// measured in the same run:
// - a frame's HUD as the world draws it (HudDisplay::DrawFrame: one clbkDrawHUD onto the
//   display list, the list handed on from the last frame) against the arm's draw onto a
//   recorder that keeps the list as it was kept before: a new list every frame, two heap
//   strings per command (text and face), and the dial outlines worked out afresh (one sine
//   and cosine per rim point). Allocations per frame are counted for both;
// - the same frame painted with cairo as well (what a picture's frame pays);
// - the PNG encoding of a 1280 x 720 picture, with the run coder and with cairo's encoder.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "bench/allocation_count.h"
#include "bench/bench_world.h"
#include "hud/hud_cache.h"
#include "hud/hud_layout.h"
#include "sim/base/diagnostics.h"
#include "sim/draw/hud_canvas.h"
#include "sim/draw/hud_sketchpad.h"
#include "sim/hud/hud_display.h"

namespace {

using bench::kDt;

// Allocations per iteration, as a counter.
class AllocationCounter {
 public:
  AllocationCounter() : start_(bench::AllocationCount()) {}
  void Report(benchmark::State& state) const {
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - start_), benchmark::Counter::kAvgIterations);
  }

 private:
  long start_;
};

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

// ---- the display list as it was kept before --------------------------------------------

struct HeapCommand {
  int kind = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string text;
  DWORD colour = 0;
  int penStyle = 1, penWidth = 1;
  bool filled = false;
  DWORD fill = 0;
  int fontHeight = 16;
  std::string face = "Sans";
  int style = 0;
  int alignH = 0, alignV = 0;
};

// Records every call as the stand-in's sketchpad did: the tools looked up in the world's
// HudTools, and each command with its own text and face strings, into a new list.
class HeapRecorder : public oapi::Sketchpad {
 public:
  HeapRecorder(sim::HudTools& tools, DWORD colour) : tools_(tools), colour_(colour) {
    list_.reserve(512);
  }
  oapi::Font* SetFont(oapi::Font* f) override { return std::exchange(font_, f); }
  oapi::Pen* SetPen(oapi::Pen* p) override { return std::exchange(pen_, p); }
  oapi::Brush* SetBrush(oapi::Brush* b) override { return std::exchange(brush_, b); }
  void SetTextAlign(TAlign_horizontal h, TAlign_vertical v) override { alignH_ = h, alignV_ = v; }
  DWORD SetTextColor(DWORD c) override { return std::exchange(text_, c); }
  bool Text(int x, int y, const char* s, int len) override {
    HeapCommand c = WithTools(0);
    c.text.assign(s, static_cast<size_t>(len));
    c.x0 = x, c.y0 = y, c.colour = text_;
    if (const sim::HudFont* f = tools_.FindFont(font_)) {
      c.fontHeight = f->height;
      c.face = f->face;
      c.style = f->style;
    }
    list_.push_back(std::move(c));
    return true;
  }
  void MoveTo(int x, int y) override { penX_ = x, penY_ = y; }
  void LineTo(int x, int y) override { Line(penX_, penY_, x, y); }
  void Line(int x0, int y0, int x1, int y1) override {
    HeapCommand c = WithTools(1);
    c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
    list_.push_back(std::move(c));
    penX_ = x1, penY_ = y1;
  }
  void Ellipse(int x0, int y0, int x1, int y1) override {
    HeapCommand c = WithTools(3);
    c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
    list_.push_back(std::move(c));
  }
  size_t Size() const { return list_.size(); }

 private:
  HeapCommand WithTools(int kind) const {
    HeapCommand c;
    c.kind = kind;
    c.colour = colour_;
    if (const sim::HudPen* p = tools_.FindPen(pen_)) c.colour = p->colour;
    if (const sim::HudBrush* b = tools_.FindBrush(brush_)) c.filled = true, c.fill = b->colour;
    c.alignH = alignH_, c.alignV = alignV_;
    return c;
  }

  sim::HudTools& tools_;
  DWORD colour_, text_ = colour_;
  oapi::Font* font_ = nullptr;
  oapi::Pen* pen_ = nullptr;
  oapi::Brush* brush_ = nullptr;
  int alignH_ = 0, alignV_ = 0;
  int penX_ = 0, penY_ = 0;
  std::vector<HeapCommand> list_;
};

void BM_HudFrameAsBefore(benchmark::State& state) {
  auto w = ArmWithMarkers();
  VEXA& arm = w->Arm("Arm");
  sim::HudDisplay& hud = w->World().Hud();
  HUDPAINTSPEC spec = hud.Settings().spec;
  HudLayout layout;
  MakeHudLayout(spec, layout);
  HudDials dials;
  size_t commands = 0;
  AllocationCounter allocations;
  for (auto _ : state) {
    MakeHudDials(layout, dials);  // the outlines' sines and cosines, as every frame paid them
    HeapRecorder skp(hud.Tools(), hud.Settings().colour);
    arm.clbkDrawHUD(HUD_ORBIT, &spec, &skp);
    commands = skp.Size();
    benchmark::DoNotOptimize(dials.rim.data());
  }
  allocations.Report(state);
  state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_HudFrameAsBefore);

// ---- as the world draws it now ----------------------------------------------------------

void BM_HudFrame(benchmark::State& state) {
  auto w = ArmWithMarkers();
  sim::World& world = w->World();
  sim::HudDisplay& hud = world.Hud();
  sim::Vessel* focus = world.Focus();
  sim::Diagnostics warnings;
  hud.DrawFrame(focus, true, warnings);  // the first frames make the room
  AllocationCounter allocations;
  for (auto _ : state) {
    hud.DrawFrame(focus, true, warnings);
    benchmark::DoNotOptimize(hud.LastFrame().commands.size());
  }
  allocations.Report(state);
  state.counters["commands"] = static_cast<double>(hud.LastFrame().commands.size());
}
BENCHMARK(BM_HudFrame);

void BM_HudFrameWithCairo(benchmark::State& state) {
  auto w = ArmWithMarkers();
  VEXA& arm = w->Arm("Arm");
  sim::HudDisplay& hud = w->World().Hud();
  HUDPAINTSPEC spec = hud.Settings().spec;
  sim::HudCanvas canvas(spec.W, spec.H, hud.Settings().background);
  sim::DisplayList list;
  for (auto _ : state) {
    sim::HudSketchpad skp(hud.Tools(), spec.W, spec.H, hud.Settings().colour, &canvas,
                          std::move(list));
    arm.clbkDrawHUD(HUD_ORBIT, &spec, &skp);
    list = skp.TakeCommands();
  }
  state.counters["commands"] = static_cast<double>(list.size());
}
BENCHMARK(BM_HudFrameWithCairo);

// ---- a picture's PNG ---------------------------------------------------------------------

void EncodePng(benchmark::State& state, bool withCairo) {
  auto w = ArmWithMarkers();
  sim::HudDisplay& hud = w->World().Hud();
  hud.RequestPicture();
  w->World().Step(kDt);
  const std::unique_ptr<sim::HudCanvas> picture = hud.TakePicture();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = (withCairo ? picture->EncodePngWithCairo() : picture->EncodePng()).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_EncodeHudPngWithCairo(benchmark::State& state) { EncodePng(state, true); }
BENCHMARK(BM_EncodeHudPngWithCairo);

void BM_EncodeHudPng(benchmark::State& state) { EncodePng(state, false); }
BENCHMARK(BM_EncodeHudPng);

}  // namespace
