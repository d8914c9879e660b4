/*
 * Converts a recorded run into the JSON and the packed blob that a viewer page plays. MakePageData
 * settles the reference vessel, then the builder goes over the run twice: once to fix how many
 * columns each vessel needs, once to fill them frame by frame. Numbers go into columns by page
 * frame, discrete values into change lists, and meshes into the blob when a scene first names
 * them. Finish adds the columns, the HUD stream and the plots to the same blob and deflates it
 * after that, since the JSON refers to places in it.
 */
#include "app/view/view_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/view/mesh_json.h"
#include "app/view/packed_plots.h"
#include "app/view/page_codec.h"
#include "app/view/page_row.h"
#include "app/view/relative_pose.h"
#include "sim/base/diagnostics.h"
#include "sim/visual/mesh_cache.h"
#include "sim/visual/msh_reader.h"

namespace app {
namespace {

using json = nlohmann::json;

// Steps the channels are quantised to: finer than anything a picture or a check can tell.
constexpr double kTimeStep = 1e-9;    // s
constexpr double kRefPosStep = 1e-4;  // m, of a position millions of metres out
constexpr double kRefVelStep = 1e-6;  // m/s
constexpr PageChannelSteps kSteps;    // the vessels' channels
constexpr size_t kHeadColumns = 11;   // t, reference position, velocity, attitude

// Frames never set take the nearest set one: an absent vessel keeps still, which packs well.
class Column {
 public:
  Column(double step, size_t frames) : step_(step), values_(frames, 0.0), set_(frames) {}
  void Set(size_t frame, double value) {
    values_[frame] = value;
    set_[frame] = true;
  }
  // Fills the gaps in place, then encodes. A gap takes the last value set before it, and the
  // frames before the first set one take that first value: with 5 set at frame 2 and 9 at frame 4
  // of six, the column becomes 5 5 5 5 9 9. A column with nothing set stays all zeros.
  json Encode(Blob& blob) {
    std::optional<size_t> last;
    for (size_t f = 0; f < values_.size(); ++f) {
      if (set_[f])
        last = f;
      else if (last)
        values_[f] = values_[*last];
    }
    const auto first = std::find(set_.begin(), set_.end(), true);
    if (first != set_.end())
      std::fill(values_.begin(), values_.begin() + (first - set_.begin()),
                values_[first - set_.begin()]);
    return EncodeColumn(values_, step_, blob);
  }

 private:
  double step_;
  std::vector<double> values_;
  std::vector<bool> set_;
};

// A discrete value, kept as the frames where it changes.
class Changes {
 public:
  void Set(size_t frame, const json& value) {
    // started_ is needed because last_ begins as JSON null: without it a first value of null would
    // be taken for no change. Values a, a, b at frames 0, 1, 2 leave [[0, a], [2, b]].
    if (started_ && value == last_) return;
    list_.push_back({frame, value});
    last_ = value;
    started_ = true;
  }
  const json& ToJson() const { return list_; }
  bool Empty() const { return list_.empty(); }

 private:
  json list_ = json::array();
  json last_;
  bool started_ = false;
};

// The frames the page keeps: every k-th and the last.
std::vector<size_t> SampledFrames(size_t total, size_t maxFrames) {
  // The step is rounded up: 50000 frames with a limit of 20000 give (50000 + 19999) / 20000 = 3,
  // so frames 0, 3, ..., 49998 are kept and 49999 is added. The added last frame can bring the
  // count to maxFrames + 1. The inner max keeps a limit of 0 from dividing by zero.
  const size_t every =
      std::max<size_t>(1, (total + maxFrames - 1) / std::max<size_t>(1, maxFrames));
  std::vector<size_t> out;
  for (size_t f = 0; f < total; f += every) out.push_back(f);
  // back() needs a non-empty list, so the run must have at least one frame.
  if (out.back() != total - 1) out.push_back(total - 1);
  return out;
}

// All names are gathered first, so that a core which does not itself occur as a vessel in the run
// is passed over. If no core qualifies, the first vessel of the first frame is taken, or an empty
// name when that frame has none.
std::string DefaultReference(const RecordedRun& run) {
  std::map<std::string, bool> names;
  for (const RecordedFrame& f : run.frames)
    for (const RecordedVessel& v : f.vessels) names[v.name] = true;
  for (const RecordedFrame& f : run.frames)
    for (const RecordedVessel& v : f.vessels)
      if (!v.core.empty() && names.count(v.core)) return v.core;
  return run.frames.front().vessels.empty() ? std::string()
                                            : run.frames.front().vessels.front().name;
}

// Mesh files, each read once; the index of a file in the page's mesh list, or -1.
class MeshLibrary {
 public:
  MeshLibrary(const std::filesystem::path& meshDir, std::vector<std::string>& warnings, Blob& blob)
      : meshDir_(meshDir), warnings_(warnings), blob_(blob) {}

