#include "app/trace/trace_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>

#include "host/win32.h"

namespace app {
namespace {

// Appends JSON values to a string as nlohmann's dump(-1, ' ', false, replace) writes them:
// numbers by its own shortest round-trip conversion ("1.0", "1e-05", null for NaN and
// infinities), strings with its escapes. Keys are written by the callers as literals.
// The text goes straight into the string's storage, which grows ahead of it; a number whose
// bits are those of the number written at the same place of the frame before is copied
// from that frame's text (the text is a function of the bits alone).
// The parts of a frame that are copied when their inputs are as before (JsonText::Part).
enum class PartKind : uint8_t {
  ROTATION,
  MASSES_AND_PARENT,
  ANIMATIONS,
  MATERIALS,
  POINTS,
  BEACONS_AND_CAMERA,
  THRUSTERS,
  ARM_MODES,
  JOINTS,
  PAYLOAD,
  HUD_TEXTS,
};

class JsonText {
 public:
  // Writes into out's storage from `used` on (out.size() is the room, grown as needed) and
  // leaves the new length in `used`: a buffer kept at its size is never cleared or filled.
  JsonText(std::string& out, size_t& used, NumberCache* numbers)
      : out_(out), used_(used), numbers_(numbers) {
    Ensure(kAhead);
  }
  ~JsonText() { used_ = static_cast<size_t>(p_ - out_.data()); }
  JsonText(const JsonText&) = delete;
  JsonText& operator=(const JsonText&) = delete;

  // A literal: a copy of a known size, a few moves in line.
  template <size_t N>
  void Raw(const char (&text)[N]) {
    Ensure(N - 1);
    std::memcpy(p_, text, N - 1);
    p_ += N - 1;
  }
  void Put(const char* text, size_t n) {
    Ensure(n);
    std::memcpy(p_, text, n);
    p_ += n;
  }
  void Char(char c) {
    Ensure(1);
    *p_++ = c;
  }

  void Number(double x) {
    Ensure(kLongestNumber);
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if (numbers_) {
      NumberCache::Entry& cached = numbers_->At(next_++);
      // Whole entries are copied (Ensure made the room): a copy of a fixed size is a few
      // moves, where one of the text's own length would be a call.
      if (cached.length != 0 && cached.bits == bits) {
        std::memcpy(p_, cached.text, sizeof cached.text);
        p_ += cached.length;
        return;
      }
      NumberCache::Entry& recent = numbers_->Recent(bits);
      if (recent.length != 0 && recent.bits == bits) {
        std::memcpy(p_, recent.text, sizeof recent.text);
        p_ += recent.length;
        cached = recent;
        return;
      }
      char* const start = p_;
      Convert(x);
      cached.bits = bits;
      cached.length = static_cast<uint8_t>(p_ - start);
      std::memcpy(cached.text, start, sizeof cached.text);
      recent = cached;
      return;
    }
    Convert(x);
  }
  void Integer(long long i) {
    Ensure(24);
    p_ = std::to_chars(p_, end_, i).ptr;
  }
  void Unsigned(unsigned long long u) {
    Ensure(24);
    p_ = std::to_chars(p_, end_, u).ptr;
  }
  void Bool(bool b) { b ? Raw("true") : Raw("false"); }

  // Plain printable ASCII is copied as it is; anything that needs an escape, or bytes past
  // ASCII (which may be invalid UTF-8, replaced), go through nlohmann's own serializer.
  void String(std::string_view s) {
    if (!Plain(s)) {
      const std::string escaped =
          nlohmann::ordered_json(std::string(s))
              .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
      Put(escaped.data(), escaped.size());
      return;
    }
    Ensure(s.size() + 2);
    *p_++ = '"';
    if (!s.empty()) std::memcpy(p_, s.data(), s.size());  // an empty view may hold no pointer
    p_ += s.size();
    *p_++ = '"';
  }
  void TextOrNull(std::string_view s) { s.empty() ? Raw("null") : String(s); }

