#include "app/trace/world_view.h"

#include <strings.h>

#include "host/arm_record.h"
#include "host/vessel.h"
#include "sim/engine/module_registry.h"
#include "sim/engine/world.h"
#include "sim/visual/vessel_visual.h"
#include "sim/world/attachment.h"
#include "sim/world/vessel.h"

namespace app {
namespace {

std::array<double, 3> Array(const VECTOR3& v) { return {v.x, v.y, v.z}; }

}  // namespace

bool IsArm(const sim::Vessel& v) {
  return v.IsModuleVessel() && v.Callbacks() && strcasecmp(v.ClassName().c_str(), "VEXA") == 0;
}

std::optional<ArmState> ReadArmState(const sim::Vessel& v) {
  if (!IsArm(v)) return std::nullopt;
  // POSIX makes an exported function's address from dlsym callable as such.
  const auto read = reinterpret_cast<VexaReadArmStateFn>(v.Module()->Symbol(kReadArmStateExport));
  VexaArmRecord record{};
  if (!read || !read(v.Interface(), &record, sizeof record)) return std::nullopt;
  return ArmStateFromRecord(record);
}

// The vessel a stored name names: the whole name, else its first word, as the arm itself
// looks it up.
const sim::Vessel* FindNamed(const sim::World& world, const std::string& name) {
  if (name.empty()) return nullptr;
  if (const sim::Vessel* v = world.FindByName(name)) return v;
  const size_t blank = name.find(' ');
  return blank == std::string::npos ? nullptr : world.FindByName(name.substr(0, blank));
}

void AddMasses(const sim::World& world, ArmState& state) {
  if (const sim::Vessel* core = FindNamed(world, state.coreName)) state.coreMass = core->Mass();
  if (const sim::Vessel* payload = FindNamed(world, state.payload.payloadName)) {
    state.payload.payloadMass = payload->Mass();
  }
}

TraceVessel TraceOf(sim::Vessel& v, std::optional<ArmState> arm) {
  TraceVessel t;
  t.name = v.Name();
  t.className = v.ClassName();
  t.pos = Array(v.GlobalPos());
  const MATRIX3 r = v.Rotation();
  t.rot = {r.m11, r.m12, r.m13, r.m21, r.m22, r.m23, r.m31, r.m32, r.m33};
  t.vel = Array(v.GlobalVel());
  t.avel = Array(v.AngularVel());
  t.mass = v.Mass();
  t.emptyMass = v.Shape().emptyMass;
  for (UINT m = 0; m < v.Visual().MeshCount(); ++m) {
    const sim::MeshModel* mesh = v.Visual().View(m);  // read: no copy of its own
    if (!mesh) continue;
    TraceMeshMaterials entry{static_cast<int>(m), {}};
    for (const sim::MeshMaterial& material : mesh->materials) {
      const COLOUR4& e = material.colours.emissive;
      entry.emissive.push_back({e.r, e.g, e.b, e.a});
    }
    t.materials.push_back(std::move(entry));
  }
  if (const sim::Vessel* parent = v.Parent()) t.parent = parent->Name();
  t.animations = v.Visual().AnimationStates();
  for (bool toParent : {true, false}) {
    for (const auto& a : v.Points(toParent)) {
      TracePoint p{a->id, toParent, Array(a->pos), Array(a->dir), Array(a->rot), ""};
      if (a->peer && a->peer->owner) p.attached = a->peer->owner->Name();
      t.points.push_back(std::move(p));
    }
  }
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
  t.arm = std::move(arm);
  for (size_t i = 0; i < v.ThrusterCount(); ++i) t.thrusters.push_back(v.ThrusterAt(i)->level);
  t.scene = SceneOf(v);
  return t;
}

const sim::Vessel* VesselOfContext(sim::World& world, const void* context) {
  if (!context) return nullptr;
  for (size_t i = 0; i < world.VesselCount(); ++i) {
    const sim::Vessel* v = world.VesselAt(i);
    if (v && static_cast<const void*>(v->Interface()) == context) return v;
  }
  return nullptr;
}

}  // namespace app
