// What `vexa-sim live` costs, measured on the simulation's side of the server:
//
// - BM_LiveStream: the bundled demo (scenario and script) played frame by frame as the live
//   run plays it, each frame's snapshot taken and encoded for a page that keeps up with
//   every frame. Counters: kB_per_sim_s, the whole stream per simulated second (the goal is
//   at most 50); hud_whole_kB_per_sim_s is what the head-up display's lists would weigh
//   if each changed one were sent whole (they go as the drawings that changed),
//   dialogs_kB_per_sim_s the dialogs' part as sent (whole when one opens or closes, else
//   the fields of the controls that changed) and dialogs_whole_kB_per_sim_s what they would
//   weigh if each change were sent whole.
// - BM_LiveFrame/N: one live frame with N cargo vessels around the demo's station: the
//   step, the snapshot and the message encoded for three pages. Counters: frame_ms and
//   budget (the share of a 60 Hz frame it takes; under 1 holds the pace).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "app/live/live_frame.h"
#include "app/live/live_scene_feed.h"
#include "bench/bench_world.h"
#include "sim/engine/world.h"
#include "sim/input/script.h"
#include "sim/play/script_player.h"
#include "sim/windows/window_service.h"

namespace {

constexpr double kDt = 1.0 / 60.0;
const std::filesystem::path kRoot = VEXA_DEFAULT_DATA_ROOT;

std::unique_ptr<sim::World> DemoWorld(const std::filesystem::path& scenario) {
  auto world =
      std::make_unique<sim::World>(sim::WorldDef{VEXA_DEFAULT_DATA_ROOT, VEXA_DEFAULT_MODULE_DIR});
  world->LoadScenario(scenario);
  return world;
}

void BM_LiveStream(benchmark::State& state) {
  const sim::Script script = sim::LoadScript(kRoot / "scenarios" / "demo.vxs");
  double bytes = 0, header = 0, hud = 0, dialogs = 0, dialogsWhole = 0, simulated = 0;
  for (auto _ : state) {
    auto world = DemoWorld(kRoot / "scenarios" / "demo.scn");
    app::LiveTimeline timeline;
    app::LiveSceneFeed scene(kRoot / "meshes");  // as the live run feeds its pages
    std::uint64_t dialogChanges = 0;
    std::shared_ptr<const app::LiveSnapshot> prev =
        app::TakeSnapshot(*world, nullptr, "STATION", dialogChanges, &scene);
    header += static_cast<double>(app::EncodeFrame(nullptr, *prev, timeline, 0).size());
    size_t next = 0;
    const double end = script.EndTime();
    while (world->SimTime() < end) {
      for (; next < script.events.size() && script.events[next].time <= world->SimTime() + 1e-9;
           ++next) {
        const sim::ScriptEvent& e = script.events[next];
        if (std::holds_alternative<sim::SaveEvent>(e.action) ||
            std::holds_alternative<sim::PrintEvent>(e.action) ||
            std::holds_alternative<sim::HudPictureEvent>(e.action)) {
          continue;
        }
        sim::PlayInputEvent(*world, script, e);
      }
      world->Step(kDt);
      world->Windows().TakeMessages();
      auto cur = app::TakeSnapshot(*world, prev.get(), "STATION", dialogChanges, &scene);
      bytes += static_cast<double>(app::EncodeFrame(prev.get(), *cur, timeline, 0).size());
      if (cur->hud != prev->hud) hud += static_cast<double>(cur->hud->size());
      if (cur->dialogs != prev->dialogs) {
        dialogs +=
            static_cast<double>(app::EncodeDialogs(prev->dialogs.get(), *cur->dialogs).size());
        dialogsWhole += static_cast<double>(cur->dialogs->whole.size());
      }
      prev = cur;
    }
    simulated += world->SimTime();
  }
  // The frames after the first; the first (the scene's header with its meshes) a page gets
  // once.
  state.counters["kB_per_sim_s"] = bytes / 1000 / simulated;
  state.counters["first_frame_kB"] = header / 1000 / static_cast<double>(state.iterations());
  state.counters["hud_whole_kB_per_sim_s"] = hud / 1000 / simulated;
  state.counters["dialogs_kB_per_sim_s"] = dialogs / 1000 / simulated;
  state.counters["dialogs_whole_kB_per_sim_s"] = dialogsWhole / 1000 / simulated;
}
BENCHMARK(BM_LiveStream)->Iterations(1)->Unit(benchmark::kMillisecond);

// The demo with n cargo vessels around the station.
std::unique_ptr<sim::World> CrowdWorld(int n) {
  const std::string scn = bench::DemoWithCargo(n);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vexa_live_bench_" + std::to_string(getpid()));
  {
    std::ofstream out(file);
    out << scn;
  }
  auto world = DemoWorld(file);
  std::filesystem::remove(file);
  return world;
}

void BM_LiveFrame(benchmark::State& state) {
  auto world = CrowdWorld(static_cast<int>(state.range(0)));
  app::LiveTimeline timeline;
  app::LiveSceneFeed scene(kRoot / "meshes");
  std::uint64_t dialogChanges = 0;
  std::shared_ptr<const app::LiveSnapshot> prev =
      app::TakeSnapshot(*world, nullptr, "STATION", dialogChanges, &scene);
  size_t sent = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    world->Step(kDt);
    world->Windows().TakeMessages();
    auto cur = app::TakeSnapshot(*world, prev.get(), "STATION", dialogChanges, &scene);
    for (int page = 0; page < 3; ++page) {
      sent += app::EncodeFrame(prev.get(), *cur, timeline, 0).size();
    }
    prev = cur;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  benchmark::DoNotOptimize(sent);
  const double perFrame =
      state.iterations() ? seconds / static_cast<double>(state.iterations()) : 0;
  state.counters["frame_ms"] = perFrame * 1000;
  state.counters["budget"] = perFrame / kDt;
}
BENCHMARK(BM_LiveFrame)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);

// The scene's header, made when a page's vessels change: its time on the simulation's
// thread and its size, with n cargo vessels beside the demo's.
void BM_LiveSceneHeader(benchmark::State& state) {
  auto world = CrowdWorld(static_cast<int>(state.range(0)));
  app::LiveTimeline timeline;
  std::uint64_t dialogChanges = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    app::LiveSceneFeed scene(kRoot / "meshes");
    auto s = app::TakeSnapshot(*world, nullptr, "STATION", dialogChanges, &scene);
    bytes = s->scene->size();
  }
  state.counters["header_kB"] = static_cast<double>(bytes) / 1000;
}
BENCHMARK(BM_LiveSceneHeader)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