  // A part of the frame written by write(), which writes it from inputs that describe(key)
  // puts into the key, byte for byte: where they are the bytes of the part at the same place
  // in the frame before, its text then is copied. Without a cache, written.
  template <class Describe, class Write>
  void Part(PartKind kind, Describe describe, Write write);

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
  // Whether every byte of s is printable ASCII other than '"' and '\\': eight bytes at a
  // time (a status line is some sixty), each test exact for "some byte of the eight".
  static bool Plain(std::string_view s) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
    const char* p = s.data();
    size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
      uint64_t w;
      std::memcpy(&w, p, sizeof w);
      const uint64_t quote = w ^ (kOnes * '"'), backslash = w ^ (kOnes * '\\');
      const uint64_t below = (w - kOnes * 0x20) & ~w;  // a byte below 0x20 (or past ASCII)
      const uint64_t zeroQuote = (quote - kOnes) & ~quote;
      const uint64_t zeroBackslash = (backslash - kOnes) & ~backslash;
      if (((w | below | zeroQuote | zeroBackslash) & kHighs) != 0) return false;
    }
    for (; n > 0; ++p, --n) {
      const auto u = static_cast<unsigned char>(*p);
      if (u < 0x20 || u >= 0x80 || *p == '"' || *p == '\\') return false;
    }
    return true;
  }

  static constexpr size_t kAhead = 1 << 14;     // bytes of room made at a time
  static constexpr size_t kLongestNumber = 32;  // "-1.2345678901234567e-308" and more

  // Every key and number passes here: the common case is one comparison in line, the
  // growing a call (so that the callers stay small enough to be inlined themselves).
  void Ensure(size_t n) {
    if (static_cast<size_t>(end_ - p_) >= n && p_ != nullptr) return;
    Grow(n);
  }
  [[gnu::noinline]] void Grow(size_t n) {
    const size_t used = p_ ? static_cast<size_t>(p_ - out_.data()) : used_;
    if (out_.size() < used + n) out_.resize(std::max(2 * out_.size(), used + n + kAhead));
    p_ = out_.data() + used;
    end_ = out_.data() + out_.size();
  }
  void Convert(double x) {
    if (!std::isfinite(x)) return Raw("null");
    p_ = nlohmann::detail::to_chars(p_, end_, x);
  }

  std::string& out_;
  size_t& used_;
  NumberCache* numbers_;
  size_t next_ = 0;      // the place of the next number in the frame
  size_t nextPart_ = 0;  // the place of the next part
  char* p_ = nullptr;
  char* end_ = nullptr;
};

// The bytes of a part's inputs: each value as it is in memory, each string and list after its
// length, so that two keys are the same bytes only where the inputs are. Values of a known
// size are stored in line into room made ahead.
class PartKey {
 public:
  explicit PartKey(std::string& room) : room_(room) {}
  template <class T>
  void Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>,
                  "a value with no padding, whose bytes are the value");
    Append(&value, sizeof value);
  }
  void Add(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    Add(bits);
  }
  void Add(bool b) { Add(static_cast<unsigned char>(b)); }
  template <size_t N>
  void Add(const std::array<double, N>& values) {
    Append(values.data(), N * sizeof(double));
  }
  void Add(std::string_view s) {
    Add(s.size());
    Append(s.data(), s.size());
  }
  void Add(const std::string& s) { Add(std::string_view(s)); }
  void Add(const std::vector<double>& values) {
    Add(values.size());
    Append(values.data(), values.size() * sizeof(double));
  }
  std::string_view Bytes() const { return {room_.data(), used_}; }

 private:
  void Append(const void* bytes, size_t n) {
    if (room_.size() - used_ < n) room_.resize(2 * (used_ + n) + 256);
    if (n != 0) std::memcpy(room_.data() + used_, bytes, n);
    used_ += n;
  }
  std::string& room_;
  size_t used_ = 0;
};

