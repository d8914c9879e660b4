#include "app/view/view_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/view/mesh_json.h"
#include "app/view/packed_plots.h"
#include "app/view/page_codec.h"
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
constexpr double kUnitStep = 1e-9;    // quaternions, animation states, directions
constexpr double kPosStep = 1e-6;     // m, relative to the reference
constexpr double kVelStep = 1e-5;     // m/s, relative to the reference
constexpr double kColourStep = 1e-4;  // colour components
constexpr double kLevelStep = 1e-4;   // thruster levels
constexpr size_t kHeadColumns = 11;   // t, reference position, velocity, attitude

// Frames never set take the nearest set one: an absent vessel keeps still, which packs well.
class Column {
 public:
  Column(double step, size_t frames) : step_(step), values_(frames, 0.0), set_(frames) {}
  void Set(size_t frame, double value) {
    values_[frame] = value;
    set_[frame] = true;
  }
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

json NameOrNull(const std::string& name) { return name.empty() ? json(nullptr) : json(name); }

// The frames the page keeps: every k-th and the last.
std::vector<size_t> SampledFrames(size_t total, size_t maxFrames) {
  const size_t every =
      std::max<size_t>(1, (total + maxFrames - 1) / std::max<size_t>(1, maxFrames));
  std::vector<size_t> out;
  for (size_t f = 0; f < total; f += every) out.push_back(f);
  if (out.back() != total - 1) out.push_back(total - 1);
  return out;
}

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

json PageScene(const json& scene, size_t frame, MeshLibrary& meshes) {
  json out = {{"from", frame}};
  json list = json::array();
  for (const json& m : scene["meshes"]) {
    const json& file = m["file"];
    list.push_back({{"mesh", file.is_string() ? meshes.IndexOf(file.get<std::string>()) : -1},
                    {"offset", m["offset"]},
                    {"visibility", m["visibility"]}});
  }
  out["meshes"] = list;
  out["initial"] = scene["animations"]["initial"];
  out["components"] = scene["animations"]["components"];
  out["beacons"] = scene.value("beacons", json::array());
  out["thrusters"] = scene.value("thrusters", json::array());
  return out;
}

// How many of each kind of channel a vessel needs over the whole run.
struct VesselShape {
  size_t animations = 0, beacons = 0, thrusters = 0;
  bool grapple = false, camera = false;
};

// Everything the page keeps of one vessel.
struct VesselTracks {
  VesselTracks(std::string n, std::string c) : name(std::move(n)), className(std::move(c)) {}

  std::string name, className;
  json slots = json::object();
  size_t present = 0, pos = 0, quat = 0, vel = 0, anim = 0, beacons = 0, grapple = 0, thrusters = 0,
         camera = 0;
  VesselShape shape;
  json scenes = json::array();
  Changes held, status, glowing, reached, lost, emissive;
  bool hasArm = false;

  json ToJson() const {
    json out = {{"name", name}, {"class", className}, {"scenes", scenes}};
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

// A vector from the global frame into the reference's.
std::array<double, 3> TurnBack(const std::array<double, 9>& r, const std::array<double, 3>& v) {
  return {r[0] * v[0] + r[3] * v[1] + r[6] * v[2], r[1] * v[0] + r[4] * v[1] + r[7] * v[2],
          r[2] * v[0] + r[5] * v[1] + r[8] * v[2]};
}

class PageBuilder {
 public:
  PageBuilder(const RecordedRun& run, const PageSettings& settings, PageData& page)
      : run_(run),
        page_(page),
        meshes_(settings.meshDir, page.warnings, blob_),
        plots_(settings.plots),
        frames_(SampledFrames(run.frames.size(), settings.maxFrames)) {
    reference_.rot = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  }

  void SetReferenceStart(const RecordedVessel* v) {
    if (v) reference_ = *v;
  }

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
      if (frame.hud && frame.hud->draw) drawing = *frame.hud->draw;
      if (!frame.hud) drawing.clear();
      if (next >= frames_.size() || frames_[next] != f) continue;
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
        if (!seen_.count(t.name)) columns_[t.present].Set(next, 0);
      seen_.clear();
      RecordHud(next, frame.hud ? drawing : std::vector<uint32_t>{});
      ++next;
    }
    Finish();
  }

