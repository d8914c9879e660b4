#include "app/trace/trace_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

#include "host/win32.h"

namespace app {
namespace {

// Appends JSON values to a string as nlohmann's dump(-1, ' ', false, replace) writes them:
// numbers by its own shortest round-trip conversion ("1.0", "1e-05", null for NaN and
// infinities), strings with its escapes. Keys are written by the callers as literals.
class JsonText {
 public:
  explicit JsonText(std::string& out) : out_(out) {}

  void Raw(std::string_view text) { out_.append(text); }
  void Char(char c) { out_.push_back(c); }

  void Number(double x) {
    if (!std::isfinite(x)) return Raw("null");
    char buffer[64];
    const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, x);
    out_.append(buffer, static_cast<size_t>(end - buffer));
  }
  void Integer(long long i) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, i);
    out_.append(buffer, static_cast<size_t>(result.ptr - buffer));
  }
  void Unsigned(unsigned long long u) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, u);
    out_.append(buffer, static_cast<size_t>(result.ptr - buffer));
  }
  void Bool(bool b) { Raw(b ? "true" : "false"); }

  // Plain printable ASCII is copied as it is; anything that needs an escape, or bytes past
  // ASCII (which may be invalid UTF-8, replaced), go through nlohmann's own serializer.
  void String(std::string_view s) {
    const bool plain = std::all_of(s.begin(), s.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
    });
    if (!plain) {
      Raw(nlohmann::ordered_json(std::string(s))
              .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
      return;
    }
    Char('"');
    Raw(s);
    Char('"');
  }
  void TextOrNull(std::string_view s) { s.empty() ? Raw("null") : String(s); }

  template <size_t N>
  void Numbers(const std::array<double, N>& values) {
    Numbers(values.data(), N);
  }
  void Numbers(const std::vector<double>& values) { Numbers(values.data(), values.size()); }
  void Numbers(const double* values, size_t n) {
    Char('[');
    for (size_t i = 0; i < n; ++i) {
      if (i) Char(',');
      Number(values[i]);
    }
    Char(']');
  }

  // [item, item, ...], each written by write(item).
  template <class Range, class Write>
  void Array(const Range& items, Write write) {
    Char('[');
    bool first = true;
    for (const auto& item : items) {
      if (!first) Char(',');
      first = false;
      write(item);
    }
    Char(']');
  }

 private:
  std::string& out_;
};

void WritePayload(JsonText& j, const PayloadState& p) {
  j.Raw("{\"has_payload\":");
  j.Bool(p.hasPayload);
  j.Raw(",\"payload\":");
  j.TextOrNull(p.payloadName);
  j.Raw(",\"added_mass\":");
  j.Number(p.addedMass);
  j.Raw(",\"payloads_lost\":");
  j.Unsigned(p.payloadsLost);
  j.Raw(",\"closest\":");
  if (p.closestName.empty()) {
    j.Raw("null");
  } else {
    j.Raw("{\"name\":");
    j.String(p.closestName);
    j.Raw(",\"distance\":");
    j.Number(p.closestDistance);
    j.Raw(",\"point\":");
    j.Numbers(p.closestPoint);
    j.Char('}');
  }
  j.Raw(",\"grapple_not_allowed\":");
  j.Bool(p.grappleNotAllowed);
  j.Raw(",\"highlight\":");
  j.Bool(p.highlightEnabled);
  j.Raw(",\"glowing\":");
  j.Bool(p.glowing);
  j.Raw(",\"status_lines\":");
  j.Array(p.statusLines, [&](const std::string& line) { j.String(line); });
  j.Char('}');
}