// A part of the frame written by write(), which writes it from inputs that describe(key)
// puts into the key after the part's kind: where they are the bytes of the part at the same
// place in the frame before, its text then is copied. Without a cache, written.
template <class Describe, class Write>
void JsonText::Part(PartKind kind, Describe describe, Write write) {
  if (!numbers_) return write();
  PartKey key(numbers_->Inputs());
  key.Add(kind);  // parts of other kinds may have inputs of the same bytes
  describe(key);
  NumberCache::Part& part = numbers_->PartAt(nextPart_++);
  if (part.known && std::string_view(part.inputs) == key.Bytes()) {
    Put(part.text.data(), part.text.size());
    next_ += part.numbers;  // their cached texts stay where the frame before left them
    return;
  }
  const size_t start = static_cast<size_t>(p_ - out_.data());
  const size_t firstNumber = next_;
  write();
  part.text.assign(out_.data() + start, static_cast<size_t>(p_ - out_.data()) - start);
  part.numbers = next_ - firstNumber;
  part.inputs.assign(key.Bytes());
  part.known = true;
}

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
  j.Part(
      PartKind::ARM_MODES,
      [&](PartKey& key) {
        key.Add(a.mainStatus);
        key.Add(a.controlMode);
        key.Add(a.cameraMode);
        key.Add(a.joystickCfg);
        key.Add(a.targetSubMode);
        key.Add(a.coreName);
        key.Add(a.coreFound);
        key.Add(a.coreAttached);
        key.Add(a.scaleFactor);
        key.Add(a.platformMesh);
        key.Add(a.loadFactor);
      },
      [&] {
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
      });
  j.Raw(",\"arm_point\":");
  j.Numbers(a.armPoint);
  j.Part(
      PartKind::JOINTS,
      [&](PartKey& key) {
        for (const JointState& joint : a.joints) {
          key.Add(joint.stow);
          key.Add(joint.angle);
          key.Add(joint.speed);
        }
      },
      [&] {
        j.Raw(",\"joints\":{");
        for (size_t k = 0; k < kArmJoints.size(); ++k) {
          if (k) j.Char(',');
          j.Char('"');
          j.Put(kArmJoints[k].key, std::strlen(kArmJoints[k].key));
          j.Raw("\":{\"stow\":");
          j.Integer(a.joints[k].stow);
          j.Raw(",\"angle\":");
          j.Number(a.joints[k].angle);
          j.Raw(",\"speed\":");
          j.Number(a.joints[k].speed);
          j.Char('}');
        }
      });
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
  const PayloadState& payload = a.payload;
  j.Part(
      PartKind::PAYLOAD,
      [&](PartKey& key) {
        key.Add(payload.hasPayload);
        key.Add(payload.payloadName);
        key.Add(payload.addedMass);
        key.Add(payload.payloadsLost);
        key.Add(payload.closestName);
        key.Add(payload.closestDistance);
        key.Add(payload.closestPoint);
        key.Add(payload.grappleNotAllowed);
        key.Add(payload.highlightEnabled);
        key.Add(payload.glowing);
        for (const std::string& line : payload.statusLines) key.Add(line);
      },
      [&] { WritePayload(j, payload); });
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
  if (!scene.thrusters.empty()) {
    j.Raw(",\"thrusters\":");
    j.Array(scene.thrusters, [&](const SceneThruster& t) {
      j.Raw("{\"pos\":");
      j.Numbers(t.pos);
      j.Raw(",\"dir\":");
      j.Numbers(t.dir);
      j.Raw(",\"max\":");
      j.Number(t.maxThrust);
      j.Char('}');
    });
  }
  j.Char('}');
}