  int IndexOf(const std::string& name) {
    const auto known = byName_.find(name);
    if (known != byName_.end()) return known->second;
    int& index = byName_[name];
    // Stored before the file is looked for, so a mesh that fails is remembered as -1 and later
    // scenes naming it neither retry nor warn again. The reference into the map stays valid, as
    // nothing else is inserted meanwhile.
    index = -1;
    const auto file = sim::ResolveMeshFile(name, meshDir_);
    if (!file) {
      const bool hasExtension = std::filesystem::path(name).extension() == ".msh";
      warnings_.push_back(fmt::format("{}{}: mesh file not found; drawn without it",
                                      (meshDir_ / name).string(), hasExtension ? "" : ".msh"));
      return index;
    }
    try {
      meshes_.push_back(MeshBinary(sim::ReadMeshFile(*file), blob_));
      // Reached only when reading and packing succeeded; after an InputError nothing was appended
      // to meshes_, so the indices given out earlier still fit.
      index = static_cast<int>(meshes_.size() - 1);
    } catch (const sim::InputError& e) {
      warnings_.push_back(e.what() + std::string("; drawn without it"));
    }
    return index;
  }
  json ToJson() const { return meshes_; }

 private:
  std::filesystem::path meshDir_;
  std::vector<std::string>& warnings_;
  Blob& blob_;
  std::map<std::string, int> byName_;
  json meshes_ = json::array();
};

// frame is the page's frame number, not the trace's. The scene must have "meshes" and
// "animations", because operator[] on a const json does not allow a missing key; beacons and
// thrusters may be absent and become empty lists.
json PageScene(const json& scene, size_t frame, MeshLibrary& meshes) {
  json out = {{"from", frame}};
  json list = json::array();
  for (const json& m : scene["meshes"]) {
    const json& file = m["file"];
    list.push_back({{"mesh", file.is_string() ? meshes.IndexOf(file.get<std::string>()) : -1},
                    {"offset", m["offset"]},
                    {"visibility", m["visibility"]}});
  }
  out["meshes"] = std::move(list);
  out["initial"] = scene["animations"]["initial"];
  out["components"] = scene["animations"]["components"];
  out["beacons"] = scene.value("beacons", json::array());
  out["thrusters"] = scene.value("thrusters", json::array());
  return out;
}

// How many of each kind of channel a vessel needs over the whole run.
struct VesselShape {
  // The counts are the largest seen in any frame, so one fixed block of columns fits the vessel
  // throughout.
  size_t animations = 0, beacons = 0, thrusters = 0;
  bool grapple = false, camera = false;
};

// Everything the page keeps of one vessel.
struct VesselTracks {
  VesselTracks(std::string n, std::string c) : name(std::move(n)), className(std::move(c)) {}

  std::string name, className;
  json slots = json::object();
  PageVesselSlots at;
  VesselShape shape;
  json scenes = json::array();
  Changes held, status, glowing, reached, lost, emissive;
  bool hasArm = false;

  // Maps the keys of DiscreteValuesOf to their lists. Any key not tested here ends up in emissive,
  // so a new discrete value needs a branch of its own.
  Changes& ChangesNamed(const std::string& key) {
    if (key == "held") return held;
    if (key == "status") return status;
    if (key == "glowing") return glowing;
    if (key == "reached") return reached;
    if (key == "lost") return lost;
    return emissive;
  }

  json ToJson() {
    json out = {{"name", name}, {"class", className}, {"scenes", nullptr}};
    // Moves the scenes out, so a second call would give a vessel without them.
    out["scenes"] = std::move(scenes);
    if (shape.grapple) out["held"] = held.ToJson();
    if (hasArm) {
      out["status"] = status.ToJson();
      out["glowing"] = glowing.ToJson();
      out["reached"] = reached.ToJson();
      out["lost"] = lost.ToJson();
    }
    if (!emissive.Empty()) out["emissive"] = emissive.ToJson();
    return out;
  }
};

class PageBuilder {
 public:
  PageBuilder(const RecordedRun& run, const PageSettings& settings, PageData& page)
      : run_(run),
        page_(page),
        meshes_(settings.meshDir, page.warnings, blob_),
        plots_(settings.plots),
        frames_(SampledFrames(run.frames.size(), settings.maxFrames)) {
    // Keeps relative poses defined when the run offers no reference vessel: with the identity,
    // they keep the outer frame's axes.
    reference_.rot = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  }