 private:
  size_t AddColumns(size_t count, double step) {
    const size_t first = columns_.size();
    for (size_t k = 0; k < count; ++k) columns_.emplace_back(step, frames_.size());
    return first;
  }

  void CreateLayout() {
    std::map<std::string, VesselShape> shapes;
    for (const RecordedFrame& f : run_.frames) {
      for (const RecordedVessel& v : f.vessels) {
        if (!index_.count(v.name)) {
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
    AddColumns(4, kUnitStep);
    vessels_.reserve(order_.size());
    for (const auto& [name, className] : order_) {
      VesselTracks& t = vessels_.emplace_back(name, className);
      t.shape = shapes[name];
      t.present = AddColumns(1, 1);
      t.pos = AddColumns(3, kPosStep);
      t.quat = AddColumns(4, kUnitStep);
      t.vel = AddColumns(3, kVelStep);
      t.slots = {{"present", t.present}, {"pos", t.pos}, {"quat", t.quat}, {"vel", t.vel}};
      t.anim = AddColumns(t.shape.animations, kUnitStep);
      t.slots["anim"] = {t.anim, t.shape.animations};
      t.beacons = columns_.size();
      for (size_t b = 0; b < t.shape.beacons; ++b) {
        AddColumns(1, 1);
        AddColumns(3, kColourStep);
        AddColumns(3, kPosStep);
      }
      t.slots["beacons"] = {t.beacons, t.shape.beacons};
      if (t.shape.grapple) {
        t.grapple = AddColumns(3, kPosStep);
        AddColumns(6, kUnitStep);
        t.slots["grapple"] = t.grapple;
      }
      t.thrusters = AddColumns(t.shape.thrusters, kLevelStep);
      t.slots["thrusters"] = {t.thrusters, t.shape.thrusters};
      if (t.shape.camera) {
        t.camera = AddColumns(3, kPosStep);
        AddColumns(4, kUnitStep);
        t.slots["camera"] = t.camera;
      }
    }
  }

  void UpdateReference(const RecordedFrame& frame) {
    for (const RecordedVessel& v : frame.vessels)
      if (v.name == page_.reference) reference_ = v;
  }

  void SetAll(size_t frame, size_t first, const double* values, size_t count) {
    for (size_t k = 0; k < count; ++k) columns_[first + k].Set(frame, values[k]);
  }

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
    columns_[t.present].Set(frame, 1);
    const Pose rel = RelativeTo(Pose{reference_.pos, reference_.rot}, Pose{v.pos, v.rot});
    SetAll(frame, t.pos, rel.pos.data(), 3);
    const auto q = QuaternionOf(rel.rot);
    SetAll(frame, t.quat, q.data(), 4);
    if (v.vel) {
      const std::array<double, 3> refVel = reference_.vel.value_or(std::array<double, 3>{});
      const std::array<double, 3> d{(*v.vel)[0] - refVel[0], (*v.vel)[1] - refVel[1],
                                    (*v.vel)[2] - refVel[2]};
      const auto inRef = TurnBack(reference_.rot, d);
      SetAll(frame, t.vel, inRef.data(), 3);
    }
    SetAll(frame, t.anim, v.animations.data(), std::min(v.animations.size(), t.shape.animations));
    for (size_t b = 0; b < v.beacons.size() && b < t.shape.beacons; ++b) {
      const TraceBeacon& beacon = v.beacons[b];
      const size_t at = t.beacons + 7 * b;
      columns_[at].Set(frame, beacon.active ? 1.0 : 0.0);
      SetAll(frame, at + 1, beacon.col.data(), 3);
      SetAll(frame, at + 4, beacon.pos.data(), 3);
    }
    if (v.grapple) {
      SetAll(frame, t.grapple, v.grapple->data(), 9);
      t.held.Set(frame, NameOrNull(v.held));
    }
    SetAll(frame, t.thrusters, v.thrusters.data(), std::min(v.thrusters.size(), t.shape.thrusters));
    if (v.camera) SetAll(frame, t.camera, v.camera->data(), 7);
    if (v.armStatus) {
      t.hasArm = true;
      t.status.Set(frame, *v.armStatus);
      t.glowing.Set(frame, NameOrNull(v.glowing));
      t.reached.Set(frame, v.targetReached);
      t.lost.Set(frame, v.payloadsLost);
    }
    if (!v.emissive.empty()) {
      json colours = json::array();
      for (const std::vector<double>& mesh : v.emissive) {
        json list = json::array();
        for (double c : mesh) list.push_back(Rounded(c, 3));
        colours.push_back(list);
      }
      t.emissive.Set(frame, colours);
    }
  }

  // The HUD's lists: a change whenever the list differs from the one before, each as
  // what changed, as the trace has it: frame, at, keep_end, count, then the indices of the
  // commands put between (renumbered to the commands the page uses).
  void RecordHud(size_t frame, const std::vector<uint32_t>& list) {
    if (hudStarted_ && list == hudLast_) return;
    const size_t common = std::min(list.size(), hudLast_.size());
    size_t at = 0, keepEnd = 0;
    while (at < common && list[at] == hudLast_[at]) ++at;
    while (keepEnd < common - at &&
           list[list.size() - 1 - keepEnd] == hudLast_[hudLast_.size() - 1 - keepEnd])
      ++keepEnd;
    hudStarted_ = true;
    hudLast_ = list;
    ++hudChanges_;
    for (size_t x : {frame, at, keepEnd, list.size() - at - keepEnd})
      hudStream_.push_back(static_cast<int32_t>(x));
    for (size_t k = at; k < list.size() - keepEnd; ++k) {
      const auto [it, added] = hudIndex_.try_emplace(list[k], hudCommands_.size());
      if (added) hudCommands_.push_back(list[k]);
      hudStream_.push_back(static_cast<int32_t>(it->second));
    }
  }

  void Finish() {
    json vessels = json::array();
    json slots = json::array();
    for (const VesselTracks& t : vessels_) {
      if (t.scenes.empty())
        page_.warnings.push_back(fmt::format(
            "vessel {}: the trace does not say what it looks like (a trace from an older "
            "vexa-sim); drawn as a marker",
            t.name));
      vessels.push_back(t.ToJson());
      slots.push_back(t.slots);
    }
    json columns = json::array();
    for (Column& c : columns_) columns.push_back(c.Encode(blob_));
    std::string commands = "[";
    for (size_t k = 0; k < hudCommands_.size(); ++k) {
      if (k) commands += ",";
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
        {"columns", columns},
        {"meshes", meshes_.ToJson()},
        {"vessels", vessels},
        {"hud",
         {{"commands", json::parse(commands)},
          {"lists", {{"at", hudAt}, {"changes", hudChanges_}, {"ints", hudStream_.size()}}}}},
        {"timeline", timeline},
        {"blob", Base64(Deflate(blob_.Bytes()))}};
    if (plots_) page_.data["plots"] = plots;
  }

  const RecordedRun& run_;
  PageData& page_;
  Blob blob_;
  MeshLibrary meshes_;
  const std::optional<json>& plots_;
  std::vector<size_t> frames_;
  std::map<std::string, size_t> index_;
  std::vector<std::pair<std::string, std::string>> order_;
  std::vector<VesselTracks> vessels_;
  std::vector<Column> columns_;
  std::set<std::string> seen_;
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
  if (!first && settings.reference)
    throw sim::InputError(
        {traceFile, 0, fmt::format("no vessel named '{}' in the trace", reference)});
  PageBuilder builder(run, settings, page);
  builder.SetReferenceStart(first);
  builder.Build(reference);
  return page;
}

}  // namespace app
