/*
 * Turns live vessels of the simulated world into trace records. An arm's state comes from a
 * function its module exports, looked up on each call by ReadArmState and once per module by
 * ArmReader. The masses of its core and payload come from the world, found by the names in that
 * state, so AddMasses or MassReader::Add has to run after the state is read. FillTrace then copies
 * a vessel and the optional arm state into a record that may be left from an earlier frame, which
 * is why it trims lists and clears absent parts.
 */
#include "app/trace/world_view.h"

#include <strings.h>

#include "host/arm_record.h"
#include "host/vessel.h"
#include "sim/engine/module_registry.h"
#include "sim/engine/world.h"
#include "sim/visual/animation.h"
#include "sim/visual/vessel_visual.h"
#include "sim/world/attachment.h"
#include "sim/world/vessel.h"

namespace app {
namespace {

std::array<double, 3> Array(const VECTOR3& v) { return {v.x, v.y, v.z}; }

}  // namespace

bool IsArm(const sim::Vessel& v) {
  // The class name is compared without regard to case, so "vexa" counts too. The readers below go
  // on to use v.Module() on the strength of this test, so the module check has to stay part of it.
  return v.IsModuleVessel() && v.Callbacks() && strcasecmp(v.ClassName().c_str(), "VEXA") == 0;
}

bool ReadArmState(const sim::Vessel& v, ArmState& into) {
  if (!IsArm(v)) return false;
  // POSIX makes an exported function's address from dlsym callable as such.
  const auto read = reinterpret_cast<VexaReadArmStateFn>(v.Module()->Symbol(kReadArmStateExport));
  // Zeroed first, so that whatever the module does not write reads as zero; the size passed along
  // tells it how much room there is.
  VexaArmRecord record{};
  if (!read || !read(v.Interface(), &record, sizeof record)) return false;
  FillArmState(into, record);
  return true;
}

bool ArmReader::Read(const sim::Vessel& v, ArmState& into) {
  if (!IsArm(v)) return false;
  // A null read_ is kept as well, so a module without the export is asked for it only once in a
  // row. On a change of module the record is zeroed, or fields the new module does not write would
  // show the old module's values. Zeroing also wipes the skip mask, which lives in the record, so
  // it is put back from skipped_.
  if (v.Module() != module_) {
    module_ = v.Module();
    read_ = reinterpret_cast<VexaReadArmStateFn>(module_->Symbol(kReadArmStateExport));
    record_ = VexaArmRecord{};
    record_.skipped = skipped_;
  }
  if (!read_ || !read_(v.Interface(), &record_, sizeof record_)) return false;
  FillArmState(into, record_);
  return true;
}

std::optional<ArmState> ReadArmState(const sim::Vessel& v) {
  ArmState state;
  if (!ReadArmState(v, state)) return std::nullopt;
  return state;
}

// The vessel a stored name names: the whole name, else its first word, as the arm itself
// looks it up.
const sim::Vessel* FindNamed(const sim::World& world, const std::string& name) {
  if (name.empty()) return nullptr;
  if (const sim::Vessel* v = world.FindByName(name)) return v;
  // "Station core" is tried whole, then as "Station"; a name without a blank gets no second try.
  const size_t blank = name.find(' ');
  return blank == std::string::npos ? nullptr : world.FindByName(name.substr(0, blank));
}

void AddMasses(const sim::World& world, ArmState& state) {
  // A mass is written only when its vessel is found; otherwise the field keeps what the state
  // already held.
  if (const sim::Vessel* core = FindNamed(world, state.coreName)) state.coreMass = core->Mass();
  if (const sim::Vessel* payload = FindNamed(world, state.payload.payloadName)) {
    state.payload.payloadMass = payload->Mass();
  }
}

const sim::Vessel* MassReader::Find(const sim::World& world, Named& named,
                                    const std::string& name) {
  // A failed search is remembered too, as a null vessel, so a name nobody bears is not searched
  // for every frame. A new Named has an empty name and no vessel, which is just what FindNamed
  // gives for an empty name.
  if (name != named.name) {
    named.name = name;
    named.vessel = FindNamed(world, name);
  }
  return named.vessel;
}

void MassReader::Add(const sim::World& world, ArmState& state) {
  // The stored pointers may belong to deleted vessels once the world's count has moved, so both
  // are found anew before Find can hand one out. This uses the names of the last call; Find
  // searches again if the state now holds another.
  if (&world != world_ || world.NamesChanged() != names_) {
    world_ = &world;
    names_ = world.NamesChanged();
    core_.vessel = FindNamed(world, core_.name);
    payload_.vessel = FindNamed(world, payload_.name);
  }
  if (const sim::Vessel* core = Find(world, core_, state.coreName)) state.coreMass = core->Mass();
  if (const sim::Vessel* payload = Find(world, payload_, state.payload.payloadName)) {
    state.payload.payloadMass = payload->Mass();
  }
}

void FillTrace(TraceVessel& t, sim::Vessel& v, const ArmState* arm) {
  t.name = v.Name();
  t.className = v.ClassName();
  t.pos = Array(v.GlobalPos());
  const MATRIX3 r = v.Rotation();
  t.rot = {r.m11, r.m12, r.m13, r.m21, r.m22, r.m23, r.m31, r.m32, r.m33};
  t.vel = Array(v.GlobalVel());
  t.avel = Array(v.AngularVel());
  t.mass = v.Mass();
  t.emptyMass = v.Shape().emptyMass;
  // Every list is refilled in place: its elements and their strings keep their storage.
  size_t materials = 0;
  // Meshes without a view are skipped, so an entry's place is not its mesh number: with meshes 0
  // and 2 present, entries 0 and 1 carry mesh 0 and 2. The resize after the loop drops entries
  // left over from an earlier frame.
  for (UINT m = 0; m < v.Visual().MeshCount(); ++m) {
    const sim::MeshModel* mesh = v.Visual().View(m);  // read: no copy of its own
    if (!mesh) continue;
    if (materials == t.materials.size()) t.materials.emplace_back();
    TraceMeshMaterials& entry = t.materials[materials++];
    entry.mesh = static_cast<int>(m);
    entry.emissive.clear();
    for (const sim::MeshMaterial& material : mesh->materials) {
      const COLOUR4& e = material.colours.emissive;
      entry.emissive.push_back({e.r, e.g, e.b, e.a});
    }
  }
  t.materials.resize(materials);
  if (const sim::Vessel* parent = v.Parent()) {
    t.parent = parent->Name();
  } else {
    t.parent.clear();
  }
  const sim::Animator& animator = v.Visual().Animations();
  t.animations.resize(animator.AnimationCount());
  for (size_t i = 0; i < t.animations.size(); ++i) {
    // An animation without a state counts as 0, which keeps each index equal to the animation's
    // number.
    t.animations[i] = animator.State(static_cast<UINT>(i)).value_or(0.0);
  }
  size_t points = 0;
  // Points to the parent come first, then the others, in one list; toParent tells them apart.
  for (bool toParent : {true, false}) {
    for (const auto& a : v.Points(toParent)) {
      if (points == t.points.size()) t.points.emplace_back();
      TracePoint& p = t.points[points++];
      p.id = a->id;
      p.toParent = toParent;
      p.pos = Array(a->pos);
      p.dir = Array(a->dir);
      p.rot = Array(a->rot);
      if (a->peer && a->peer->owner) {
        p.attached = a->peer->owner->Name();
      } else {
        p.attached.clear();
      }
    }
  }
  t.points.resize(points);
  t.beacons.clear();
  for (const BEACONLIGHTSPEC* b : v.Beacons()) {
    if (!b) continue;
    TraceBeacon beacon;
    if (b->pos) beacon.pos = Array(*b->pos);
    if (b->col) beacon.col = Array(*b->col);
    beacon.active = b->active;
    t.beacons.push_back(beacon);
  }
  const sim::CameraRecord& c = v.Camera();
  t.camera = TraceCamera{Array(c.offset), Array(c.direction), c.tilt};
  if (arm) {
    t.arm = *arm;
  } else {
    t.arm.reset();
  }
  t.thrusters.resize(v.ThrusterCount());
  for (size_t i = 0; i < t.thrusters.size(); ++i) t.thrusters[i] = v.ThrusterLevel(i);
  if (!t.scene) t.scene.emplace();
  // A slot of the frame may hold another vessel than the frame before (one before it was
  // deleted): that vessel's definitions are not this one's, whatever their number.
  const void* source = v.Handle();
  // Has to be compared before sceneSource is overwritten below.
  const bool sameVessel = t.sceneSource == source;
  if (!sameVessel) {
    t.scene->initialStates.clear();
    t.scene->components.clear();
  }
  t.sceneSource = source;
  // FillScene stands on the left of && so that it runs for a new vessel too; the other way round,
  // a changed slot would skip it and keep an empty scene.
  t.sceneDefinitionsKept = FillScene(*t.scene, v) && sameVessel;
}

TraceVessel TraceOf(sim::Vessel& v, std::optional<ArmState> arm) {
  TraceVessel t;
  FillTrace(t, v, arm ? &*arm : nullptr);
  return t;
}

const sim::Vessel* VesselOfContext(sim::World& world, const void* context) {
  if (!context) return nullptr;
  for (size_t i = 0; i < world.VesselCount(); ++i) {
    const sim::Vessel* v = world.VesselAt(i);
    // The context is only compared as an address, never dereferenced, so any pointer may be passed
    // in.
    if (v && static_cast<const void*>(v->Interface()) == context) return v;
  }
  return nullptr;
}

}  // namespace app