void WriteArm(JsonText& j, const ArmState& a) {
  j.Raw("{\"main_status\":");
  j.Integer(a.mainStatus);
  j.Raw(",\"control_mode\":");
  j.Integer(a.controlMode);
  j.Raw(",\"camera_mode\":");
  j.Integer(a.cameraMode);
  j.Raw(",\"joystick_cfg\":");
  j.Integer(a.joystickCfg);
  j.Raw(",\"target_sub_mode\":");
  j.Integer(a.targetSubMode);
  j.Raw(",\"core\":");
  j.String(a.coreName);
  j.Raw(",\"core_found\":");
  j.Bool(a.coreFound);
  j.Raw(",\"core_attached\":");
  j.Bool(a.coreAttached);
  j.Raw(",\"scale_factor\":");
  j.Number(a.scaleFactor);
  j.Raw(",\"platform_mesh\":");
  j.Integer(a.platformMesh);
  j.Raw(",\"load_factor\":");
  j.Number(a.loadFactor);
  j.Raw(",\"arm_point\":");
  j.Numbers(a.armPoint);
  j.Raw(",\"joints\":{");
  for (size_t k = 0; k < kArmJoints.size(); ++k) {
    if (k) j.Char(',');
    j.Char('"');
    j.Raw(kArmJoints[k].key);
    j.Raw("\":{\"stow\":");
    j.Integer(a.joints[k].stow);
    j.Raw(",\"angle\":");
    j.Number(a.joints[k].angle);
    j.Raw(",\"speed\":");
    j.Number(a.joints[k].speed);
    j.Char('}');
  }
  const PlatformState& p = a.platform;
  j.Raw("},\"platform\":{\"park\":");
  j.Integer(p.park);
  j.Raw(",\"position\":");
  j.Number(p.position);
  j.Raw(",\"speed\":");
  j.Number(p.speed);
  j.Raw(",\"command\":");
  j.Integer(p.command);
  j.Raw(",\"length\":");
  j.Number(p.length);
  const TargetState& t = a.target;
  j.Raw("},\"target\":{\"shown\":");
  j.Integer(t.shown);
  j.Raw(",\"azimuth\":");
  j.Number(t.azimuth);
  j.Raw(",\"elevation\":");
  j.Number(t.elevation);
  j.Raw(",\"reach\":");
  j.Number(t.reach);
  j.Raw(",\"marker_active\":");
  j.Bool(t.markerActive);
  j.Raw(",\"reached\":");
  j.Bool(t.reached);
  j.Raw(",\"pos\":");
  j.Numbers(t.pos);
  j.Raw(",\"offset\":");
  j.Numbers(t.offset);
  j.Raw("},\"payload\":");
  WritePayload(j, a.payload);
  j.Raw(",\"core_mass\":");
  a.coreMass ? j.Number(*a.coreMass) : j.Raw("null");
  j.Char('}');
}

void WriteComponent(JsonText& j, const SceneComponent& c) {
  j.Raw("{\"animation\":");
  j.Integer(c.animation);
  j.Raw(",\"range\":");
  j.Numbers(c.range);
  j.Raw(",\"type\":");
  j.String(c.type);
  if (c.mesh >= 0) {
    j.Raw(",\"mesh\":");
    j.Integer(c.mesh);
    j.Raw(",\"groups\":");
    j.Array(c.groups, [&](unsigned g) { j.Unsigned(g); });
  } else {
    j.Raw(",\"points\":");
    j.Array(c.points, [&](const std::array<double, 3>& p) { j.Numbers(p); });
  }
  if (c.type == "rotate") {
    j.Raw(",\"pivot\":");
    j.Numbers(c.pivot);
    j.Raw(",\"axis\":");
    j.Numbers(c.axis);
    j.Raw(",\"angle\":");
    j.Number(c.angle);
  } else if (c.type == "translate") {
    j.Raw(",\"shift\":");
    j.Numbers(c.shift);
  } else if (c.type == "scale") {
    j.Raw(",\"pivot\":");
    j.Numbers(c.pivot);
    j.Raw(",\"scale\":");
    j.Numbers(c.scale);
  }
  j.Raw(",\"parent\":");
  c.parent >= 0 ? j.Integer(c.parent) : j.Raw("null");
  j.Char('}');
}