  void SetReferenceStart(const RecordedVessel* v) {
    if (v) reference_ = *v;
  }

  // f counts the trace's frames and next the page's; columns, change lists and scenes are all
  // written with next. Every trace frame is visited, even those not kept, because scenes and HUD
  // lists are recorded only where they change and would otherwise be lost.
  void Build(const std::string& reference) {
    page_.reference = reference;
    page_.frames = frames_.size();
    CreateLayout();
    std::map<std::string, json> pendingScenes;
    std::vector<uint32_t> drawing;  // the HUD's list in force, over every frame read
    size_t next = 0;                // index into frames_
    for (size_t f = 0; f < run_.frames.size(); ++f) {
      const RecordedFrame& frame = run_.frames[f];
      for (const RecordedVessel& v : frame.vessels)
        if (v.scene) pendingScenes[v.name] = *v.scene;
      // A HUD without a draw list leaves the previous list in force; a frame without a HUD empties
      // it.
      if (frame.hud && frame.hud->draw) drawing = *frame.hud->draw;
      if (!frame.hud) drawing.clear();
      if (next >= frames_.size() || frames_[next] != f) continue;
      // Must come before the vessels are recorded, as their poses are taken relative to this
      // frame's reference.
      UpdateReference(frame);
      RecordHead(next, frame.t);
      for (const RecordedVessel& v : frame.vessels) {
        VesselTracks& t = vessels_[index_.at(v.name)];
        if (const auto scene = pendingScenes.find(v.name); scene != pendingScenes.end()) {
          t.scenes.push_back(PageScene(scene->second, next, meshes_));
          pendingScenes.erase(scene);
        }
        Record(next, v, t);
      }
      for (VesselTracks& t : vessels_)
        if (!seen_.count(t.name)) columns_[t.at.present].Set(next, 0);
      seen_.clear();
      RecordHud(next, frame.hud ? drawing : std::vector<uint32_t>{});
      ++next;
    }
    Finish();
  }

 private:
  // Returns the index of the first new column. With a count of 0 it adds nothing and returns the
  // index the next column will get.
  size_t AddColumns(size_t count, double step) {
    const size_t first = columns_.size();
    for (size_t k = 0; k < count; ++k) columns_.emplace_back(step, frames_.size());
    return first;
  }

  // The order of the AddColumns calls is the page's layout. The head takes 1 + 3 + 3 + 4 = 11
  // columns, so the first vessel has present at 11, pos at 12, quat at 15, vel at 19 and its
  // animations from 22.
  void CreateLayout() {
    std::map<std::string, VesselShape> shapes;
    for (const RecordedFrame& f : run_.frames) {
      for (const RecordedVessel& v : f.vessels) {
        if (!index_.count(v.name)) {
          // The same position serves order_ and later vessels_, which is filled in that order;
          // Build relies on it to find a vessel's tracks.
          index_[v.name] = order_.size();
          order_.push_back({v.name, v.className});
        }
        VesselShape& s = shapes[v.name];
        s.animations = std::max(s.animations, v.animations.size());
        s.beacons = std::max(s.beacons, v.beacons.size());
        s.thrusters = std::max(s.thrusters, v.thrusters.size());
        s.grapple = s.grapple || v.grapple.has_value();
        s.camera = s.camera || v.camera.has_value();
      }
    }
    AddColumns(1, kTimeStep);
    AddColumns(3, kRefPosStep);
    AddColumns(3, kRefVelStep);
    AddColumns(4, kSteps.unit);
    vessels_.reserve(order_.size());
    for (const auto& [name, className] : order_) {
      VesselTracks& t = vessels_.emplace_back(name, className);
      t.shape = shapes[name];
      PageVesselSlots& at = t.at;
      at.present = AddColumns(1, 1);
      at.pos = AddColumns(3, kSteps.pos);
      at.quat = AddColumns(4, kSteps.unit);
      at.vel = AddColumns(3, kSteps.vel);
      t.slots = {{"present", at.present}, {"pos", at.pos}, {"quat", at.quat}, {"vel", at.vel}};
      at.anim = AddColumns(t.shape.animations, kSteps.unit);
      at.animCount = t.shape.animations;
      t.slots["anim"] = {at.anim, at.animCount};
      at.beacons = columns_.size();
      at.beaconCount = t.shape.beacons;
      // Seven columns per beacon, one for active, three for colour and three for position, so
      // beacon b starts at at.beacons + 7 * b.
      for (size_t b = 0; b < t.shape.beacons; ++b) {
        AddColumns(1, 1);
        AddColumns(3, kSteps.colour);
        AddColumns(3, kSteps.pos);
      }
      t.slots["beacons"] = {at.beacons, at.beaconCount};
      // Nine columns, of which only the first is noted; the slot is left out altogether for a
      // vessel that has no grapple in any frame.
      if (t.shape.grapple) {
        at.grapple = AddColumns(3, kSteps.pos);
        AddColumns(6, kSteps.unit);
        t.slots["grapple"] = *at.grapple;
      }
      at.thrusters = AddColumns(t.shape.thrusters, kSteps.level);
      at.thrusterCount = t.shape.thrusters;
      t.slots["thrusters"] = {at.thrusters, at.thrusterCount};
      if (t.shape.camera) {
        at.camera = AddColumns(3, kSteps.pos);
        AddColumns(4, kSteps.unit);
        t.slots["camera"] = *at.camera;
      }
    }
  }

