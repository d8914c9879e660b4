// One frame of a page's layout (see view_data.h): where each vessel's channels lie and the
// code that writes a vessel's record into them. A page writes every frame of a recorded run
// this way, the live page each frame as it is stepped, so both read the same numbers.
#pragma once

#include <cmath>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "app/trace/trace_reader.h"
#include "app/view/relative_pose.h"

namespace app {

// A vessel's first column of each channel, and how many of the repeated ones it has.
struct PageVesselSlots {
  size_t present = 0, pos = 0, quat = 0, vel = 0;
  size_t anim = 0, animCount = 0;
  size_t beacons = 0, beaconCount = 0;  // 7 columns a beacon
  size_t thrusters = 0, thrusterCount = 0;
  std::optional<size_t> grapple, camera;  // 9 and 7 columns
};

// The resolution a channel is kept at, by kind: a step finer than anything shown.
struct PageChannelSteps {
  double pos = 1e-6;     // m, relative to the reference
  double unit = 1e-9;    // quaternions, animation states, directions
  double vel = 1e-5;     // m/s, relative to the reference
  double colour = 1e-4;  // colour components
  double level = 1e-4;   // thruster levels
};

// The slots of a layout's vessels, as view_data.h's "layout" has them.
std::vector<PageVesselSlots> SlotsOfLayout(const nlohmann::json& layout);

// Each of the vessel's columns' step into steps (which is as wide as the layout).
void FillSteps(const PageVesselSlots& slots, const PageChannelSteps& kinds,
               std::vector<double>& steps);

// A vector from the global frame into the reference's.
std::array<double, 3> TurnBack(const std::array<double, 9>& r, const std::array<double, 3>& v);

// The vessel's discrete values of one frame, which the page keeps as lists of changes:
// {"held"} for a vessel with an end effector, {"status", "glowing", "reached", "lost"} for
// an arm, {"emissive"} for one whose materials are known.
nlohmann::json DiscreteValuesOf(const RecordedVessel& v);

// The vessel's channels of one frame, relative to the reference vessel's record:
// put(column, value) for each (a vessel's values beyond its slots are left out).
template <class Put>
void PutVesselRow(const PageVesselSlots& t, const RecordedVessel& reference,
                  const RecordedVessel& v, Put&& put) {
  const auto all = [&](size_t first, const double* values, size_t count) {
    for (size_t k = 0; k < count; ++k) put(first + k, values[k]);
  };
  put(t.present, 1.0);
  const Pose rel = RelativeTo(Pose{reference.pos, reference.rot}, Pose{v.pos, v.rot});
  all(t.pos, rel.pos.data(), 3);
  const auto q = QuaternionOf(rel.rot);
  all(t.quat, q.data(), 4);
  if (v.vel) {
    const std::array<double, 3> refVel = reference.vel.value_or(std::array<double, 3>{});
    const std::array<double, 3> d{(*v.vel)[0] - refVel[0], (*v.vel)[1] - refVel[1],
                                  (*v.vel)[2] - refVel[2]};
    const auto inRef = TurnBack(reference.rot, d);
    all(t.vel, inRef.data(), 3);
  }
  all(t.anim, v.animations.data(), std::min(v.animations.size(), t.animCount));
  for (size_t b = 0; b < v.beacons.size() && b < t.beaconCount; ++b) {
    const TraceBeacon& beacon = v.beacons[b];
    const size_t at = t.beacons + 7 * b;
    put(at, beacon.active ? 1.0 : 0.0);
    all(at + 1, beacon.col.data(), 3);
    all(at + 4, beacon.pos.data(), 3);
  }
  if (v.grapple && t.grapple) all(*t.grapple, v.grapple->data(), 9);
  all(t.thrusters, v.thrusters.data(), std::min(v.thrusters.size(), t.thrusterCount));
  if (v.camera && t.camera) all(*t.camera, v.camera->data(), 7);
}

}  // namespace app
