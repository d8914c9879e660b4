// The trace writer as it was first written: each frame built as an nlohmann::ordered_json
// tree and dumped. Kept as the reference that the streaming writer must match byte for byte.
#include "tests/app/trace/tree_trace_format.h"

#include <nlohmann/json.hpp>

namespace tracetest {

using namespace app;

namespace {

using json = nlohmann::ordered_json;

json TextOrNull(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

json PayloadJson(const PayloadState& p) {
  json closest = nullptr;
  if (!p.closestName.empty()) {
    closest = {{"name", p.closestName}, {"distance", p.closestDistance}, {"point", p.closestPoint}};
  }
  return {{"has_payload", p.hasPayload},
          {"payload", TextOrNull(p.payloadName)},
          {"added_mass", p.addedMass},
          {"payloads_lost", p.payloadsLost},
          {"closest", closest},
          {"grapple_not_allowed", p.grappleNotAllowed},
          {"highlight", p.highlightEnabled},
          {"glowing", p.glowing},
          {"status_lines", p.statusLines}};
}

json ArmJson(const ArmState& a) {
  json joints = json::object();
  for (size_t j = 0; j < kArmJoints.size(); ++j) {
    joints[kArmJoints[j].key] = {
        {"stow", a.joints[j].stow}, {"angle", a.joints[j].angle}, {"speed", a.joints[j].speed}};
  }
  const PlatformState& p = a.platform;
  const TargetState& t = a.target;
  return {{"main_status", a.mainStatus},
          {"control_mode", a.controlMode},
          {"camera_mode", a.cameraMode},
          {"joystick_cfg", a.joystickCfg},
          {"target_sub_mode", a.targetSubMode},
          {"core", a.coreName},
          {"core_found", a.coreFound},
          {"core_attached", a.coreAttached},
          {"scale_factor", a.scaleFactor},
          {"platform_mesh", a.platformMesh},
          {"load_factor", a.loadFactor},
          {"arm_point", a.armPoint},
          {"joints", joints},
          {"platform",
           {{"park", p.park},
            {"position", p.position},
            {"speed", p.speed},
            {"command", p.command},
            {"length", p.length}}},
          {"target",
           {{"shown", t.shown},
            {"azimuth", t.azimuth},
            {"elevation", t.elevation},
            {"reach", t.reach},
            {"marker_active", t.markerActive},
            {"reached", t.reached},
            {"pos", t.pos},
            {"offset", t.offset}}},
          {"payload", PayloadJson(a.payload)},
          {"core_mass", a.coreMass ? json(*a.coreMass) : json(nullptr)}};
}

json VesselJson(const TraceVessel& v, SceneTracker* scenes) {
  json out = {{"name", v.name},
              {"class", v.className},
              {"pos", v.pos},
              {"rot",
               {{v.rot[0], v.rot[1], v.rot[2]},
                {v.rot[3], v.rot[4], v.rot[5]},
                {v.rot[6], v.rot[7], v.rot[8]}}},
              {"vel", v.vel},
              {"avel", v.avel},
              {"mass", v.mass},
              {"empty_mass", v.emptyMass},
              {"parent", v.parent.empty() ? json(nullptr) : json(v.parent)},
              {"animations", v.animations}};
  json materials = json::array();
  for (const TraceMeshMaterials& m : v.materials) {
    materials.push_back({{"mesh", m.mesh}, {"emissive", m.emissive}});
  }
  out["materials"] = materials;
  json points = json::array();
  for (const TracePoint& a : v.points) {
    points.push_back({{"id", a.id},
                      {"to_parent", a.toParent},
                      {"pos", a.pos},
                      {"dir", a.dir},
                      {"rot", a.rot},
                      {"attached", a.attached.empty() ? json(nullptr) : json(a.attached)}});
  }
  out["points"] = points;
  json beacons = json::array();
  for (const TraceBeacon& b : v.beacons) {
    beacons.push_back({{"pos", b.pos}, {"col", b.col}, {"active", b.active}});
  }
  out["beacons"] = beacons;
  if (v.camera) {
    out["camera"] = {
        {"offset", v.camera->offset}, {"dir", v.camera->dir}, {"tilt", v.camera->tilt}};
  }
  if (v.arm) out["arm"] = ArmJson(*v.arm);
  if (scenes && v.scene && scenes->NeedsWriting(v.name, *v.scene))
    out["scene"] = SceneJson(*v.scene);
  return out;
}

}  // namespace

std::string TreeFormat(const TraceFrame& frame, SceneTracker* scenes,
                       const std::vector<TimelineEntry>& lines) {
  json vessels = json::array();
  for (const TraceVessel& v : frame.vessels) vessels.push_back(VesselJson(v, scenes));
  if (scenes) scenes->EndFrame();
  json dialog = json::array();
  for (const TraceMessage& m : frame.dialog) {
    dialog.push_back({{"vessel", m.vessel},
                      {"resource", m.resourceId},
                      {"control", m.controlId},
                      {"msg", MessageName(m.msg)},
                      {"wParam", m.wParam}});
  }
  json hud = nullptr;
  if (frame.hud) {
    hud = {{"vessel", frame.hud->vessel}, {"mode", frame.hud->mode}, {"texts", frame.hud->texts}};
  }
  json out = {
      {"t", frame.t}, {"vessels", vessels}, {"dialog", dialog}, {"hud", hud}, {"mfd", frame.mfd}};
  if (!lines.empty()) {
    json timeline = json::array();
    for (const TimelineEntry& e : lines)
      timeline.push_back({{"t", e.simt}, {"vessel", e.vessel}, {"text", e.text}});
    out["timeline"] = timeline;
  }
  // Vessel names come from users' files: invalid UTF-8 is replaced, never fatal.
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace tracetest
