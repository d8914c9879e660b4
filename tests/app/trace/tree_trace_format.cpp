// The trace writer as it was first written: each frame built as an nlohmann::ordered_json
// tree and dumped. Kept as the reference that the streaming writer must match byte for byte.
#include "tests/app/trace/tree_trace_format.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tracetest {

using namespace app;

namespace {

using json = nlohmann::ordered_json;

// Turns one recorded frame, with the timeline entries passed beside it, into a single line of
// compact JSON text. TreeFormat builds the tree from the top: vessels go through VesselJson and on
// to ArmJson and PayloadJson, and the HUD's commands go through AddDrawing and DrawJson. Keys are
// dumped in the order they were inserted, so the order of the initialisers and of later
// assignments is part of the output. The caller owns what lasts between frames, the scene tracker
// and the last drawing, so frames sharing them must be formatted in sequence.
json TextOrNull(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

json PayloadJson(const PayloadState& p) {
  // Stays null when no name is set, and then the distance and point are left out too.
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
  // Starts as an object because each joint is stored under its key. a.joints is read by the index
  // into kArmJoints, so both must list the joints in the same order.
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

// Missing values are shown in two ways: parent and attached are written as null, while camera,
// arm, thrusters and scene lose their key altogether.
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
  // Made an array up front so that a vessel without materials gives [] and not null; points and
  // beacons do the same.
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
  if (!v.thrusters.empty()) out["thrusters"] = v.thrusters;
  // The tracker is asked only for a vessel that has a scene, and without a tracker no scene is
  // written at all.
  if (scenes && v.scene && scenes->NeedsWriting(v.name, *v.scene))
    out["scene"] = SceneJson(*v.scene);
  return out;
}

// Each command becomes a flat array led by its kind, so the position of a value carries its
// meaning and must not shift.
json DrawJson(const sim::DrawCommand& c) {
  switch (c.kind) {
    case sim::DrawCommand::TEXT:
      return {"text",        c.x0,        c.y0,         c.text,   c.colour,
              c.font.height, c.font.face, c.font.style, c.alignH, c.alignV};
    case sim::DrawCommand::LINE:
      return {"line", c.x0, c.y0, c.x1, c.y1, c.colour, c.penStyle, c.penWidth};
    case sim::DrawCommand::RECTANGLE:
    case sim::DrawCommand::ELLIPSE:
      // An unfilled shape keeps its last slot as null, so the array has nine entries either way.
      return {c.kind == sim::DrawCommand::RECTANGLE ? "rect" : "ellipse",
              c.x0,
              c.y0,
              c.x1,
              c.y1,
              c.colour,
              c.penStyle,
              c.penWidth,
              c.filled ? json(c.fill) : json(nullptr)};
    case sim::DrawCommand::PIXEL:
      return {"pixel", c.x0, c.y0, c.colour};
  }
  return nullptr;
}

// Compares fields that DrawJson omits for some kinds too, so a line differing only in its font
// counts as changed. The fill colour is skipped when neither is filled, since it is then written
// as null.
bool SameCommand(const sim::DrawCommand& a, const sim::DrawCommand& b) {
  return a.kind == b.kind && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 &&
         a.text == b.text && a.colour == b.colour && a.penStyle == b.penStyle &&
         a.penWidth == b.penWidth && a.filled == b.filled && (!a.filled || a.fill == b.fill) &&
         a.font.height == b.font.height && a.font.face == b.font.face &&
         a.font.style == b.font.style && a.alignH == b.alignH && a.alignV == b.alignV;
}

// Writes the whole list under "draw" when there is no earlier list to build on, otherwise only the
// changed middle under "draw_edit".
void AddDrawing(json& hud, const sim::DisplayList& list, TreeDrawingState* drawing) {
  if (!drawing || !drawing->known) {
    json draw = json::array();
    for (const sim::DrawCommand& c : list) draw.push_back(DrawJson(c));
    hud["draw"] = std::move(draw);
  } else {
    const sim::DisplayList& before = drawing->list;
    const size_t common = std::min(before.size(), list.size());
    size_t at = 0;
    while (at < common && SameCommand(before[at], list[at])) ++at;
    size_t keepEnd = 0;
    // Stopping at common - at keeps the matched end from overlapping the matched start when
    // commands repeat. From A B C D to A X C D, at is 1, keepEnd is 2 and put holds X; from A A to
    // A A A, at is 2, keepEnd is 0 and put holds the last A.
    while (keepEnd < common - at &&
           SameCommand(before[before.size() - 1 - keepEnd], list[list.size() - 1 - keepEnd]))
      ++keepEnd;
    if (at == list.size() && at == before.size()) return;  // drawn as before
    json put = json::array();
    // May add nothing: going from A B to A leaves put empty, with at 1 and keep_end 0, which drops
    // B.
    for (size_t k = at; k < list.size() - keepEnd; ++k) put.push_back(DrawJson(list[k]));
    hud["draw_edit"] = {{"at", at}, {"keep_end", keepEnd}, {"put", std::move(put)}};
  }
  // The early return above skips this, as the stored list already matches.
  if (drawing) {
    drawing->known = true;
    drawing->list = list;
  }
}

}  // namespace

std::string TreeFormat(const TraceFrame& frame, SceneTracker* scenes,
                       const std::vector<TimelineEntry>& lines, TreeDrawingState* drawing) {
  json vessels = json::array();
  for (const TraceVessel& v : frame.vessels) vessels.push_back(VesselJson(v, scenes));
  // Comes after the loop because VesselJson consults the tracker for the vessels of this frame.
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
    // A HUD without commands counts as an empty list, so after a drawn one it yields an edit that
    // removes everything.
    static const sim::DisplayList nothing;
    AddDrawing(hud, frame.hud->commands ? *frame.hud->commands : nothing, drawing);
  } else if (drawing) {
    drawing->known = false;  // the next list is news, whatever it holds
  }
  json out = {
      {"t", frame.t}, {"vessels", vessels}, {"dialog", dialog}, {"hud", hud}, {"mfd", frame.mfd}};
  // With no entries the key is absent, unlike "dialog", which is then [].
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
