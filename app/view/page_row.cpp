/*
 * Ties vessels to the columns of a page's frame. SlotsOfLayout reads the column numbers from the
 * layout's JSON, and FillSteps writes each column's quantising step at them. The order of columns
 * inside a group is fixed in code, so FillSteps and PutVesselRow in the header must change
 * together. DiscreteValuesOf gathers what is kept outside the columns.
 */
#include "app/view/page_row.h"

#include <nlohmann/json.hpp>

#include "app/view/mesh_json.h"

namespace app {

std::vector<PageVesselSlots> SlotsOfLayout(const nlohmann::json& layout) {
  std::vector<PageVesselSlots> out;
  for (const nlohmann::json& j : layout.at("vessels")) {
    PageVesselSlots s;
    s.present = j.at("present");
    s.pos = j.at("pos");
    s.quat = j.at("quat");
    s.vel = j.at("vel");
    // Groups of varying size are stored as [first column, count]; those of fixed width are just
    // the first column.
    s.anim = j.at("anim")[0];
    s.animCount = j.at("anim")[1];
    s.beacons = j.at("beacons")[0];
    s.beaconCount = j.at("beacons")[1];
    s.thrusters = j.at("thrusters")[0];
    s.thrusterCount = j.at("thrusters")[1];
    // A missing key leaves the slot empty, and the vessel then has no such columns.
    if (j.contains("grapple")) s.grapple = j["grapple"].get<size_t>();
    if (j.contains("camera")) s.camera = j["camera"].get<size_t>();
    out.push_back(s);
  }
  return out;
}

void FillSteps(const PageVesselSlots& s, const PageChannelSteps& kinds,
               std::vector<double>& steps) {
  const auto fill = [&](size_t first, size_t count, double step) {
    // at() throws if a slot lies beyond the width of steps.
    for (size_t k = 0; k < count; ++k) steps.at(first + k) = step;
  };
  fill(s.present, 1, 1);
  fill(s.pos, 3, kinds.pos);
  fill(s.quat, 4, kinds.unit);
  fill(s.vel, 3, kinds.vel);
  fill(s.anim, s.animCount, kinds.unit);
  // Each beacon takes its active flag, three colour components and three of position. With beacons
  // = 40, beacon 2 has its flag at 54, colour at 55 to 57 and position at 58 to 60.
  for (size_t b = 0; b < s.beaconCount; ++b) {
    fill(s.beacons + 7 * b, 1, 1);
    fill(s.beacons + 7 * b + 1, 3, kinds.colour);
    fill(s.beacons + 7 * b + 4, 3, kinds.pos);
  }
  if (s.grapple) {
    fill(*s.grapple, 3, kinds.pos);
    fill(*s.grapple + 3, 6, kinds.unit);
  }
  fill(s.thrusters, s.thrusterCount, kinds.level);
  if (s.camera) {
    fill(*s.camera, 3, kinds.pos);
    fill(*s.camera + 3, 4, kinds.unit);
  }
}

namespace {

nlohmann::json NameOrNull(const std::string& name) {
  return name.empty() ? nlohmann::json(nullptr) : nlohmann::json(name);
}

}  // namespace

nlohmann::json DiscreteValuesOf(const RecordedVessel& v) {
  nlohmann::json out = nlohmann::json::object();
  // The key is there whenever the vessel has a grapple, with null for nothing held, so letting go
  // shows as a change of value.
  if (v.grapple) out["held"] = NameOrNull(v.held);
  if (v.armStatus) {
    out["status"] = *v.armStatus;
    out["glowing"] = NameOrNull(v.glowing);
    out["reached"] = v.targetReached;
    out["lost"] = v.payloadsLost;
  }
  if (!v.emissive.empty()) {
    nlohmann::json colours = nlohmann::json::array();
    for (const std::vector<double>& mesh : v.emissive) {
      nlohmann::json list = nlohmann::json::array();
      // Rounded so that differences too small to show do not count as changes.
      for (double c : mesh) list.push_back(Rounded(c, 3));
      colours.push_back(list);
    }
    out["emissive"] = colours;
  }
  return out;
}

std::array<double, 3> TurnBack(const std::array<double, 9>& r, const std::array<double, 3>& v) {
  // Multiplies by the transpose of r, which for a rotation is its inverse. With rows (0, -1, 0),
  // (1, 0, 0), (0, 0, 1), which turn x into y, the vector (0, 1, 0) comes back as (1, 0, 0).
  return {r[0] * v[0] + r[3] * v[1] + r[6] * v[2], r[1] * v[0] + r[4] * v[1] + r[7] * v[2],
          r[2] * v[0] + r[5] * v[1] + r[8] * v[2]};
}

}  // namespace app
