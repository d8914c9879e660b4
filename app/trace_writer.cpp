/*
 * Writes trace frames as text, one JSON object a line. Format builds the object from the frame's
 * vessels and dialog messages, with a helper for each nested record, and Write appends it to the
 * file the constructor opened. The ordered JSON type keeps keys in the order they are inserted
 * here, so moving a line changes the output. Optional parts such as the camera or the arm are left
 * out when absent.
 */
#include "app/trace_writer.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "host/win32.h"

namespace app {
namespace {

using json = nlohmann::ordered_json;

// Both branches are spelled as json so that the conditional has one type, and one that can hold
// null.
json NameOrNull(const std::string& name) { return name.empty() ? json(nullptr) : json(name); }

json PayloadJson(const PayloadState& p) {
  // The record stores the prohibition and the trace the permission: grappleNotAllowed true goes
  // out as "grapple_allowed": false.
  return {{"closest", NameOrNull(p.closestName)},
          {"closest_distance", p.closestDistance},
          {"closest_point", p.closestPoint},
          {"check_message", p.checkMessage},
          {"grapple_allowed", !p.grappleNotAllowed},
          {"payload", NameOrNull(p.payloadName)},
          {"added_mass", p.addedMass},
          {"payloads_lost", p.payloadsLost},
          {"highlight", p.highlightEnabled},
          {"glow", p.glowing},
          {"status_lines", p.statusLines}};
}

json ArmJson(const ArmState& a) {
  json joints = json::object();
  // a.joints has no keys of its own: entry j belongs to kArmJoints[j], so the two must keep the
  // same order.
  for (size_t j = 0; j < kArmJoints.size(); ++j) {
    joints[kArmJoints[j].key] = {
        {"stow", a.joints[j].stow}, {"angle", a.joints[j].angle}, {"speed", a.joints[j].speed}};
  }
  // The core's name is written as it stands, so an empty one gives "" here, not null as for a
  // payload.
  json out = {{"main_status", a.mainStatus}, {"control_mode", a.controlMode},
              {"camera_mode", a.cameraMode}, {"core", a.coreName},
              {"arm_point", a.armPoint},     {"joints", joints}};
  if (a.platform) {
    out["platform"] = {{"park", a.platform->park},
                       {"position", a.platform->position},
                       {"speed", a.platform->speed}};
  }
  if (a.target) {
    out["target"] = {{"shown", a.target->shown},
                     {"azimuth", a.target->azimuth},
                     {"elevation", a.target->elevation},
                     {"reach", a.target->reach}};
  }
  if (a.payload) out["payload"] = PayloadJson(*a.payload);
  // The test is for presence, not value: a known mass of 0 is still written.
  if (a.coreMass) out["core_mass"] = *a.coreMass;
  return out;
}

json VesselJson(const TraceVessel& v) {
  // rot is nine numbers row by row and goes out as three lists of three, so v.rot[3] is the first
  // number of the second row.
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
  // Started as an array so that a vessel with no materials gives []; a default json would be
  // written as null. The same holds for the points and beacons.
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
  return out;
}

}  // namespace

std::string MessageName(unsigned msg) {
  // WM_APP + 3 becomes "WM_APP+3". WM_APP itself and numbers beyond WM_APP + 255 fall through to
  // the hexadecimal form, where 5 would be "0x0005".
  if (msg > WM_APP && msg <= WM_APP + 0xFF) return fmt::format("WM_APP+{}", msg - WM_APP);
  switch (msg) {
    case WM_INITDIALOG:
      return "WM_INITDIALOG";
    case WM_DESTROY:
      return "WM_DESTROY";
    case WM_COMMAND:
      return "WM_COMMAND";
    case WM_TIMER:
      return "WM_TIMER";
    case WM_CLOSE:
      return "WM_CLOSE";
    default:
      return fmt::format("0x{:04X}", msg);
  }
}

// An indent of -1 keeps the dump on one line, and JSON escapes line breaks inside strings, so a
// frame never spans two lines of the file.
std::string TraceWriter::Format(const TraceFrame& frame) {
  json vessels = json::array();
  for (const TraceVessel& v : frame.vessels) vessels.push_back(VesselJson(v));
  json dialog = json::array();
  for (const TraceMessage& m : frame.dialog) {
    dialog.push_back({{"vessel", m.vessel},
                      {"resource", m.resourceId},
                      {"control", m.controlId},
                      {"msg", MessageName(m.msg)},
                      {"wParam", m.wParam}});
  }
  // Vessel names come from users' files: invalid UTF-8 is replaced, never fatal.
  return json{{"t", frame.t}, {"vessels", vessels}, {"dialog", dialog}}.dump(
      -1, ' ', false, json::error_handler_t::replace);
}

// Opening empties an existing file. The check here makes a bad path fail before the first frame is
// written.
TraceWriter::TraceWriter(const std::filesystem::path& file) : file_(file), out_(file) {
  if (!out_) throw std::runtime_error(fmt::format("{}: cannot write the trace", file.string()));
}

void TraceWriter::Write(const TraceFrame& frame) {
  out_ << Format(frame) << '\n';
  // The stream buffers its output, so an error may surface at a later frame than the one whose
  // text was lost.
  if (!out_) throw std::runtime_error(fmt::format("{}: writing the trace failed", file_.string()));
}

}  // namespace app
