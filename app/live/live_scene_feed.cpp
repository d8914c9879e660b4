/*
 * Turns the world's present frame into what a live page draws. Take copies the vessels into
 * traces_ and records_, and the later steps match them with slots_ and the header's lists by
 * index. The order inside Take therefore matters: records first, then the header if it no longer
 * fits, since that sets slots_, width_ and steps_, and last the row and the texts. Header, steps
 * and texts are handed out as shared pointers to constant data, so a rebuild makes new objects and
 * leaves earlier snapshots as they were.
 */
#include "app/live/live_scene_feed.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/live/live_frame.h"
#include "app/trace/record_of_trace.h"
#include "app/view/view_data.h"
#include "sim/engine/world.h"
#include "sim/world/vessel.h"

namespace app {

namespace {

// What DiscreteValuesOf reads is the same in both (emissive colours to its rounding).
bool SameDiscreteValues(const RecordedVessel& a, const RecordedVessel& b) {
  if (a.grapple.has_value() != b.grapple.has_value() || a.held != b.held ||
      a.armStatus != b.armStatus || a.glowing != b.glowing || a.targetReached != b.targetReached ||
      a.payloadsLost != b.payloadsLost || a.emissive.size() != b.emissive.size())
    return false;
  for (size_t m = 0; m < a.emissive.size(); ++m) {
    if (a.emissive[m].size() != b.emissive[m].size()) return false;
    // Compares in thousandths: 0.1234 and 0.12341 both round to 123 and count as the same, while
    // 0.1236 gives 124 and calls for new text.
    for (size_t k = 0; k < a.emissive[m].size(); ++k)
      if (std::round(a.emissive[m][k] * 1000) != std::round(b.emissive[m][k] * 1000)) return false;
  }
  return true;
}

}  // namespace

// Vessel i is held against header entry i, so the same vessels in another order also need a new
// header.
bool LiveSceneFeed::NeedsHeader() const {
  if (!header_ || traces_.size() != headerNames_.size()) return true;
  for (size_t i = 0; i < traces_.size(); ++i) {
    const TraceVessel& v = traces_[i];
    const PageVesselSlots& at = slots_[i];
    // A vessel of another name, that looks different, or has more channels than its slots.
    if (v.name != headerNames_[i] || !v.scene || *v.scene != headerScenes_[i]) return true;
    // Fewer channels than slots is fine: with three animation slots, two animations keep the
    // header and four replace it.
    if (v.animations.size() > at.animCount || v.beacons.size() > at.beaconCount ||
        v.thrusters.size() > at.thrusterCount || (v.arm && !at.grapple))
      return true;
  }
  return false;
}

// Builds a run of one frame and passes it through MakePageData. Needs records_ filled to match
// traces_, and a scene on each trace, since both are read without a check.
void LiveSceneFeed::MakeHeader(double t, const std::string& reference) {
  RecordedRun run;
  RecordedFrame& frame = run.frames.emplace_back();
  frame.t = t;
  headerNames_.clear();
  headerScenes_.clear();
  bool hasReference = false;
  for (size_t i = 0; i < traces_.size(); ++i) {
    RecordedVessel& r = frame.vessels.emplace_back(records_[i]);
    r.scene = nlohmann::json(SceneJson(*traces_[i].scene));
    headerNames_.push_back(traces_[i].name);
    headerScenes_.push_back(*traces_[i].scene);
    hasReference = hasReference || r.name == reference;
  }
  PageSettings settings;
  // A name that no present vessel bears is left out of the settings.
  if (hasReference) settings.reference = reference;
  settings.meshDir = meshDir_;
  PageData page = MakePageData(run, settings, "the live run");
  for (std::string& w : page.warnings) warnings_.push_back(std::move(w));
  slots_ = SlotsOfLayout(page.data.at("layout"));
  width_ = page.data["layout"]["width"].get<size_t>();
  // A new vector each time, because snapshots already handed out still share the old one.
  auto steps = std::make_shared<std::vector<double>>(width_, 0.0);  // 0: the head, not sent
  for (const PageVesselSlots& s : slots_) FillSteps(s, kLiveRowSteps, *steps);
  steps_ = std::move(steps);
  header_ = std::make_shared<const std::string>(
      page.data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void LiveSceneFeed::Take(sim::World& world, const std::string& reference, LiveSnapshot& s,
                         const LiveSnapshot* prev) {
  size_t n = 0;
  const RecordedVessel* ref = nullptr;
  for (size_t i = 0; i < world.VesselCount(); ++i) {
    sim::Vessel* v = world.VesselAt(i);
    if (!v) continue;
    // Entries are reused from frame to frame; the lists grow here and are cut to n after the loop
    // when vessels have gone.
    if (n == traces_.size()) {
      traces_.emplace_back();
      records_.emplace_back();
    }
    ArmState arm;
    const bool isArm = IsArm(*v) && arms_.Read(*v, arm);
    FillTrace(traces_[n], *v, isArm ? &arm : nullptr);
    FillRecorded(records_[n], traces_[n]);
    ++n;
  }
  traces_.resize(n);
  records_.resize(n);
  if (NeedsHeader()) MakeHeader(world.SimTime(), reference);
  for (const RecordedVessel& r : records_)
    if (r.name == reference) ref = &r;
  // Without a vessel of the reference's name, rows are put against a stand-still record with the
  // unit rotation.
  RecordedVessel identity;
  identity.rot = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (!ref) ref = &identity;
  s.scene = header_;
  s.rowSteps = steps_;
  s.row.assign(width_, 0);
  const std::vector<double>& steps = *steps_;
  for (size_t i = 0; i < n; ++i) {
    PutVesselRow(slots_[i], *ref, records_[i], [&](size_t column, double value) {
      // The row holds whole steps: 1.23456 at a step of 1e-4 becomes 12346. A NaN, an infinity or
      // a count too large for 64 bits fails the comparison and is stored as 0.
      const double q = std::round(value / steps[column]);
      s.row[column] = std::fabs(q) < 9e18 ? static_cast<std::int64_t>(q) : 0;
    });
  }
  // The discrete values: the text of the frame before while they are the same.
  const bool sameVessels =
      prev && prev->scene == header_ && prev->discrete.size() == n && discreteShown_.size() == n;
  // Resized only after sameVessels was worked out, as that test needs the old size.
  discreteShown_.resize(n);
  s.discrete.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const RecordedVessel& r = records_[i];
    RecordedVessel& shown = discreteShown_[i];
    if (sameVessels && prev->discrete[i] && SameDiscreteValues(shown, r)) {
      s.discrete[i] = prev->discrete[i];
      continue;
    }
    // Only the fields that SameDiscreteValues compares are kept; the rest of shown is not up to
    // date.
    shown.grapple = r.grapple;
    shown.held = r.held;
    shown.armStatus = r.armStatus;
    shown.glowing = r.glowing;
    shown.targetReached = r.targetReached;
    shown.payloadsLost = r.payloadsLost;
    shown.emissive = r.emissive;
    s.discrete[i] = std::make_shared<const std::string>(
        DiscreteValuesOf(r).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
}

}  // namespace app