void WriteVessel(JsonText& j, const TraceVessel& v, SceneTracker* scenes) {
  j.Raw("{\"name\":");
  j.String(v.name);
  j.Raw(",\"class\":");
  j.String(v.className);
  j.Raw(",\"pos\":");
  j.Numbers(v.pos);
  j.Part(
      PartKind::ROTATION, [&](PartKey& key) { key.Add(v.rot); },
      [&] {
        j.Raw(",\"rot\":[");
        j.Numbers(v.rot.data(), 3);
        j.Char(',');
        j.Numbers(v.rot.data() + 3, 3);
        j.Char(',');
        j.Numbers(v.rot.data() + 6, 3);
        j.Char(']');
      });
  j.Raw(",\"vel\":");
  j.Numbers(v.vel);
  j.Part(
      PartKind::MASSES_AND_PARENT,
      [&](PartKey& key) {
        key.Add(v.avel);
        key.Add(v.mass);
        key.Add(v.emptyMass);
        key.Add(v.parent);
      },
      [&] {
        j.Raw(",\"avel\":");
        j.Numbers(v.avel);
        j.Raw(",\"mass\":");
        j.Number(v.mass);
        j.Raw(",\"empty_mass\":");
        j.Number(v.emptyMass);
        j.Raw(",\"parent\":");
        j.TextOrNull(v.parent);
      });
  j.Part(
      PartKind::ANIMATIONS, [&](PartKey& key) { key.Add(v.animations); },
      [&] {
        j.Raw(",\"animations\":");
        j.Numbers(v.animations);
      });
  j.Part(
      PartKind::MATERIALS,
      [&](PartKey& key) {
        key.Add(v.materials.size());
        for (const TraceMeshMaterials& m : v.materials) {
          key.Add(m.mesh);
          key.Add(m.emissive.size());
          for (const std::array<double, 4>& e : m.emissive) key.Add(e);
        }
      },
      [&] {
        j.Raw(",\"materials\":");
        j.Array(v.materials, [&](const TraceMeshMaterials& m) {
          j.Raw("{\"mesh\":");
          j.Integer(m.mesh);
          j.Raw(",\"emissive\":");
          j.Array(m.emissive, [&](const std::array<double, 4>& e) { j.Numbers(e); });
          j.Char('}');
        });
      });
  j.Part(
      PartKind::POINTS,
      [&](PartKey& key) {
        key.Add(v.points.size());
        for (const TracePoint& a : v.points) {
          key.Add(a.id);
          key.Add(a.toParent);
          key.Add(a.pos);
          key.Add(a.dir);
          key.Add(a.rot);
          key.Add(a.attached);
        }
      },
      [&] {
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
      });
  j.Part(
      PartKind::BEACONS_AND_CAMERA,
      [&](PartKey& key) {
        key.Add(v.beacons.size());
        for (const TraceBeacon& b : v.beacons) {
          key.Add(b.pos);
          key.Add(b.col);
          key.Add(b.active);
        }
        key.Add(v.camera.has_value());
        if (v.camera) {
          key.Add(v.camera->offset);
          key.Add(v.camera->dir);
          key.Add(v.camera->tilt);
        }
      },
      [&] {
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
      });
  if (v.arm) {
    j.Raw(",\"arm\":");
    WriteArm(j, *v.arm);
  }
  j.Part(
      PartKind::THRUSTERS, [&](PartKey& key) { key.Add(v.thrusters); },
      [&] {
        if (!v.thrusters.empty()) {
          j.Raw(",\"thrusters\":");
          j.Numbers(v.thrusters);
        }
      });
  if (scenes && v.scene && scenes->NeedsWriting(v.name, *v.scene, v.sceneDefinitionsKept)) {
    j.Raw(",\"scene\":");
    WriteScene(j, *v.scene);
  }
  j.Char('}');
}

void WriteCommand(JsonText& j, const sim::DrawCommand& c) {
  switch (c.kind) {
    case sim::DrawCommand::TEXT:
      j.Raw("[\"text\",");
      j.Integer(c.x0);
      j.Char(',');
      j.Integer(c.y0);
      j.Char(',');
      j.String(c.text);
      j.Char(',');
      j.Unsigned(c.colour);
      j.Char(',');
      j.Integer(c.font.height);
      j.Char(',');
      j.String(c.font.face);
      j.Char(',');
      j.Integer(c.font.style);
      j.Char(',');
      j.Integer(c.alignH);
      j.Char(',');
      j.Integer(c.alignV);
      j.Char(']');
      return;
    case sim::DrawCommand::LINE:
    case sim::DrawCommand::RECTANGLE:
    case sim::DrawCommand::ELLIPSE:
      if (c.kind == sim::DrawCommand::LINE) {
        j.Raw("[\"line\",");
      } else if (c.kind == sim::DrawCommand::RECTANGLE) {
        j.Raw("[\"rect\",");
      } else {
        j.Raw("[\"ellipse\",");
      }
      j.Integer(c.x0);
      j.Char(',');
      j.Integer(c.y0);
      j.Char(',');
      j.Integer(c.x1);
      j.Char(',');
      j.Integer(c.y1);
      j.Char(',');
      j.Unsigned(c.colour);
      j.Char(',');
      j.Integer(c.penStyle);
      j.Char(',');
      j.Integer(c.penWidth);
      if (c.kind != sim::DrawCommand::LINE) {
        j.Char(',');
        c.filled ? j.Unsigned(c.fill) : j.Raw("null");
      }
      j.Char(']');
      return;
    case sim::DrawCommand::PIXEL:
      j.Raw("[\"pixel\",");
      j.Integer(c.x0);
      j.Char(',');
      j.Integer(c.y0);
      j.Char(',');
      j.Unsigned(c.colour);
      j.Char(']');
      return;
  }
  j.Raw("null");
}

