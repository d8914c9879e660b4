// Scenes of many generic vessels (class Cargo, each on its own circular orbit of the Earth):
//
// - BM_SceneFrame/N: one World::Step. In the same run, the same bodies are integrated by a
//   plain loop (an array of positions and velocities, the same gravity, velocity Verlet),
//   and the counters give its time per frame (plain_us), the ratio of the two (x_plain), the
//   difference (over_plain_us: at N = 10 nearly all of it is the fixed cost of a frame) and
//   the heap allocations per frame (allocs).
// - BM_ProgramFrame/N: the whole program as `vexa-sim run SCENE --duration D --quiet` runs
//   it (the runner's observing included), timed over two lengths of run: the difference is
//   the frames (frame_us against the plain loop's plain_us, x_plain; per_vessel_x_plain
//   compares what each vessel adds to a frame of one vessel), the rest is starting and
//   ending the run (start_end_us_per_vessel: reading the scenario, making the vessels, the
//   checks before the first frame, and tearing the world down).
// - BM_SceneLoad/N and BM_SceneTearDown/N: loading the scene file into a fresh world, and
//   destroying that world; the fitted complexity shows whether they stay linear. The load
//   reports the heap held per vessel (bytes_per_vessel), the time per vessel and the page
//   faults per vessel (faults_per_vessel: memory the kernel hands out afresh).
// - BM_ClosestSearch/N: the arm's closest-object search (PayloadHandler::FindClosestObject)
//   among N cargo vessels, three of them a few metres from the end effector.
// - BM_DemoRun/trace: the bundled demo as vexa-sim runs it, quiet, with and without a trace;
//   counter sim_s_per_wall_s.
// - BM_DemoFrames/trace: the bundled demo with vexa-sim's default options (timeline printed,
//   the head-up display drawn every frame, the control dialog open), and with a trace as
//   well (`vexa-sim run --trace FILE`), its frames alone: the whole demo less a run of
//   0.02 s, whose start and end are the same (sim_s_per_wall_s, frame_us).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/data_paths.h"
#include "app/run/run_options.h"
#include "app/run/runner.h"
#include "bench/allocation_count.h"
#include "bench/bench_world.h"
#include "payload/payload_handler.h"
#include "sim/engine/world.h"
#include "sim/world/body_table.h"
#include "sim/world/vessel.h"

