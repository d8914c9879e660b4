/*
 * Copies what live vessels hold into plain values that no longer point into the world, and finds
 * vessels by name or by module object. TraceOf does not read an arm's state itself: the caller
 * passes it in, as ReadArmState returns it, or none. Nothing is kept here between calls, so each
 * result describes the moment of its call.
 */
#include "app/world_view.h"

#include <strings.h>

#include "host/vessel.h"
#include "sim/attachment.h"
#include "sim/module_registry.h"
#include "sim/vessel.h"
#include "sim/vessel_visual.h"
#include "sim/world.h"

namespace app {
namespace {

std::array<double, 3> Array(const VECTOR3& v) { return {v.x, v.y, v.z}; }

// The vessel a stored name names: the whole name, else its first word, as the arm itself
// looks it up.
const sim::Vessel* FindNamed(const sim::World& world, const std::string& name) {
  // The whole name goes first, so with vessels "Alpha" and "Alpha Two" the name "Alpha Two" finds
  // the second; "Alpha" is tried only when that fails.
  if (name.empty()) return nullptr;
  if (const sim::Vessel* v = world.FindByName(name)) return v;
  const size_t blank = name.find(' ');
  return blank == std::string::npos ? nullptr : world.FindByName(name.substr(0, blank));
}

}  // namespace

bool IsArm(const sim::Vessel& v) {
  // The class name matches in either case, so "vexa" counts too.
  return v.IsModuleVessel() && v.Callbacks() && strcasecmp(v.ClassName().c_str(), "VEXA") == 0;
}

std::optional<ArmState> ReadArmState(sim::World& world, const sim::Vessel& v) {
  if (!v.Module() || !v.Interface()) return std::nullopt;
  const auto read = reinterpret_cast<VexaReadArmStateFn>(
      sim::ModuleRegistry::Symbol(*v.Module(), "vexaReadArmState"));
  VexaArmRecord record{};
  // A missing export and a read that reports failure both give none, so the zeroed record is never
  // taken for a state.
  if (!read || !read(v.Interface(), &record, sizeof record)) return std::nullopt;
  ArmState state = ArmStateFromRecord(record);
  if (const sim::Vessel* core = FindNamed(world, state.coreName)) state.coreMass = core->Mass();
  if (const sim::Vessel* payload = FindNamed(world, state.payload->payloadName)) {
    state.payload->payloadMass = payload->Mass();
  }
  return state;
}

std::optional<bool> TargetMarkerGreen(const sim::Vessel& v) {
  // The arm shows one beacon, its target marker: green on the target, red away from it.
  for (const BEACONLIGHTSPEC* b : v.Beacons()) {
    if (!b || !b->col || !b->active) continue;
    // The colour holds red in x and green in y; equal parts count as red. The first active beacon
    // with a colour decides.
    return b->col->y > b->col->x;
  }
  return std::nullopt;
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
    const sim::MeshModel* mesh = v.Visual().Mesh(m);
    if (!mesh) continue;
    // The entry carries the mesh's own index, because skipped empty slots make its place in the
    // list differ: with slot 0 empty, slot 1 comes first.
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
    // Unlike TargetMarkerGreen, this keeps inactive beacons and records their flag.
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
  return t;
}

const sim::Vessel* VesselOfContext(sim::World& world, const void* context) {
  // Without this, a null context would match a vessel whose interface is null. The context is only
  // compared by address, never read through.
  if (!context) return nullptr;
  for (size_t i = 0; i < world.VesselCount(); ++i) {
    const sim::Vessel* v = world.VesselAt(i);
    if (v && static_cast<const void*>(v->Interface()) == context) return v;
  }
  return nullptr;
}

}  // namespace app