// HUD texts are a few to some sixty characters long: a loop of its own, eight bytes at a
// time, costs less than a call.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  size_t n = a.size();
  for (; n >= 8; p += 8, q += 8, n -= 8) {
    uint64_t wa, wb;
    std::memcpy(&wa, p, 8);
    std::memcpy(&wb, q, 8);
    if (wa != wb) return false;
  }
  for (; n > 0; ++p, ++q, --n)
    if (*p != *q) return false;
  return true;
}

// The numbers of a command from its font's height to its vertical alignment lie one after
// another with nothing between them: where they are the same bytes, they are the same
// numbers, fill included.
constexpr size_t kNumbersFrom =
    offsetof(sim::DrawCommand, font) + offsetof(sim::HudFontSpec, height);
constexpr size_t kNumbersEnd =
    offsetof(sim::DrawCommand, alignV) + sizeof(sim::DrawCommand::alignV);
static_assert(offsetof(sim::HudFontSpec, style) == offsetof(sim::HudFontSpec, height) + 4 &&
                  sizeof(sim::HudFontSpec) == offsetof(sim::HudFontSpec, style) + 4,
              "the font's numbers end the font");
static_assert(offsetof(sim::DrawCommand, kind) ==
                      offsetof(sim::DrawCommand, font) + sizeof(sim::HudFontSpec) &&
                  offsetof(sim::DrawCommand, x0) == offsetof(sim::DrawCommand, kind) + 4 &&
                  offsetof(sim::DrawCommand, colour) == offsetof(sim::DrawCommand, y1) + 4 &&
                  offsetof(sim::DrawCommand, penStyle) == offsetof(sim::DrawCommand, colour) + 4 &&
                  offsetof(sim::DrawCommand, fill) == offsetof(sim::DrawCommand, penWidth) + 4 &&
                  offsetof(sim::DrawCommand, alignH) == offsetof(sim::DrawCommand, fill) + 4 &&
                  offsetof(sim::DrawCommand, alignV) == offsetof(sim::DrawCommand, alignH) + 4 &&
                  kNumbersEnd - kNumbersFrom == 52,
              "a command's numbers lie together, 13 of four bytes");

// Whether b's numbers are a's, field by field: a fill counts only where it is used.
[[gnu::noinline]] bool SameNumbersApart(const sim::DrawCommand& a, const sim::DrawCommand& b) {
  return a.kind == b.kind && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 &&
         a.colour == b.colour && a.penStyle == b.penStyle && a.penWidth == b.penWidth &&
         a.filled == b.filled && (!a.filled || a.fill == b.fill) &&
         a.font.height == b.font.height && a.font.style == b.font.style && a.alignH == b.alignH &&
         a.alignV == b.alignV;
}