namespace {

using bench::kDt;

constexpr double kOrbitRadius = 6778000.0;  // m, as the demo's station

// A folder of its own under the system's temporary folder, removed with its contents.
class BenchTemp {
 public:
  BenchTemp()
      : path_(std::filesystem::temp_directory_path() /
              ("vexa_scene_bench_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~BenchTemp() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The Earth's G M from the data root's body table, m^3/s^2.
double EarthGm() {
  const sim::BodyTable bodies =
      sim::BodyTable::Read(std::filesystem::path(VEXA_DEFAULT_DATA_ROOT) / "config" / "bodies.cfg");
  return bodies.Find("Earth")->gm;
}

struct PlainBody {
  VECTOR3 pos, vel;  // global frame, m and m/s
};

// n cargo vessels spread over a sphere of orbits of one radius, each moving on a circle
// (a Fibonacci lattice of positions, velocities normal to them).
std::vector<PlainBody> SceneBodies(int n) {
  std::vector<PlainBody> bodies;
  const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
  const double vCircular = std::sqrt(EarthGm() / kOrbitRadius);
  for (int i = 0; i < n; ++i) {
    const double y = 1.0 - 2.0 * (i + 0.5) / n;
    const double r = std::sqrt(1.0 - y * y), a = golden * i;
    const VECTOR3 dir{r * std::cos(a), y, r * std::sin(a)};
    VECTOR3 along = crossp(dir, VECTOR3{0, 1, 0});
    if (length(along) < 1e-6) along = crossp(dir, VECTOR3{1, 0, 0});
    bodies.push_back({dir * kOrbitRadius, unit(along) * vCircular});
  }
  return bodies;
}

std::string SceneText(int n) {
  std::ostringstream s;
  s.precision(17);
  s << "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51983.5\nEND_ENVIRONMENT\nBEGIN_SHIPS\n";
  int i = 0;
  for (const PlainBody& b : SceneBodies(n)) {
    s << "C" << i++ << ":Cargo\n  STATUS Orbiting Earth\n  RPOS " << b.pos.x << ' ' << b.pos.y
      << ' ' << b.pos.z << "\n  RVEL " << b.vel.x << ' ' << b.vel.y << ' ' << b.vel.z << "\nEND\n";
  }
  s << "END_SHIPS\n";
  return s.str();
}

std::filesystem::path WriteScene(const BenchTemp& temp, int n) {
  const std::filesystem::path file = temp.Path() / ("scene_" + std::to_string(n) + ".scn");
  std::ofstream(file) << SceneText(n);
  return file;
}

sim::WorldDef SceneWorldDef() {
  return sim::WorldDef{VEXA_DEFAULT_DATA_ROOT, VEXA_DEFAULT_MODULE_DIR};
}

// Minor page faults of this process so far: pages the kernel handed out at first touch.
long PageFaults() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The reference: the same free bodies in the same gravity, by velocity Verlet, as a plain
// loop over an array.

inline VECTOR3 PlainGravity(const VECTOR3& p, double gm) {
  const double r2 = p.x * p.x + p.y * p.y + p.z * p.z;
  const double k = -gm / (r2 * std::sqrt(r2));
  return {p.x * k, p.y * k, p.z * k};
}

void PlainFrame(std::vector<PlainBody>& bodies, double gm, double dt) {
  for (PlainBody& b : bodies) {
    VECTOR3 vel = b.vel + PlainGravity(b.pos, gm) * (dt / 2);
    const VECTOR3 pos = b.pos + vel * dt;
    vel += PlainGravity(pos, gm) * (dt / 2);
    b.pos = pos;
    b.vel = vel;
  }
}

// Seconds of wall time per frame of the plain loop over these bodies, for `frames` frames.
double PlainSecondsPerFrame(std::vector<PlainBody> bodies, double gm, int64_t frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int64_t f = 0; f < frames; ++f) {
    PlainFrame(bodies, gm, kDt);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(bodies.data());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() / static_cast<double>(frames);
}

void BM_SceneFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchTemp temp;
  sim::World world(SceneWorldDef());
  world.LoadScenario(WriteScene(temp, n));
  const double gm = world.FindBody("Earth")->gm;
  std::vector<PlainBody> bodies;
  for (size_t i = 0; i < world.VesselCount(); ++i) {
    const sim::Vessel& v = *world.VesselAt(i);
    bodies.push_back({v.GlobalPos(), v.GlobalVel()});
  }
  world.Step(kDt);  // the first frame may settle what loading left to do

  const long allocationsBefore = bench::AllocationCount();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) world.Step(kDt);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double allocations = static_cast<double>(bench::AllocationCount() - allocationsBefore);

  const double frames = static_cast<double>(state.iterations());
  const double frame = took.count() / frames;
  const double plain = PlainSecondsPerFrame(bodies, gm, state.iterations());
  state.counters["frame_us"] = frame * 1e6;
  state.counters["plain_us"] = plain * 1e6;
  state.counters["x_plain"] = frame / plain;
  state.counters["over_plain_us"] = (frame - plain) * 1e6;
  state.counters["allocs"] = allocations / frames;
  state.SetComplexityN(n);
}
BENCHMARK(BM_SceneFrame)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// Wall seconds of `vexa-sim run SCENE --duration (frames * dt) --quiet`, the best of a few.
double ProgramSeconds(const std::filesystem::path& scene, long frames, int tries) {
  app::DataPaths paths;
  paths.dataRoot = VEXA_DEFAULT_DATA_ROOT;
  paths.moduleDir = VEXA_DEFAULT_MODULE_DIR;
  app::RunOptions options;
  options.scenario = scene;
  options.quiet = true;
  options.duration = static_cast<double>(frames) * kDt;
  double best = 0;
  for (int t = 0; t < tries; ++t) {
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    const int code = app::RunSimulation(options, paths, out, err);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (code != app::kExitDone) throw std::runtime_error("the run failed: " + err.str());
    if (t == 0 || took < best) best = took;
  }
  return best;
}

void BM_ProgramFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchTemp temp;
  const std::filesystem::path scene = WriteScene(temp, n), one = WriteScene(temp, 1);
  // About 2e7 vessel-frames a run, so that the frames outweigh the start at every size; a
  // small scene's frame is a fraction of a microsecond, so it takes many frames (at 10
  // vessels half a million, 0.15 s) for the machine's noise to average out.
  constexpr long kMostFrames = 500'000;
  const long frames = std::clamp(20'000'000L / n, 200L, kMostFrames);
  const int tries = n >= 100000 ? 2 : 3;
  double frame = 0, startEnd = 0, frameOfOne = 0;
  for (auto _ : state) {
    const double shortRun = ProgramSeconds(scene, 1, tries);
    const double longRun = ProgramSeconds(scene, 1 + frames, tries);
    frame = (longRun - shortRun) / static_cast<double>(frames);
    startEnd = shortRun - frame;
    frameOfOne = (ProgramSeconds(one, 1 + kMostFrames, tries) - ProgramSeconds(one, 1, tries)) /
                 static_cast<double>(kMostFrames);
  }
  const double plain = PlainSecondsPerFrame(SceneBodies(n), EarthGm(), std::max(frames, 2000L));
  const double plainOfOne = PlainSecondsPerFrame(SceneBodies(1), EarthGm(), 200'000);
  state.counters["frame_us"] = frame * 1e6;
  state.counters["plain_us"] = plain * 1e6;
  state.counters["x_plain"] = frame / plain;
  if (n > 1) {
    state.counters["per_vessel_x_plain"] = (frame - frameOfOne) / (plain - plainOfOne);
  }
  state.counters["start_end_us_per_vessel"] = startEnd * 1e6 / n;
}
BENCHMARK(BM_ProgramFrame)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_SceneLoad(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchTemp temp;
  const std::filesystem::path file = WriteScene(temp, n);
  double heldPerVessel = 0, loading = 0;
  long faults = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    const long faultsBefore = PageFaults();
    const auto start = std::chrono::steady_clock::now();
    auto world = std::make_unique<sim::World>(SceneWorldDef());
    world->LoadScenario(file);
    loading += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    faults += PageFaults() - faultsBefore;
    state.PauseTiming();
    heldPerVessel = static_cast<double>(HeapInUse() - before) / n;
    world.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_vessel"] = heldPerVessel;
  state.counters["us_per_vessel"] = loading * 1e6 / static_cast<double>(state.iterations()) / n;
  // Where the heap a load takes comes fresh from the kernel (the allocator gave a big scene's
  // back when the last world went), every page of it is a fault on first touch.
  state.counters["faults_per_vessel"] =
      static_cast<double>(faults) / static_cast<double>(state.iterations()) / n;
  state.SetComplexityN(n);
}
BENCHMARK(BM_SceneLoad)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_SceneTearDown(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchTemp temp;
  const std::filesystem::path file = WriteScene(temp, n);
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<sim::World>(SceneWorldDef());
    world->LoadScenario(file);
    state.ResumeTiming();
    world.reset();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_SceneTearDown)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ClosestSearch(benchmark::State& state) {
  auto crowd = bench::CargoCrowd(static_cast<int>(state.range(0)));
  PayloadHandler& payload = crowd->Arm("Arm").Payload();
  for (auto _ : state) {
    payload.FindClosestObject(true);
    benchmark::DoNotOptimize(payload.ClosestDistance());
  }
  if (!payload.ClosestObject()) state.SkipWithError("no closest object");
  state.counters["vessels"] = static_cast<double>(crowd->World().VesselCount());
}
BENCHMARK(BM_ClosestSearch)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The bundled demo (scenario and script) as `vexa-sim run --quiet [--trace FILE]` runs it,
// in a temporary working folder (the script saves there). Argument: 1 with a trace.
void BM_DemoRun(benchmark::State& state) {
  BenchTemp temp;
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(temp.Path());
  app::DataPaths paths;
  paths.dataRoot = VEXA_DEFAULT_DATA_ROOT;
  paths.moduleDir = VEXA_DEFAULT_MODULE_DIR;
  app::RunOptions options;
  options.quiet = true;
  if (state.range(0) != 0) options.trace = temp.Path() / "demo.jsonl";
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    const int code = app::RunSimulation(options, paths, out, err);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (code != app::kExitDone) {
      state.SkipWithError(("the demo failed: " + err.str()).c_str());
      break;
    }
    // The summary line: "N frames, S s simulated in W s, ...".
    double seconds = 0;
    if (std::sscanf(out.str().c_str(), "%*d frames, %lf s simulated", &seconds) != 1) {
      state.SkipWithError(("no summary line: " + out.str()).c_str());
      break;
    }
    simulated += seconds;
  }
  std::filesystem::current_path(cwd);
  state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(BM_DemoRun)->ArgName("trace")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One run of the bundled demo as `vexa-sim run` runs it; the simulated seconds and frames
// from its summary line ("N frames, S s simulated in W s, ..."), and the wall time.
struct DemoResult {
  bool ok = false;
  std::string error;
  long frames = 0;
  double simulated = 0, wall = 0;  // s
};

DemoResult RunDemo(const app::RunOptions& options, const app::DataPaths& paths) {
  DemoResult r;
  std::ostringstream out, err;
  const auto start = std::chrono::steady_clock::now();
  const int code = app::RunSimulation(options, paths, out, err);
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (code != app::kExitDone) {
    r.error = "the demo failed: " + err.str();
    return r;
  }
  const std::string text = out.str();
  const size_t summary = text.rfind(" frames, ", text.size());
  const size_t lineStart = summary == std::string::npos ? 0 : text.rfind('\n', summary) + 1;
  if (std::sscanf(text.c_str() + lineStart, "%ld frames, %lf s simulated", &r.frames,
                  &r.simulated) != 2) {
    r.error = "no summary line: " + text;
    return r;
  }
  r.ok = true;
  return r;
}

void BM_DemoFrames(benchmark::State& state) {
  BenchTemp temp;
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(temp.Path());
  app::DataPaths paths;
  paths.dataRoot = VEXA_DEFAULT_DATA_ROOT;
  paths.moduleDir = VEXA_DEFAULT_MODULE_DIR;
  app::RunOptions whole, start;
  start.duration = 0.02;
  if (state.range(0) != 0) {
    whole.trace = temp.Path() / "demo.jsonl";
    start.trace = temp.Path() / "start.jsonl";
  }
  double simulated = 0, wall = 0;
  long frames = 0;
  for (auto _ : state) {
    const DemoResult a = RunDemo(whole, paths);
    const DemoResult b = RunDemo(start, paths);
    if (!a.ok || !b.ok) {
      state.SkipWithError((a.ok ? b.error : a.error).c_str());
      break;
    }
    simulated += a.simulated - b.simulated;
    wall += a.wall - b.wall;
    frames += a.frames - b.frames;
  }
  std::filesystem::current_path(cwd);
  state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
  state.counters["frame_us"] = frames > 0 ? wall / static_cast<double>(frames) * 1e6 : 0;
}
BENCHMARK(BM_DemoFrames)->ArgName("trace")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