void WriteScene(JsonText& j, const TraceScene& scene) {
  j.Raw("{\"meshes\":");
  j.Array(scene.meshes, [&](const SceneMesh& m) {
    j.Raw("{\"file\":");
    j.TextOrNull(m.file);
    j.Raw(",\"offset\":");
    j.Numbers(m.offset);
    j.Raw(",\"visibility\":");
    j.Integer(m.visibility);
    j.Char('}');
  });
  j.Raw(",\"animations\":{\"initial\":");
  j.Numbers(scene.initialStates);
  j.Raw(",\"components\":");
  j.Array(scene.components, [&](const SceneComponent& c) { WriteComponent(j, c); });
  j.Raw("},\"beacons\":");
  j.Array(scene.beacons, [&](const SceneBeacon& b) {
    j.Raw("{\"shape\":");
    j.Integer(b.shape);
    j.Raw(",\"size\":");
    j.Number(b.size);
    j.Raw(",\"falloff\":");
    j.Number(b.falloff);
    j.Raw(",\"period\":");
    j.Number(b.period);
    j.Raw(",\"duration\":");
    j.Number(b.duration);
    j.Raw(",\"tofs\":");
    j.Number(b.tofs);
    j.Char('}');
  });
  j.Char('}');
}

void WriteVessel(JsonText& j, const TraceVessel& v, SceneTracker* scenes) {
  j.Raw("{\"name\":");
  j.String(v.name);
  j.Raw(",\"class\":");
  j.String(v.className);
  j.Raw(",\"pos\":");
  j.Numbers(v.pos);
  j.Raw(",\"rot\":[");
  j.Numbers(v.rot.data(), 3);
  j.Char(',');
  j.Numbers(v.rot.data() + 3, 3);
  j.Char(',');
  j.Numbers(v.rot.data() + 6, 3);
  j.Raw("],\"vel\":");
  j.Numbers(v.vel);
  j.Raw(",\"avel\":");
  j.Numbers(v.avel);
  j.Raw(",\"mass\":");
  j.Number(v.mass);
  j.Raw(",\"empty_mass\":");
  j.Number(v.emptyMass);
  j.Raw(",\"parent\":");
  j.TextOrNull(v.parent);
  j.Raw(",\"animations\":");
  j.Numbers(v.animations);
  j.Raw(",\"materials\":");
  j.Array(v.materials, [&](const TraceMeshMaterials& m) {
    j.Raw("{\"mesh\":");
    j.Integer(m.mesh);
    j.Raw(",\"emissive\":");
    j.Array(m.emissive, [&](const std::array<double, 4>& e) { j.Numbers(e); });
    j.Char('}');
  });
  j.Raw(",\"points\":");
  j.Array(v.points, [&](const TracePoint& a) {
    j.Raw("{\"id\":");
    j.String(a.id);
    j.Raw(",\"to_parent\":");
    j.Bool(a.toParent);
    j.Raw(",\"pos\":");
    j.Numbers(a.pos);
    j.Raw(",\"dir\":");
    j.Numbers(a.dir);
    j.Raw(",\"rot\":");
    j.Numbers(a.rot);
    j.Raw(",\"attached\":");
    j.TextOrNull(a.attached);
    j.Char('}');
  });
  j.Raw(",\"beacons\":");
  j.Array(v.beacons, [&](const TraceBeacon& b) {
    j.Raw("{\"pos\":");
    j.Numbers(b.pos);
    j.Raw(",\"col\":");
    j.Numbers(b.col);
    j.Raw(",\"active\":");
    j.Bool(b.active);
    j.Char('}');
  });
  if (v.camera) {
    j.Raw(",\"camera\":{\"offset\":");
    j.Numbers(v.camera->offset);
    j.Raw(",\"dir\":");
    j.Numbers(v.camera->dir);
    j.Raw(",\"tilt\":");
    j.Number(v.camera->tilt);
    j.Char('}');
  }
  if (v.arm) {
    j.Raw(",\"arm\":");
    WriteArm(j, *v.arm);
  }
  if (scenes && v.scene && scenes->NeedsWriting(v.name, *v.scene)) {
    j.Raw(",\"scene\":");
    WriteScene(j, *v.scene);
  }
  j.Char('}');
}

}  // namespace

