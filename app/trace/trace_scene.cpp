/*
 * Turns a vessel's visual state into a TraceScene, renders that as JSON, and decides when a scene
 * has to go into the trace again. FillScene reads meshes, beacons and thrusters afresh on every
 * call, but the animation definitions only when their counts differ from those in the scene passed
 * in. Its result can be handed to SceneTracker::NeedsWriting, which then skips comparing those
 * definitions. NeedsWriting is meant to run for each vessel of a frame and EndFrame once after
 * them, because the frame number they share shows which vessels were absent.
 */
#include "app/trace/trace_scene.h"

#include <nlohmann/json.hpp>

#include "host/vessel.h"
#include "sim/visual/animation.h"
#include "sim/visual/mesh_model.h"
#include "sim/visual/vessel_visual.h"
#include "sim/world/vessel.h"

namespace app {
namespace {

using json = nlohmann::ordered_json;

std::array<double, 3> Array(const VECTOR3& v) { return {v.x, v.y, v.z}; }

const char* TypeName(MGROUP_TRANSFORM::TYPE kind) {
  switch (kind) {
    case MGROUP_TRANSFORM::ROTATE:
      return "rotate";
    case MGROUP_TRANSFORM::TRANSLATE:
      return "translate";
    case MGROUP_TRANSFORM::SCALE:
      return "scale";
    default:
      return "none";
  }
}

// Sets every field, since the component may be a reused slot that still holds another definition.
void FillComponent(SceneComponent& c, const sim::ComponentDefinition& d) {
  c.animation = static_cast<int>(d.animation);
  c.range = {d.state0, d.state1};
  c.type = TypeName(d.kind);
  // The -1 makes ComponentJson write "points" in place of "mesh" and "groups".
  c.mesh = d.pointList ? -1 : static_cast<int>(d.mesh);
  c.groups.assign(d.groups.begin(), d.groups.end());
  c.points.clear();
  for (const VECTOR3& p : d.modelledPoints) c.points.push_back(Array(p));
  c.pivot = Array(d.pivot);
  c.axis = Array(d.axis);
  c.shift = Array(d.shift);
  c.scale = Array(d.scale);
  c.angle = d.angle;
  c.parent = d.parent;
}

// Writes only the parameters the type uses, so "none" gets no pivot, shift or scale.
// WriteComponent in the trace writer produces the same keys in the same order; change both
// together.
json ComponentJson(const SceneComponent& c) {
  json out = {{"animation", c.animation}, {"range", c.range}, {"type", c.type}};
  if (c.mesh >= 0) {
    out["mesh"] = c.mesh;
    out["groups"] = c.groups;
  } else {
    out["points"] = c.points;
  }
  if (c.type == "rotate") {
    out["pivot"] = c.pivot;
    out["axis"] = c.axis;
    out["angle"] = c.angle;
  } else if (c.type == "translate") {
    out["shift"] = c.shift;
  } else if (c.type == "scale") {
    out["pivot"] = c.pivot;
    out["scale"] = c.scale;
  }
  out["parent"] = c.parent >= 0 ? json(c.parent) : json(nullptr);
  return out;
}

}  // namespace

bool FillScene(TraceScene& scene, sim::Vessel& v) {
  bool kept = true;
  sim::VesselVisual& visual = v.Visual();
  scene.meshes.resize(visual.MeshCount());
  for (UINT i = 0; i < visual.MeshCount(); ++i) {
    SceneMesh& m = scene.meshes[i];
    if (const sim::MeshModel* mesh = visual.View(i)) {
      m.file = mesh->sourceName;
    } else {
      // A slot without a mesh keeps its entry, so that component mesh numbers still index this
      // list.
      m.file.clear();
    }
    m.offset = Array(visual.Offset(i).value_or(VECTOR3{0, 0, 0}));
    m.visibility = visual.Visibility(i).value_or(MESHVIS_NEVER);
  }
  // Animations and their components are only ever added, and each keeps the initial state
  // and the parameters it was made with: the lists are read again only when they grew.
  const sim::Animator& animator = visual.Animations();
  // Only counts are compared: with 3 known and 4 now, all 4 are read again. A scene filled from
  // another vessel with equal counts would therefore keep the wrong definitions.
  if (scene.initialStates.size() != animator.AnimationCount()) {
    scene.initialStates = animator.InitialStates();
    kept = false;
  }
  if (scene.components.size() != animator.ComponentCount()) {
    kept = false;
    const std::vector<sim::ComponentDefinition> definitions = animator.Definitions();
    scene.components.resize(definitions.size());
    for (size_t i = 0; i < definitions.size(); ++i) {
      FillComponent(scene.components[i], definitions[i]);
    }
  }
  scene.beacons.clear();
  for (const BEACONLIGHTSPEC* b : v.Beacons()) {
    // Null entries are dropped, so a beacon's place here can be lower than its place in the
    // vessel's list.
    if (!b) continue;
    scene.beacons.push_back(
        {static_cast<int>(b->shape), b->size, b->falloff, b->period, b->duration, b->tofs});
  }
  scene.thrusters.resize(v.ThrusterCount());
  for (size_t i = 0; i < scene.thrusters.size(); ++i) {
    const sim::ThrusterDef& d = v.ThrusterDefAt(i);
    scene.thrusters[i] = {Array(d.pos), Array(d.dir), d.maxThrust};
  }
  return kept;
}

TraceScene SceneOf(sim::Vessel& v) {
  TraceScene scene;
  FillScene(scene, v);
  return scene;
}

json SceneJson(const TraceScene& scene) {
  json meshes = json::array();
  for (const SceneMesh& m : scene.meshes) {
    meshes.push_back({{"file", m.file.empty() ? json(nullptr) : json(m.file)},
                      {"offset", m.offset},
                      {"visibility", m.visibility}});
  }
  json components = json::array();
  for (const SceneComponent& c : scene.components) components.push_back(ComponentJson(c));
  json beacons = json::array();
  for (const SceneBeacon& b : scene.beacons) {
    beacons.push_back({{"shape", b.shape},
                       {"size", b.size},
                       {"falloff", b.falloff},
                       {"period", b.period},
                       {"duration", b.duration},
                       {"tofs", b.tofs}});
  }
  json out = {{"meshes", meshes},
              {"animations", {{"initial", scene.initialStates}, {"components", components}}},
              {"beacons", beacons}};
  if (!scene.thrusters.empty()) {
    json thrusters = json::array();
    for (const SceneThruster& t : scene.thrusters)
      thrusters.push_back({{"pos", t.pos}, {"dir", t.dir}, {"max", t.maxThrust}});
    out["thrusters"] = thrusters;
  }
  return out;
}

// True obliges the caller to write the scene, because it is recorded here as known to the reader.
bool SceneTracker::NeedsWriting(const std::string& vessel, const TraceScene& scene,
                                bool definitionsAsBefore) {
  const auto it = written_.find(vessel);
  if (it == written_.end()) {
    written_.emplace(vessel, Written{scene, frame_});
    return true;
  }
  // Marked before the comparison, so that an unchanged vessel also survives EndFrame.
  it->second.frame = frame_;
  const TraceScene& known = it->second.scene;
  // The definitions given at the call before are those kept here (written or found equal).
  const bool same = definitionsAsBefore
                        ? known.meshes == scene.meshes && known.beacons == scene.beacons &&
                              known.thrusters == scene.thrusters
                        : known == scene;
  if (same) return false;
  it->second.scene = scene;
  return true;
}

// Erases before counting on: at frame 5, a vessel last seen in frame 4 goes, and one seen in 5
// stays. Incrementing first would forget them all.
void SceneTracker::EndFrame() {
  std::erase_if(written_, [this](const auto& entry) { return entry.second.frame != frame_; });
  ++frame_;
}

}  // namespace app
