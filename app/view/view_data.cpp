#include "app/view/view_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "app/view/mesh_json.h"
#include "app/view/relative_pose.h"
#include "sim/base/diagnostics.h"
#include "sim/visual/mesh_cache.h"
#include "sim/visual/msh_reader.h"

namespace app {
namespace {

using json = nlohmann::json;

constexpr int kPosDecimals = 6;  // m
constexpr int kQuatDecimals = 9;
constexpr int kStateDecimals = 9;  // animation states 0..1
constexpr int kColourDecimals = 4;

// One value per frame, `stride` numbers each; frames never set take the nearest set one.
class Track {
 public:
  Track(size_t stride, size_t frames)
      : stride_(stride), rows_(stride * frames, 0.0), set_(frames) {}

  void Set(size_t frame, const double* values, size_t count, int decimals) {
    for (size_t i = 0; i < stride_; ++i)
      rows_[frame * stride_ + i] = i < count ? Rounded(values[i], decimals) : 0.0;
    set_[frame] = true;
  }
  bool Empty() const { return std::find(set_.begin(), set_.end(), true) == set_.end(); }

  json ToJson() {
    FillGaps();
    json out = {{"stride", stride_}};
    out["rows"] = Constant() ? std::vector<double>(rows_.begin(), rows_.begin() + stride_) : rows_;
    return out;
  }

 private:
  void CopyRow(size_t from, size_t to) {
    std::copy_n(rows_.begin() + from * stride_, stride_, rows_.begin() + to * stride_);
  }
  void FillGaps() {
    std::optional<size_t> last;
    for (size_t f = 0; f < set_.size(); ++f) {
      if (set_[f])
        last = f;
      else if (last)
        CopyRow(*last, f);
    }
    const auto first = std::find(set_.begin(), set_.end(), true);
    if (first == set_.end()) return;
    for (size_t f = 0; f < static_cast<size_t>(first - set_.begin()); ++f)
      CopyRow(first - set_.begin(), f);
  }
  bool Constant() const {
    for (size_t i = stride_; i < rows_.size(); ++i)
      if (rows_[i] != rows_[i % stride_]) return false;
    return true;
  }

  size_t stride_;
  std::vector<double> rows_;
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
  MeshLibrary(const std::filesystem::path& meshDir, std::vector<std::string>& warnings)
      : meshDir_(meshDir), warnings_(warnings) {}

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
      meshes_.push_back(MeshJson(sim::ReadMeshFile(*file)));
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
  return out;
}

// Everything the page keeps of one vessel.
struct VesselTracks {
  VesselTracks(std::string n, std::string c, size_t frames, size_t animCount, size_t beaconCount)
      : name(std::move(n)),
        className(std::move(c)),
        pos(3, frames),
        quat(4, frames),
        anim(animCount, frames),
        beacons(7 * beaconCount, frames),
        grapple(9, frames) {}

  std::string name, className;
  std::vector<std::array<size_t, 2>> present;
  json scenes = json::array();
  Track pos, quat, anim, beacons, grapple;
  Changes held, status, glowing;
  bool hasArm = false;

  void MarkPresent(size_t frame) {
    if (!present.empty() && present.back()[1] + 1 == frame)
      present.back()[1] = frame;
    else
      present.push_back({frame, frame});
  }

  json ToJson() {
    json out = {{"name", name},          {"class", className},         {"present", present},
                {"scenes", scenes},      {"pos", pos.ToJson()},        {"quat", quat.ToJson()},
                {"anim", anim.ToJson()}, {"beacons", beacons.ToJson()}};
    if (!grapple.Empty()) {
      out["grapple"] = grapple.ToJson();
      out["held"] = held.ToJson();
    }
    if (hasArm) {
      out["status"] = status.ToJson();
      out["glowing"] = glowing.ToJson();
    }
    return out;
  }
};

class PageBuilder {
 public:
  PageBuilder(const RecordedRun& run, const PageSettings& settings, PageData& page)
      : run_(run),
        page_(page),
        meshes_(settings.meshDir, page.warnings),
        frames_(SampledFrames(run.frames.size(), settings.maxFrames)) {}

  void SetReferenceStart(const Pose& p) { reference_ = p; }

  void Build(const std::string& reference) {
    page_.reference = reference;
    page_.frames = frames_.size();
    CreateTracks();
    std::map<std::string, json> pendingScenes;
    size_t next = 0;  // index into frames_
    for (size_t f = 0; f < run_.frames.size(); ++f) {
      for (const RecordedVessel& v : run_.frames[f].vessels)
        if (v.scene) pendingScenes[v.name] = *v.scene;
      if (next >= frames_.size() || frames_[next] != f) continue;
      const RecordedFrame& frame = run_.frames[f];
      UpdateReference(frame);
      for (const RecordedVessel& v : frame.vessels) {
        VesselTracks& t = vessels_[index_.at(v.name)];
        if (const auto scene = pendingScenes.find(v.name); scene != pendingScenes.end()) {
          t.scenes.push_back(PageScene(scene->second, next, meshes_));
          pendingScenes.erase(scene);
        }
        Record(next, v, t);
      }
      ++next;
    }
    Finish();
  }

