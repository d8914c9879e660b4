// The animation engine on the arm as the module builds it: the arm mesh (112 groups) and
// its hierarchy of scale, target, joint and camera components with their tracked points.
#include <benchmark/benchmark.h>

#include "bench/bench_world.h"
#include "sim/visual/vessel_visual.h"
#include "sim/world/vessel.h"

namespace {

// A stowed arm on a station; the benchmarks move its root joint's animation.
class ArmRig {
 public:
  ArmRig() : world_(bench::ArmWorld::FromText(bench::OneArmScenario(""))) {}
  VESSEL* Interface() { return &world_->Arm("Arm"); }
  sim::VesselVisual& Visual() { return world_->Vessel("Arm").Visual(); }
  UINT Root() const { return world_->Arm("Arm").Joint(J_ROOT).GetAnimationId(); }

 private:
  std::unique_ptr<bench::ArmWorld> world_;
};

// SetAnimation on a joint near the root: every tracked point below it is rewritten.
void BM_SetAnimationTrackedPoints(benchmark::State& state) {
  ArmRig rig;
  double s = 0.1;
  for (auto _ : state) {
    s = s > 0.9 ? 0.1 : s + 0.001;
    benchmark::DoNotOptimize(rig.Interface()->SetAnimation(rig.Root(), s));
  }
}
BENCHMARK(BM_SetAnimationTrackedPoints);

// SetAnimation and then every vertex of the 112 groups brought to the new pose.
void BM_SetAnimationAndMeshRefresh(benchmark::State& state) {
  ArmRig rig;
  double s = 0.1;
  for (auto _ : state) {
    s = s > 0.9 ? 0.1 : s + 0.001;
    rig.Interface()->SetAnimation(rig.Root(), s);
    rig.Visual().RefreshVertices();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SetAnimationAndMeshRefresh);

}  // namespace
