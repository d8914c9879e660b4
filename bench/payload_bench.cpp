// What the payload handler costs a frame: the surface estimate's vertex scan over 300,000
// vertices against a plain streaming read of the same bytes; the search of one vessel of
// 300,000 vertices, without faces and with 600,000 long triangles (where the plane's foot
// lies outside and the triangles are measured); a hull of long sparse triangles; the whole
// closest-object search with 1,000 vessels in the scene, its vertex scan alone and the
// stand-in's own lookups that it makes; and one frame of the demo scene with a payload held
// and without.
//
// Every benchmark of the handler's per-frame work reports `allocs` per iteration: the
// search keeps three vertices and three vessels and allocates nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "bench/allocation_count.h"
#include "bench/bench_world.h"
#include "payload/closest_search.h"
#include "payload/payload_handler.h"
#include "sim/visual/mesh_model.h"
#include "sim/visual/vessel_visual.h"
#include "sim/world/vessel.h"

namespace {

using bench::kDt;

constexpr size_t kManyVertices = 300000;

std::vector<NTVERTEX> RandomVertices(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
  std::vector<NTVERTEX> v(n);
  for (NTVERTEX& x : v) x = {coordinate(rng), coordinate(rng), coordinate(rng), 0, 1, 0, 0, 0};
  return v;
}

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

// ---- the vertex scan against a plain read ----------------------------------------------

void BM_StreamingReadOf300kVertices(benchmark::State& state) {
  const std::vector<NTVERTEX> vertices = RandomVertices(kManyVertices, 1);
  for (auto _ : state) {
    double sum = 0;
    for (const NTVERTEX& v : vertices) sum += v.x + v.y + v.z;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kManyVertices * sizeof(NTVERTEX));
}
BENCHMARK(BM_StreamingReadOf300kVertices);

void BM_SurfaceEstimateOver300kVertices(benchmark::State& state) {
  const std::vector<NTVERTEX> vertices = RandomVertices(kManyVertices, 1);
  const VECTOR3 e{0.5, 12.0, -0.25};  // outside the cloud, as an end effector is
  closest_search::VertexTriple triple;
  AllocationCounter allocations;
  for (auto _ : state) {
    triple.Clear(100.0);
    triple.OfferAll(vertices.data(), vertices.size(), e);
    benchmark::DoNotOptimize(closest_search::EstimateSurface(triple, e, 0.5));
  }
  allocations.Report(state);
  state.SetBytesProcessed(state.iterations() * kManyVertices * sizeof(NTVERTEX));
}
BENCHMARK(BM_SurfaceEstimateOver300kVertices);

// The same scan as the search makes it, through the host, on a vessel whose mesh has
// 300,000 vertices (six groups of 50,000): the handler alone, bound to a plain vessel.
class BigMeshScene {
 public:
  // faces: two triangles per vertex, each of three vertices of its group drawn at random
  // (long triangles across the cloud, the worst case for the bound that prunes them).
  explicit BigMeshScene(bool faces = false)
      : root_(std::filesystem::temp_directory_path() /
              ("vexa_bench_big_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(root_ / "config" / "vessels");
    std::filesystem::create_directories(root_ / "meshes");
    std::ofstream(root_ / "config" / "vessels" / "Plain.cfg") << "ClassName = Plain\n";
    std::ofstream(root_ / "config" / "vessels" / "Big.cfg") << "ClassName = Big\nMeshName = Big\n";
    const std::vector<NTVERTEX> vertices = RandomVertices(kManyVertices, 1);
    std::ofstream mesh(root_ / "meshes" / "Big.msh");
    constexpr size_t kGroups = 6, kPerGroup = kManyVertices / kGroups;
    mesh << "MSHX1\nGROUPS " << kGroups << "\n";
    std::mt19937 rng(2);
    std::uniform_int_distribution<size_t> corner(0, kPerGroup - 1);
    for (size_t g = 0; g < kGroups; ++g) {
      mesh << "GEOM " << kPerGroup << " " << (faces ? 2 * kPerGroup : 0) << "\n";
      for (size_t i = g * kPerGroup; i < (g + 1) * kPerGroup; ++i) {
        mesh << vertices[i].x << " " << vertices[i].y << " " << vertices[i].z << " 0 1 0\n";
      }
      for (size_t t = 0; faces && t < 2 * kPerGroup; ++t) {
        mesh << corner(rng) << " " << corner(rng) << " " << corner(rng) << "\n";
      }
    }
    mesh << "MATERIALS 0\nTEXTURES 0\n";
    mesh.close();
    std::ofstream(root_ / "scene.scn")
        << "BEGIN_SHIPS\nCore:Plain\n  RPOS -500 0 0\nEND\nOwn:Plain\n  RPOS 0 12 0\nEND\n"
           "BIG:Big\n  RPOS 0 0 0\nEND\nEND_SHIPS\n";
    sim::WorldDef def;
    def.dataRoot = root_;
    def.moduleDir = root_;
    def.gravity = false;
    world_ = std::make_unique<sim::World>(def);
    world_->LoadScenario(root_ / "scene.scn");
    handler_.AttachVessel(world_->FindByName("Own")->Handle());
    handler_.BindArm(EndEffectorView(armPoint_));
    handler_.BindCoreShip(world_->FindByName("Core")->Handle());
    handler_.SetScale(1.0);
  }
  ~BigMeshScene() {
    world_.reset();
    std::filesystem::remove_all(root_);
  }
  PayloadHandler& Handler() { return handler_; }

 private:
  std::filesystem::path root_;
  std::unique_ptr<sim::World> world_;
  VECTOR3 armPoint_[3] = {{0.5, 0, -0.25}, {0.5, 1, -0.25}, {0.5, 0, 0.75}};
  PayloadHandler handler_;
};

void BM_SearchOfOneVesselWith300kVertices(benchmark::State& state) {
  BigMeshScene scene;
  PayloadHandler& payload = scene.Handler();
  payload.FindClosestObject(true);  // the stand-in brings the mesh's vertices up to date once
  AllocationCounter allocations;
  for (auto _ : state) {
    payload.FindClosestObject(true);
    benchmark::DoNotOptimize(payload.ClosestDistance());
  }
  allocations.Report(state);
  if (!payload.ClosestObject()) state.SkipWithError("no closest object");
  state.SetBytesProcessed(state.iterations() * kManyVertices * sizeof(NTVERTEX));
}
BENCHMARK(BM_SearchOfOneVesselWith300kVertices);

// The same with faces: the plane through the three nearest vertices has its foot outside
// the cloud here, so the search goes on to the triangles.
void BM_SearchOfOneVesselWith300kVerticesAnd600kTriangles(benchmark::State& state) {
  BigMeshScene scene(true);
  PayloadHandler& payload = scene.Handler();
  payload.FindClosestObject(true);
  AllocationCounter allocations;
  for (auto _ : state) {
    payload.FindClosestObject(true);
    benchmark::DoNotOptimize(payload.ClosestDistance());
  }
  allocations.Report(state);
  if (!payload.ClosestObject()) state.SkipWithError("no closest object");
  state.counters["distance_m"] = payload.ClosestDistance();
  state.SetBytesProcessed(state.iterations() * kManyVertices * sizeof(NTVERTEX));
}
BENCHMARK(BM_SearchOfOneVesselWith300kVerticesAnd600kTriangles);

// ---- the search among 1000 vessels -----------------------------------------------------

constexpr int kCrowd = 1000;

void BM_SearchAmong1000Vessels(benchmark::State& state) {
  auto crowd = bench::CargoCrowd(kCrowd);
  PayloadHandler& payload = crowd->Arm("Arm").Payload();
  AllocationCounter allocations;
  for (auto _ : state) {
    payload.FindClosestObject(true);
    benchmark::DoNotOptimize(payload.ClosestDistance());
  }
  allocations.Report(state);
  if (!payload.ClosestObject()) state.SkipWithError("no closest object");
  state.counters["vessels"] = static_cast<double>(crowd->World().VesselCount());
}
BENCHMARK(BM_SearchAmong1000Vessels);

// The same search's vertex scan alone: the three vessels nearest by origin, every vertex.
void BM_SearchAmong1000Vessels_VertexScanOnly(benchmark::State& state) {
  auto crowd = bench::CargoCrowd(kCrowd);
  VEXA& arm = crowd->Arm("Arm");
  VECTOR3 e;
  arm.Local2Global(arm.EndEffector(), e);
  std::vector<std::pair<double, sim::Vessel*>> byOrigin;
  for (size_t i = 0; i < crowd->World().VesselCount(); ++i) {
    sim::Vessel* v = crowd->World().VesselAt(i);
    if (v->ClassName() == "Cargo") byOrigin.push_back({length(v->GlobalPos() - e), v});
  }
  std::partial_sort(byOrigin.begin(), byOrigin.begin() + 3, byOrigin.end());
  struct Scan {
    const std::vector<sim::MeshGroup>* groups;
    VECTOR3 e;  // the end effector in the vessel's frame
  };
  std::vector<Scan> scans;
  for (int k = 0; k < 3; ++k) {
    sim::Vessel& v = *byOrigin[k].second;
    scans.push_back({&v.Visual().CurrentMesh(0)->groups, tmul(v.Rotation(), e - v.GlobalPos())});
  }
  closest_search::VertexTriple triple;
  for (auto _ : state) {
    for (const Scan& s : scans) {
      triple.Clear(100.0);
      for (const sim::MeshGroup& g : *s.groups) {
        triple.OfferAll(g.vertices.data(), g.vertices.size(), s.e);
      }
      benchmark::DoNotOptimize(closest_search::EstimateSurface(triple, s.e, 0.5));
    }
  }
}
BENCHMARK(BM_SearchAmong1000Vessels_VertexScanOnly);

// The host calls the search makes, without the search: the stand-in's own lookups.
void BM_SearchAmong1000Vessels_HostLookupsOnly(benchmark::State& state) {
  auto crowd = bench::CargoCrowd(kCrowd);
  VEXA& arm = crowd->Arm("Arm");
  const OBJHANDLE near[3] = {oapiGetVesselByName("C0"), oapiGetVesselByName("C1"),
                             oapiGetVesselByName("C2")};
  for (auto _ : state) {
    VECTOR3 e, at;
    arm.Local2Global(arm.EndEffector(), e);
    const int n = static_cast<int>(oapiGetVesselCount());
    for (int i = 0; i < n; ++i) oapiGetGlobalPos(oapiGetVesselByIndex(i), &at);
    for (OBJHANDLE h : near) {
      const VESSEL* v = oapiGetVesselInterface(h);
      v->Global2Local(e, at);
      VISHANDLE* visual = oapiObjectVisualPtr(h);
      MESHHANDLE mesh = v->GetMesh(*visual, 0);
      benchmark::DoNotOptimize(v->GetMesh(*visual, 1));
      const DWORD groups = oapiMeshGroupCount(mesh);
      for (DWORD g = 0; g < groups; ++g) benchmark::DoNotOptimize(oapiMeshGroup(mesh, g));
      benchmark::DoNotOptimize(v->GetClassNameA());
    }
    benchmark::DoNotOptimize(at);
  }
}
BENCHMARK(BM_SearchAmong1000Vessels_HostLookupsOnly);

// ---- a frame of the demo, holding the cargo or not ------------------------------------

std::unique_ptr<bench::ArmWorld> DemoOnline(bool holding) {
  auto demo = std::make_unique<bench::ArmWorld>(std::filesystem::path(VEXA_DEFAULT_DATA_ROOT) /
                                                "scenarios" / "demo.scn");
  demo->World().Step(kDt);
  VEXA& arm = demo->Arm("VEXA1");
  arm.SetControlMode(CTRL_SHOULDER);
  arm.SetOnline();
  // The cargo 0.2 m above the end effector: the closest object, or grappled.
  VECTOR3 ee;
  arm.Local2Global(arm.EndEffector(), ee);
  sim::Vessel& cargo = demo->Vessel("CARGO1");
  const sim::Vessel& station = demo->Vessel("STATION");
  cargo.SetGlobalPos(ee + VECTOR3{0, 1.21, 0});
  cargo.SetGlobalVel(station.GlobalVel());
  demo->World().Step(kDt);
  if (holding) arm.GrappleOrRelease();
  demo->World().Step(kDt);
  return demo;
}

void DemoFrame(benchmark::State& state, bool holding) {
  auto demo = DemoOnline(holding);
  VEXA& arm = demo->Arm("VEXA1");
  sim::World& world = demo->World();
  for (auto _ : state) {
    bench::KeepEveryJointTurning(arm);
    world.Step(kDt);
  }
  if (arm.Payload().HasPayload() != holding) state.SkipWithError("the payload is not as asked");
}

void BM_DemoFrameHoldingThePayload(benchmark::State& state) { DemoFrame(state, true); }
void BM_DemoFrameWithoutPayload(benchmark::State& state) { DemoFrame(state, false); }
BENCHMARK(BM_DemoFrameHoldingThePayload);
BENCHMARK(BM_DemoFrameWithoutPayload);

}  // namespace