std::string MessageName(unsigned msg) {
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

void TraceWriter::AppendFrame(std::string& out, const TraceFrame& frame, SceneTracker* scenes,
                              const TimelineEntry* first, const TimelineEntry* end) {
  JsonText j(out);
  j.Raw("{\"t\":");
  j.Number(frame.t);
  j.Raw(",\"vessels\":");
  j.Array(frame.vessels, [&](const TraceVessel& v) { WriteVessel(j, v, scenes); });
  if (scenes) scenes->EndFrame();
  j.Raw(",\"dialog\":");
  j.Array(frame.dialog, [&](const TraceMessage& m) {
    j.Raw("{\"vessel\":");
    j.String(m.vessel);
    j.Raw(",\"resource\":");
    j.Integer(m.resourceId);
    j.Raw(",\"control\":");
    j.Integer(m.controlId);
    j.Raw(",\"msg\":");
    j.String(MessageName(m.msg));
    j.Raw(",\"wParam\":");
    j.Unsigned(m.wParam);
    j.Char('}');
  });
  j.Raw(",\"hud\":");
  if (frame.hud) {
    j.Raw("{\"vessel\":");
    j.String(frame.hud->vessel);
    j.Raw(",\"mode\":");
    j.Integer(frame.hud->mode);
    j.Raw(",\"texts\":");
    j.Array(frame.hud->texts, [&](const std::string& text) { j.String(text); });
    j.Char('}');
  } else {
    j.Raw("null");
  }
  j.Raw(",\"mfd\":[");
  j.Integer(frame.mfd[0]);
  j.Char(',');
  j.Integer(frame.mfd[1]);
  j.Char(']');
  if (first != end) {
    j.Raw(",\"timeline\":[");
    for (const TimelineEntry* e = first; e != end; ++e) {
      if (e != first) j.Char(',');
      j.Raw("{\"t\":");
      j.Number(e->simt);
      j.Raw(",\"vessel\":");
      j.String(e->vessel);
      j.Raw(",\"text\":");
      j.String(e->text);
      j.Char('}');
    }
    j.Char(']');
  }
  j.Char('}');
}

std::string TraceWriter::Format(const TraceFrame& frame, SceneTracker* scenes,
                                const std::vector<TimelineEntry>& lines) {
  std::string out;
  AppendFrame(out, frame, scenes, lines.data(), lines.data() + lines.size());
  return out;
}

namespace {
constexpr size_t kTraceBuffer = 1 << 16;  // bytes held before they are written
}  // namespace

TraceWriter::TraceWriter(const std::filesystem::path& file) : file_(file) {
  buffer_.reserve(2 * kTraceBuffer);
}

void TraceWriter::Write(const TraceFrame& frame, const Timeline* timeline) {
  const TimelineEntry* first = nullptr;
  const TimelineEntry* end = nullptr;
  if (timeline) {
    const auto& entries = timeline->Entries();
    first = entries.data() + std::min(timelineWritten_, entries.size());
    end = entries.data() + entries.size();
    timelineWritten_ = entries.size();
  }
  AppendFrame(buffer_, frame, &scenes_, first, end);
  buffer_ += '\n';
  if (file_.IsDirect() || buffer_.size() >= kTraceBuffer) Flush();
}

void TraceWriter::Flush() {
  file_.Write(buffer_);
  buffer_.clear();
}

void TraceWriter::Finish() {
  Flush();
  file_.Commit();
}

}  // namespace app