 private:
  void CreateTracks() {
    std::map<std::string, std::pair<size_t, size_t>> sizes;  // animations, beacons
    for (const RecordedFrame& f : run_.frames) {
      for (const RecordedVessel& v : f.vessels) {
        if (!index_.count(v.name)) {
          index_[v.name] = order_.size();
          order_.push_back({v.name, v.className});
        }
        auto& s = sizes[v.name];
        s.first = std::max(s.first, v.animations.size());
        s.second = std::max(s.second, v.beacons.size());
      }
    }
    vessels_.reserve(order_.size());
    for (const auto& [name, className] : order_)
      vessels_.emplace_back(name, className, frames_.size(), sizes[name].first, sizes[name].second);
  }

  void UpdateReference(const RecordedFrame& frame) {
    for (const RecordedVessel& v : frame.vessels)
      if (v.name == page_.reference) reference_ = Pose{v.pos, v.rot};
  }

  void Record(size_t frame, const RecordedVessel& v, VesselTracks& t) {
    t.MarkPresent(frame);
    const Pose rel = RelativeTo(reference_, Pose{v.pos, v.rot});
    t.pos.Set(frame, rel.pos.data(), 3, kPosDecimals);
    const auto q = QuaternionOf(rel.rot);
    t.quat.Set(frame, q.data(), 4, kQuatDecimals);
    t.anim.Set(frame, v.animations.data(), v.animations.size(), kStateDecimals);
    std::vector<double> beacons;
    for (const TraceBeacon& b : v.beacons) {
      beacons.push_back(b.active ? 1.0 : 0.0);
      for (double c : b.col) beacons.push_back(Rounded(c, kColourDecimals));
      for (double p : b.pos) beacons.push_back(p);
    }
    t.beacons.Set(frame, beacons.data(), beacons.size(), kPosDecimals);
    if (v.grapple) {
      t.grapple.Set(frame, v.grapple->data(), 9, kPosDecimals);
      t.held.Set(frame, NameOrNull(v.held));
    }
    if (v.armStatus) {
      t.hasArm = true;
      t.status.Set(frame, *v.armStatus);
      t.glowing.Set(frame, NameOrNull(v.glowing));
    }
  }

  void Finish() {
    json times = json::array();
    for (size_t f : frames_) times.push_back(run_.frames[f].t);
    json vessels = json::array();
    for (VesselTracks& t : vessels_) {
      if (t.scenes.empty())
        page_.warnings.push_back(fmt::format(
            "vessel {}: the trace does not say what it looks like (a trace from an older "
            "vexa-sim); drawn as a marker",
            t.name));
      vessels.push_back(t.ToJson());
    }
    json timeline = json::array();
    for (const TimelineEntry& e : run_.timeline)
      timeline.push_back({{"t", e.simt}, {"vessel", e.vessel}, {"text", e.text}});
    page_.data = {{"reference", page_.reference},
                  {"t", times},
                  {"meshes", meshes_.ToJson()},
                  {"vessels", vessels},
                  {"timeline", timeline}};
  }

  const RecordedRun& run_;
  PageData& page_;
  MeshLibrary meshes_;
  std::vector<size_t> frames_;
  std::map<std::string, size_t> index_;
  std::vector<std::pair<std::string, std::string>> order_;
  std::vector<VesselTracks> vessels_;
  Pose reference_;
};

// The reference vessel's first pose, for the frames before it appears.
Pose FirstPoseOf(const RecordedRun& run, const std::string& name) {
  for (const RecordedFrame& f : run.frames)
    for (const RecordedVessel& v : f.vessels)
      if (v.name == name) return Pose{v.pos, v.rot};
  return Pose{};
}

}  // namespace

PageData MakePageData(const RecordedRun& run, const PageSettings& settings,
                      const std::string& traceFile) {
  PageData page;
  const std::string reference = settings.reference.value_or(DefaultReference(run));
  bool found = false;
  for (const RecordedFrame& f : run.frames)
    for (const RecordedVessel& v : f.vessels) found = found || v.name == reference;
  if (!found && settings.reference)
    throw sim::InputError(
        {traceFile, 0, fmt::format("no vessel named '{}' in the trace", reference)});
  PageBuilder builder(run, settings, page);
  builder.SetReferenceStart(FirstPoseOf(run, reference));
  builder.Build(reference);
  return page;
}

}  // namespace app