  // A frame without the reference vessel leaves the last pose in place, so the view stays where it
  // was.
  void UpdateReference(const RecordedFrame& frame) {
    for (const RecordedVessel& v : frame.vessels)
      if (v.name == page_.reference) reference_ = v;
  }

  void SetAll(size_t frame, size_t first, const double* values, size_t count) {
    for (size_t k = 0; k < count; ++k) columns_[first + k].Set(frame, values[k]);
  }

  // The literal columns 0, 1, 4 and 7 must agree with the head laid out in CreateLayout and named
  // in Finish. A reference without a recorded velocity counts as at rest.
  void RecordHead(size_t frame, double t) {
    columns_[0].Set(frame, t);
    SetAll(frame, 1, reference_.pos.data(), 3);
    const std::array<double, 3> vel = reference_.vel.value_or(std::array<double, 3>{});
    SetAll(frame, 4, vel.data(), 3);
    const auto q = QuaternionOf(reference_.rot);
    SetAll(frame, 7, q.data(), 4);
  }

  void Record(size_t frame, const RecordedVessel& v, VesselTracks& t) {
    seen_.insert(v.name);
    PutVesselRow(t.at, reference_, v,
                 [&](size_t column, double value) { columns_[column].Set(frame, value); });
    const json values = DiscreteValuesOf(v);
    for (const auto& [key, value] : values.items()) t.ChangesNamed(key).Set(frame, value);
    // Once set it stays set, so a vessel with a status in any kept frame gets all four arm lists
    // in ToJson.
    t.hasArm = t.hasArm || values.contains("status");
  }

  // The HUD's lists: a change whenever the list differs from the one before, each as
  // what changed, as the trace has it: frame, at, keep_end, count, then the indices of the
  // commands put between (renumbered to the commands the page uses).
  void RecordHud(size_t frame, const std::vector<uint32_t>& list) {
    // hudStarted_ makes the first kept frame write an entry even when its list is empty.
    if (hudStarted_ && list == hudLast_) return;
    const size_t common = std::min(list.size(), hudLast_.size());
    size_t at = 0, keepEnd = 0;
    while (at < common && list[at] == hudLast_[at]) ++at;
    // The bound keeps the common start and end from overlapping: going from [5] to [5, 5], the
    // single old command counts as start only. Going from [1, 2, 3, 4] to [1, 9, 4] gives at = 1,
    // keepEnd = 1 and one command put between.
    while (keepEnd < common - at &&
           list[list.size() - 1 - keepEnd] == hudLast_[hudLast_.size() - 1 - keepEnd])
      ++keepEnd;
    hudStarted_ = true;
    hudLast_ = list;
    ++hudChanges_;
    for (size_t x : {frame, at, keepEnd, list.size() - at - keepEnd})
      hudStream_.push_back(static_cast<int32_t>(x));
    for (size_t k = at; k < list.size() - keepEnd; ++k) {
      // Commands are numbered by first use, so those that no kept frame shows stay out of the
      // page: 40, 7, 40 become 0, 1, 0 with hudCommands_ = [40, 7].
      const auto [it, added] = hudIndex_.try_emplace(list[k], hudCommands_.size());
      if (added) hudCommands_.push_back(list[k]);
      hudStream_.push_back(static_cast<int32_t>(it->second));
    }
  }

