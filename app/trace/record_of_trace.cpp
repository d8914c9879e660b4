/*
 * Copies a TraceVessel into a RecordedVessel in memory. Because the target is reused from frame to
 * frame, each optional part is cleared before its source is looked at; otherwise an arm, camera or
 * grapple point that has gone would live on.
 */
#include "app/trace/record_of_trace.h"

namespace app {

void FillRecorded(RecordedVessel& r, const TraceVessel& v) {
  r.name = v.name;
  r.className = v.className;
  r.pos = v.pos;
  r.rot = v.rot;
  r.animations.assign(v.animations.begin(), v.animations.end());
  r.beacons.assign(v.beacons.begin(), v.beacons.end());
  r.grapple.reset();
  r.held.clear();
  // Should several points carry this id, the last one wins.
  for (const TracePoint& p : v.points) {
    if (p.id != "GR_PNT") continue;
    r.grapple = std::array<double, 9>{p.pos[0], p.pos[1], p.pos[2], p.dir[0], p.dir[1],
                                      p.dir[2], p.rot[0], p.rot[1], p.rot[2]};
    r.held = p.attached;
  }
  r.core.clear();
  r.armStatus.reset();
  r.glowing.clear();
  r.targetReached = false;
  r.payloadsLost = 0;
  if (v.arm) {
    const ArmState& a = *v.arm;
    r.core = a.coreName;
    r.armStatus = std::array<int, 3>{a.mainStatus, a.controlMode, a.cameraMode};
    if (a.payload.glowing) r.glowing = a.payload.closestName;
    r.targetReached = a.target.reached;
    r.payloadsLost = static_cast<int>(a.payload.payloadsLost);
  }
  r.vel = v.vel;
  r.thrusters.assign(v.thrusters.begin(), v.thrusters.end());
  r.camera.reset();
  if (v.camera)
    r.camera = std::array<double, 7>{v.camera->offset[0], v.camera->offset[1], v.camera->offset[2],
                                     v.camera->dir[0],    v.camera->dir[1],    v.camera->dir[2],
                                     v.camera->tilt};
  // The inner lists are emptied one by one, as clearing the outer list would give up their
  // storage.
  for (std::vector<double>& mesh : r.emissive) mesh.clear();
  size_t meshes = 0;
  // The list is indexed by mesh number: materials for meshes 0 and 3 give four entries, with 1 and
  // 2 empty.
  for (const TraceMeshMaterials& m : v.materials) meshes = std::max(meshes, size_t(m.mesh) + 1);
  r.emissive.resize(meshes);
  // A mesh's colours lie end to end, three numbers each; the fourth is dropped.
  for (const TraceMeshMaterials& m : v.materials)
    for (const std::array<double, 4>& e : m.emissive)
      r.emissive[m.mesh].insert(r.emissive[m.mesh].end(), e.begin(), e.begin() + 3);
}

}  // namespace app
