// The animation engine on a vessel carrying the arm mesh (112 groups) and a hierarchy
// like the arm's, built through the host functions: scale, root, shoulder, elbow, two
// wrist joints and the roll, with tracked points on each joint.
#include <benchmark/benchmark.h>

#include <memory>
#include <numbers>
#include <vector>

#include "host/host.h"
#include "sim/vessel.h"
#include "sim/vessel_visual.h"
#include "sim/world.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180;

std::vector<UINT> Groups(std::initializer_list<std::pair<UINT, UINT>> ranges) {
  std::vector<UINT> out;
  for (auto [first, last] : ranges)
    for (UINT g = first; g <= last; ++g) out.push_back(g);
  return out;
}

// The arm's joints on a vessel of the stand-in world, as the module builds them.
class ArmRig {
 public:
  ArmRig() {
    sim::WorldDef def;
    def.dataRoot = VEXA_DEFAULT_DATA_ROOT;
    def.moduleDir = VEXA_DEFAULT_MODULE_DIR;
    world_ = std::make_unique<sim::World>(def);
    vessel_ = &world_->CreateVessel("Arm", "Cargo");
    VESSEL* v = vessel_->Interface();
    mesh_ = v->AddMesh(oapiLoadMeshGlobal("VEXA\\VEXA"));

    scaleGroups_ = Groups({{54, 63}, {110, 110}});
    rootGroups_ = Groups({{40, 49}});
    shoulderGroups_ = Groups({{50, 52}, {64, 83}});
    elbowGroups_ = Groups({{53, 53}, {84, 108}, {111, 111}});
    hWristGroups_ = Groups({{0, 18}});
    vWristGroups_ = Groups({{19, 27}});
    rollGroups_ = Groups({{28, 39}, {109, 109}});
    points_ = {_V(0, 0.0271, 0), _V(0, 0.0271, 0.1), _V(0, 0.0135, 0.65),
               _V(0, 0, 0.145),  _V(0, 0, 0.117),    _V(0, 0.1, 0.117),
               _V(0, 0, 0.0274), _V(0, 0, -0.0726),  _V(0, -0.1, 0.0274)};

    scale_ = v->CreateAnimation(0);
    auto* scale = Add(scale_,
                      Own<MGROUP_SCALE>(mesh_, scaleGroups_.data(), Size(scaleGroups_), _V(0, 0, 0),
                                        _V(10000, 10000, 10000)),
                      nullptr);
    root_ = v->CreateAnimation(0);
    auto* root = Add(root_,
                     Own<MGROUP_ROTATE>(mesh_, rootGroups_.data(), Size(rootGroups_), _V(0, 0, 0),
                                        _V(0, -1, 0), float(-360 * kDeg)),
                     scale);
    Add(root_, Own<MGROUP_TRANSLATE>(LOCALVERTEXLIST, MAKEGROUPARRAY(&points_[1]), 1, _V(0, 0, 0)),
        root);
    shoulder_ = v->CreateAnimation(0.06731);
    auto* shoulder = Add(shoulder_,
                         Own<MGROUP_ROTATE>(mesh_, shoulderGroups_.data(), Size(shoulderGroups_),
                                            _V(0, 0.0271, 0), _V(1, 0, 0), float(-208 * kDeg)),
                         root);
    Add(shoulder_,
        Own<MGROUP_TRANSLATE>(LOCALVERTEXLIST, MAKEGROUPARRAY(&points_[2]), 1, _V(0, 0, 0)),
        shoulder);
    elbow_ = v->CreateAnimation(0);
    auto* elbow = Add(elbow_,
                      Own<MGROUP_ROTATE>(mesh_, elbowGroups_.data(), Size(elbowGroups_),
                                         _V(0, 0.0135, 0.65), _V(1, 0, 0), float(-195 * kDeg)),
                      shoulder);
    Add(elbow_, Own<MGROUP_TRANSLATE>(LOCALVERTEXLIST, MAKEGROUPARRAY(&points_[3]), 1, _V(0, 0, 0)),
        elbow);
    hWrist_ = v->CreateAnimation(0.5);
    auto* hWrist = Add(hWrist_,
                       Own<MGROUP_ROTATE>(mesh_, hWristGroups_.data(), Size(hWristGroups_),
                                          _V(0, 0, 0.145), _V(1, 0, 0), float(-208 * kDeg)),
                       elbow);
    Add(hWrist_,
        Own<MGROUP_TRANSLATE>(LOCALVERTEXLIST, MAKEGROUPARRAY(&points_[4]), 2, _V(0, 0, 0)),
        hWrist);
    vWrist_ = v->CreateAnimation(0.5);
    auto* vWrist = Add(vWrist_,
                       Own<MGROUP_ROTATE>(mesh_, vWristGroups_.data(), Size(vWristGroups_),
                                          _V(0, 0, 0.117), _V(0, -1, 0), float(-208 * kDeg)),
                       hWrist);
    roll_ = v->CreateAnimation(0);
    auto* roll = Add(roll_,
                     Own<MGROUP_ROTATE>(mesh_, rollGroups_.data(), Size(rollGroups_), _V(0, 0, 0),
                                        _V(0, 0, 1), float(-360 * kDeg)),
                     vWrist);
    Add(roll_,
        Own<MGROUP_ROTATE>(LOCALVERTEXLIST, MAKEGROUPARRAY(&points_[6]), 3, _V(0, 0, 0.0274),
                           _V(0, 0, 1), float(10 * kDeg)),
        roll);
    v->SetAnimation(scale_, 9.0 / 9999);
  }

  VESSEL* Interface() { return vessel_->Interface(); }
  sim::VesselVisual& Visual() { return vessel_->Visual(); }
  UINT Shoulder() const { return shoulder_; }
  UINT Root() const { return root_; }

 private:
  static UINT Size(const std::vector<UINT>& v) { return static_cast<UINT>(v.size()); }
  template <class T, class... Args>
  MGROUP_TRANSFORM* Own(Args&&... args) {
    transforms_.push_back(std::make_unique<T>(std::forward<Args>(args)...));
    return transforms_.back().get();
  }
  ANIMATIONCOMPONENT_HANDLE Add(UINT anim, MGROUP_TRANSFORM* t, ANIMATIONCOMPONENT_HANDLE parent) {
    return vessel_->Interface()->AddAnimationComponent(anim, 0, 1, t, parent);
  }

  std::unique_ptr<sim::World> world_;
  sim::Vessel* vessel_ = nullptr;
  UINT mesh_ = 0;
  UINT scale_ = 0, root_ = 0, shoulder_ = 0, elbow_ = 0, hWrist_ = 0, vWrist_ = 0, roll_ = 0;
  std::vector<UINT> scaleGroups_, rootGroups_, shoulderGroups_, elbowGroups_, hWristGroups_,
      vWristGroups_, rollGroups_;
  std::vector<VECTOR3> points_;
  std::vector<std::unique_ptr<MGROUP_TRANSFORM>> transforms_;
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