  void Finish() {
    json vessels = json::array();
    json slots = json::array();
    for (VesselTracks& t : vessels_) {
      if (t.scenes.empty())
        page_.warnings.push_back(fmt::format(
            "vessel {}: the trace does not say what it looks like (a trace from an older "
            "vexa-sim); drawn as a marker",
            t.name));
      vessels.push_back(t.ToJson());
      slots.push_back(t.slots);
    }
    json columns = json::array();
    // Encode appends to the blob, so this must run once and before the blob is deflated below.
    for (Column& c : columns_) columns.push_back(c.Encode(blob_));
    std::string commands = "[";
    for (size_t k = 0; k < hudCommands_.size(); ++k) {
      if (k) commands += ",";
      // Each command is already JSON text; joined with commas and brackets they are parsed in one
      // go. at() throws if the trace names a command it does not hold.
      commands += run_.hudCommands.at(hudCommands_[k]);
    }
    commands += "]";
    const size_t hudAt = blob_.Add(hudStream_);
    const json plots = plots_ ? PackPlots(*plots_, blob_) : json();
    json timeline = json::array();
    for (const TimelineEntry& e : run_.timeline)
      timeline.push_back({{"t", e.simt}, {"vessel", e.vessel}, {"text", e.text}});
    page_.data = {
        {"format", 2},
        {"reference", page_.reference},
        {"frames", frames_.size()},
        {"layout",
         {{"width", columns_.size()},
          {"head", {{"t", 0}, {"refPos", 1}, {"refVel", 4}, {"refQuat", 7}}},
          {"vessels", slots}}},
        {"columns", nullptr},
        {"meshes", meshes_.ToJson()},
        {"vessels", nullptr},
        {"hud",
         {{"commands", json::parse(commands)},
          {"lists", {{"at", hudAt}, {"changes", hudChanges_}, {"ints", hudStream_.size()}}}}},
        {"timeline", timeline},
        {"blob", Base64(Deflate(blob_.Bytes()))}};
    if (plots_) page_.data["plots"] = plots;
    // Moved in, not copied: a page of many vessels holds much.
    page_.data["columns"] = std::move(columns);
    page_.data["vessels"] = std::move(vessels);
  }

  const RecordedRun& run_;
  PageData& page_;
  // Shared by the meshes, columns, HUD stream and plots; meshes_ keeps a reference to it.
  Blob blob_;
  MeshLibrary meshes_;
  // Refers into the caller's settings, which must outlive the builder.
  const std::optional<json>& plots_;
  // Trace indices of the kept frames, ascending; the position in this list is the page's frame
  // number.
  std::vector<size_t> frames_;
  std::map<std::string, size_t> index_;
  std::vector<std::pair<std::string, std::string>> order_;
  std::vector<VesselTracks> vessels_;
  std::vector<Column> columns_;
  std::set<std::string> seen_;
  // The reference vessel's latest record at a kept frame, or its first record before it has
  // appeared.
  RecordedVessel reference_;
  bool hudStarted_ = false;
  std::vector<uint32_t> hudLast_;
  size_t hudChanges_ = 0;
  std::vector<int32_t> hudStream_;
  std::map<uint32_t, size_t> hudIndex_;
  std::vector<uint32_t> hudCommands_;
};

// The reference vessel's first record, for the frames before it appears.
const RecordedVessel* FirstRecordOf(const RecordedRun& run, const std::string& name) {
  for (const RecordedFrame& f : run.frames)
    for (const RecordedVessel& v : f.vessels)
      if (v.name == name) return &v;
  return nullptr;
}

}  // namespace

PageData MakePageData(const RecordedRun& run, const PageSettings& settings,
                      const std::string& traceFile) {
  PageData page;
  const std::string reference = settings.reference.value_or(DefaultReference(run));
  const RecordedVessel* first = FirstRecordOf(run, reference);
  // Only a name that was asked for can fail here. A default that matches no vessel goes on with
  // the builder's identity attitude.
  if (!first && settings.reference)
    throw sim::InputError(
        {traceFile, 0, fmt::format("no vessel named '{}' in the trace", reference)});
  PageBuilder builder(run, settings, page);
  // Must precede Build, whose first frames may come before the reference vessel's first
  // appearance.
  builder.SetReferenceStart(first);
  builder.Build(reference);
  return page;
}

}  // namespace app