// Whether c draws what the written command drew. Hundreds a frame, most of them lines the
// same as before: their numbers' bytes, whether they fill and the lengths of their texts
// are compared together in words, with one test; field by field only when the bytes
// differ (an unused fill may), the texts' bytes only when they have some.
[[gnu::always_inline]] inline bool SameCommand(const HudDrawingState::Command& written,
                                               const sim::DrawCommand& c) {
  const char* pa = reinterpret_cast<const char*>(&written.settings) + kNumbersFrom;
  const char* pb = reinterpret_cast<const char*>(&c) + kNumbersFrom;
  uint64_t numbers = 0;
  for (size_t k = 0; k < 48; k += 8) {
    uint64_t wa, wb;
    std::memcpy(&wa, pa + k, 8);
    std::memcpy(&wb, pb + k, 8);
    numbers |= wa ^ wb;
  }
  uint32_t la, lb;
  std::memcpy(&la, pa + 48, 4);
  std::memcpy(&lb, pb + 48, 4);
  numbers |= la ^ lb;
  const size_t textLength = c.text.size(), faceLength = c.font.face.size();
  const uint64_t rest = (written.text.size() ^ textLength) | (written.face.size() ^ faceLength) |
                        static_cast<uint64_t>(written.settings.filled != c.filled);
  if ((numbers | rest) != 0) {
    if (rest != 0 || !SameNumbersApart(written.settings, c)) return false;
  }
  if ((textLength | faceLength) == 0) return true;
  return SameText(written.text, c.text) && SameText(written.face, c.font.face);
}

void Keep(HudDrawingState::Command& into, const sim::DrawCommand& c) {
  into.settings = c;
  into.settings.text = {};
  into.settings.font.face = {};
  into.text.assign(c.text);
  into.face.assign(c.font.face);
}

// Where the kept commands with a text or a face stand: once a list is written whole or
// changed, not on the frames that draw as before.
void FindTexts(HudDrawingState& drawing) {
  drawing.withText.clear();
  for (size_t k = 0; k < drawing.commands.size(); ++k) {
    const HudDrawingState::Command& c = drawing.commands[k];
    if ((c.text.size() | c.face.size()) != 0) drawing.withText.push_back(k);
  }
}

void WriteCommands(JsonText& j, const sim::DisplayList& list, size_t from, size_t to) {
  j.Char('[');
  for (size_t k = from; k < to; ++k) {
    if (k != from) j.Char(',');
    WriteCommand(j, list[k]);
  }
  j.Char(']');
}

// The HUD's display list after its texts: whole when the state knows none, else what changed
// since the list it knows (nothing when nothing did), which it then takes: the commands
// between the kept beginning and end are replaced, the rest stay.
void WriteDrawing(JsonText& j, const sim::DisplayList& list, HudDrawingState* drawing) {
  if (!drawing || !drawing->known) {
    j.Raw(",\"draw\":");
    WriteCommands(j, list, 0, list.size());
    if (drawing) {
      drawing->known = true;
      drawing->commands.resize(list.size());  // the strings kept keep their room
      for (size_t k = 0; k < list.size(); ++k) Keep(drawing->commands[k], list[k]);
      drawing->bytes.assign(list.begin(), list.end());
      FindTexts(*drawing);
    }
    return;
  }
  std::vector<HudDrawingState::Command>& before = drawing->commands;
  const size_t common = std::min(before.size(), list.size());
  // The list's commands lie one after another (read once: a read writes out lines kept for
  // later).
  const sim::DrawCommand* now = list.empty() ? nullptr : &list[0];
  size_t at = 0;
  for (size_t text = 0; at < common;) {
    const size_t runEnd =
        text < drawing->withText.size() ? std::min(common, drawing->withText[text]) : common;
    if (at < runEnd) {
      if (std::memcmp(drawing->bytes.data() + at, now + at, (runEnd - at) * sizeof *now) != 0) {
        // Somewhere in the run: found sixteen commands at a time, then one by one. The bytes
        // may differ where what is drawn does not: then they are taken as they are now, for
        // the next frame's comparison.
        while (at < runEnd) {
          const size_t chunkEnd = std::min(runEnd, at + 16);
          if (std::memcmp(drawing->bytes.data() + at, now + at, (chunkEnd - at) * sizeof *now) ==
              0) {
            at = chunkEnd;
            continue;
          }
          for (; at < chunkEnd && SameCommand(before[at], now[at]); ++at) {
            drawing->bytes[at] = now[at];
          }
          if (at < chunkEnd) break;
        }
        if (at < runEnd) break;
      }
      at = runEnd;
      continue;
    }
    if (!SameCommand(before[at], now[at])) break;
    ++at;
    ++text;
  }
  if (at == list.size() && at == before.size()) return;  // drawn as before
  size_t keepEnd = 0;
  while (keepEnd < common - at &&
         SameCommand(before[before.size() - 1 - keepEnd], now[list.size() - 1 - keepEnd]))
    ++keepEnd;
  j.Raw(",\"draw_edit\":{\"at\":");
  j.Unsigned(at);
  j.Raw(",\"keep_end\":");
  j.Unsigned(keepEnd);
  j.Raw(",\"put\":");
  const size_t putEnd = list.size() - keepEnd;
  WriteCommands(j, list, at, putEnd);
  j.Char('}');
  // Room for the put commands where the replaced ones were; the kept end moves along.
  const size_t replacedEnd = before.size() - keepEnd;
  std::vector<sim::DrawCommand>& bytes = drawing->bytes;
  if (putEnd > replacedEnd) {
    before.insert(before.begin() + static_cast<std::ptrdiff_t>(replacedEnd), putEnd - replacedEnd,
                  HudDrawingState::Command{});
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(replacedEnd), putEnd - replacedEnd,
                 sim::DrawCommand{});
  } else {
    before.erase(before.begin() + static_cast<std::ptrdiff_t>(putEnd),
                 before.begin() + static_cast<std::ptrdiff_t>(replacedEnd));
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(putEnd),
                bytes.begin() + static_cast<std::ptrdiff_t>(replacedEnd));
  }
  for (size_t k = at; k < putEnd; ++k) {
    Keep(before[k], now[k]);
    bytes[k] = now[k];
  }
  FindTexts(*drawing);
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
                              const TimelineEntry* first, const TimelineEntry* end,
                              NumberCache* numbers, HudDrawingState* drawing) {
  size_t used = out.size();
  WriteFrame(out, used, frame, scenes, first, end, numbers, drawing);
  out.resize(used - 1);  // without the newline
}

void TraceWriter::WriteFrame(std::string& storage, size_t& used, const TraceFrame& frame,
                             SceneTracker* scenes, const TimelineEntry* first,
                             const TimelineEntry* end, NumberCache* numbers,
                             HudDrawingState* drawing) {
  JsonText j(storage, used, numbers);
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
    const TraceHud& hud = *frame.hud;
    j.Part(
        PartKind::HUD_TEXTS,
        [&](PartKey& key) {
          key.Add(hud.vessel);
          key.Add(hud.mode);
          key.Add(hud.texts.size());
          for (const std::string& text : hud.texts) key.Add(text);
        },
        [&] {
          j.Raw("{\"vessel\":");
          j.String(hud.vessel);
          j.Raw(",\"mode\":");
          j.Integer(hud.mode);
          j.Raw(",\"texts\":");
          j.Array(hud.texts, [&](const std::string& text) { j.String(text); });
        });
    static const sim::DisplayList kNothing;
    WriteDrawing(j, frame.hud->commands ? *frame.hud->commands : kNothing, drawing);
    j.Char('}');
  } else {
    j.Raw("null");
    if (drawing) drawing->known = false;  // the next list is news, whatever it holds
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
  j.Char('\n');
}

std::string TraceWriter::Format(const TraceFrame& frame, SceneTracker* scenes,
                                const std::vector<TimelineEntry>& lines, HudDrawingState* drawing) {
  std::string out;
  AppendFrame(out, frame, scenes, lines.data(), lines.data() + lines.size(), nullptr, drawing);
  return out;
}

namespace {
constexpr size_t kTraceBuffer = 1 << 16;  // bytes held before they are written
}  // namespace

TraceWriter::TraceWriter(const std::filesystem::path& file) : file_(file) {
  buffer_.resize(2 * kTraceBuffer);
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
  WriteFrame(buffer_, used_, frame, &scenes_, first, end, &numbers_, &hudDrawing_);
  if (file_.IsDirect() || used_ >= kTraceBuffer) Flush();
}

void TraceWriter::Flush() {
  file_.Write(std::string_view(buffer_.data(), used_));
  used_ = 0;
}

void TraceWriter::Finish() {
  Flush();
  file_.Commit();
}

}  // namespace app
