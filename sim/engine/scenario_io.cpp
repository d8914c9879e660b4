/*
 * Turns the generic lines of a vessel block into vessel state and back. ParseGenericLine builds a
 * LineReader for one line, which picks a handler by the first word and writes the value straight
 * into the vessel; links are only collected in the context, for World to resolve later. With a
 * context, the first malformed line is stored there as the load's error; without one, it becomes a
 * warning. WriteGenericLines emits the same formats, so a change to one side needs the matching
 * change on the other.
 */
#include "sim/engine/scenario_io.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "sim/base/text_util.h"
#include "sim/engine/world.h"
#include "sim/files/scenario_stream.h"
#include "sim/world/body_table.h"
#include "sim/world/dynamics_math.h"
#include "sim/world/vessel.h"

namespace sim {

namespace {

// Radians per degree: scenario text holds degrees and the vessel radians, so reading multiplies by
// this and writing divides.
constexpr double kDeg = std::numbers::pi / 180.0;

// Fixed-point text, whole at any size, without a sign on zero ("-0.000" reads back as 0
// and would otherwise flip between saves).
std::string Fixed(double value, int decimals) {
  std::string s = fmt::format("{:.{}f}", value, decimals);
  // The sign goes only when every character is a minus, a zero or a point: with 3 decimals -0.0004
  // gives "0.000", while -0.001 keeps its sign.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string FixedVec(const VECTOR3& v, int decimals) {
  return Fixed(v.x, decimals) + " " + Fixed(v.y, decimals) + " " + Fixed(v.z, decimals);
}

// Reads one line. Its key_ is a view into the text given to Read, so it must not be used once that
// text is gone.
class LineReader {
 public:
  LineReader(World& world, Vessel& v, ScenarioParseContext* ctx)
      : world_(world), v_(v), ctx_(ctx) {}

  void Read(std::string_view line) {
    line = Trim(line);
    key_ = FirstWord(line);
    if (key_.empty()) return;
    std::string_view value = Trim(line.substr(key_.size()));
    if (Is("STATUS")) {
      Status(value);
    } else if (Is("RPOS")) {
      if (auto p = Vector(value)) v_.SetGlobalPos(Limited(*p, kMaxPosition, "m"));
      // Noted even when the value was malformed; CheckStartInOrbit reports a bad starting position
      // at this line.
      if (ctx_ != nullptr) ctx_->positionLine = Line();
    } else if (Is("RVEL")) {
      if (auto p = Vector(value)) v_.SetGlobalVel(Limited(*p, kMaxSpeed, "m/s"));
    } else if (Is("AROT")) {
      if (auto a = Vector(value)) v_.SetRotation(EulerToMatrix(*a * kDeg));
    } else if (Is("VROT")) {
      // Limited while still in degrees, the unit of kMaxAngularSpeed and of the warning: "72000 0
      // 0" becomes 36000 deg/s, stored as about 628.3 rad/s.
      if (auto w = Vector(value)) v_.SetAngularVel(Limited(*w, kMaxAngularSpeed, "deg/s") * kDeg);
    } else if (Is("RCSMODE")) {
      if (auto m = Integer(value)) v_.Generic().rcsMode = *m;
    } else if (Is("AFCMODE")) {
      if (auto m = Integer(value)) v_.Generic().afcMode = *m;
    } else if (Is("PRPLEVEL")) {
      Levels(value, /*propellant=*/true);
    } else if (Is("THLEVEL")) {
      Levels(value, /*propellant=*/false);
    } else if (Is("ATTACHED")) {
      Links(value, ctx_ ? &ctx_->attached : nullptr);
    } else if (Is("DOCKINFO")) {
      Links(value, ctx_ ? &ctx_->docked : nullptr);
    } else if (!v_.IsModuleVessel()) {
      // A module writes its own lines; only a generic vessel keeps what it does not know.
      v_.Generic().keptLines.emplace_back(line);
      // Keys such as IDS or ELEMENTS are kept silently; the keys acted on were matched above and
      // do not get here.
      if (!IsVesselKey(key_)) UnknownKey(line);
    }
  }

 private:
  bool Is(const char* key) const { return EqualsNoCase(key_, key); }

  // A line no vessel block holds is mostly a typing error (RPOS written ROPS): say so, and
  // keep it, as a save must give the user's file back.
  void UnknownKey(std::string_view line) {
    if (ctx_ == nullptr) return;  // only a scenario's own lines are the user's
    world_.Warnings().Add({ctx_->file, Line(),
                           fmt::format("unknown line '{}' in the block of '{}': kept as it "
                                       "stands, not acted on",
                                       Printable(line), v_.Name())});
  }

  int Line() const { return ctx_ ? ctx_->Line() : 0; }

  void Problem(const std::string& what) {
    Diagnostic d{ctx_ ? ctx_->file : "vessel " + v_.Name(), Line(),
                 std::string(key_) + ": " + what};
    if (ctx_ != nullptr) {
      // Only the first error is kept. Nothing is thrown here: reading goes on, and LoadVesselState
      // throws the error once clbkLoadStateEx has returned.
      if (!ctx_->error) ctx_->error = d;
    } else {
      world_.Warnings().Add(d);
    }
  }

  std::optional<VECTOR3> Vector(std::string_view value) {
    auto v = ParseVec3(value);
    if (!v) {
      std::string why;
      const auto words = SplitWords(value);
      // With another count of words the count itself is the problem, so a reason is added only for
      // three. If several are bad, the last one's reason is shown.
      if (words.size() == 3) {
        for (std::string_view w : words) {
          if (!ParseDouble(w)) why = " (" + NumberProblem(w) + ")";
        }
      }
      Problem("expected three numbers, got '" + Printable(value) + "'" + why);
      return std::nullopt;
    }
    return VECTOR3{v->x, v->y, v->z};
  }

  // v, or v shortened to the length most (in its unit) with a warning.
  VECTOR3 Limited(const VECTOR3& v, double most, const char* unit) {
    const double size = std::hypot(v.x, v.y, v.z);
    if (size <= most) return v;
    world_.Warnings().Add({ctx_ ? ctx_->file : "vessel " + v_.Name(), Line(),
                           fmt::format("{}: {:g} {} is past the stand-in's limit of {:g} {}; "
                                       "limited to it",
                                       key_, size, unit, most, unit)});
    // Scaled by the largest component first, so that a length past the range of a double
    // still gives the direction.
    const double largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    // For (3e15, 4e15, 0) and a limit of 1e15, u is (0.75, 1, 0) with length 1.25, and the result
    // is (6e14, 8e14, 0). The largest component is not zero here, as a zero vector has returned
    // above.
    const VECTOR3 u{v.x / largest, v.y / largest, v.z / largest};
    return u * (most / std::hypot(u.x, u.y, u.z));
  }

  std::optional<int> Integer(std::string_view value) {
    auto i = ParseInt(value);
    if (!i) Problem("expected an integer, got '" + std::string(value) + "'");
    return i;
  }

  // "Orbiting BODY" or "Landed BODY"; while gravity is on, an orbited body must be known.
  void Status(std::string_view value) {
    const std::string_view word = FirstWord(value);
    bool orbiting = EqualsNoCase(word, "Orbiting");
    bool landed = EqualsNoCase(word, "Landed");
    // All the text after the first word is the body's name, so it may contain blanks.
    std::string_view body = word.empty() ? "" : Trim(value.substr(word.size()));
    if (!(orbiting || landed) || body.empty()) {
      Problem("expected 'Orbiting BODY' or 'Landed BODY', got '" + std::string(value) + "'");
      return;
    }
    FlightStatus status{landed, std::string(body), 0};
    // A landed vessel, or any vessel without gravity, keeps the name as written, without a lookup.
    if (orbiting && world_.Gravity()) {
      const BodyDef* def = world_.FindBody(body);
      if (def == nullptr) {
        Problem("unknown body '" + std::string(body) + "' (not in " + world_.BodyFile().string() +
                ")");
        return;
      }
      // The table's own spelling replaces the file's and is what a save writes.
      status.body = def->name;
      status.gm = def->gm;
      status.radius = def->radius;
    }
    v_.SetStatus(std::move(status));
    if (ctx_ != nullptr) ctx_->statusLine = Line();
  }

  // "id:level id:level ..."
  void Levels(std::string_view value, bool propellant) {
    for (std::string_view item : SplitWords(value)) {
      size_t colon = item.find(':');
      auto id = colon == std::string_view::npos ? std::nullopt : ParseInt(item.substr(0, colon));
      auto level =
          colon == std::string_view::npos ? std::nullopt : ParseDouble(item.substr(colon + 1));
      // The sign is tested before the cast to size_t below, which would turn a negative id into a
      // huge one. Items already read from this line stay applied.
      if (!id || !level || *id < 0) {
        Problem("expected 'id:level', got '" + std::string(item) + "'");
        return;
      }
      size_t count = propellant ? v_.Propellant().size() : v_.ThrusterCount();
      // An id the vessel lacks skips just that item: with two tanks, "0:1 7:0.5 1:0.2" sets tanks
      // 0 and 1 and warns about 7.
      if (static_cast<size_t>(*id) >= count) {
        world_.Warnings().Add({ctx_ ? ctx_->file : v_.Name(), Line(),
                               std::string(key_) + ": vessel '" + v_.Name() + "' has no " +
                                   (propellant ? "propellant resource " : "thruster ") +
                                   std::to_string(*id)});
        continue;
      }
      if (propellant) {
        // Propellant is a fraction from 0 to 1, while a thruster level may go down to -1: 1.5
        // becomes 1 for either, and -3 becomes 0 here but -1 below.
        v_.Propellant()[*id].level = std::clamp(*level, 0.0, 1.0);
      } else {
        v_.SetThrusterLevel(static_cast<size_t>(*id), std::clamp(*level, -1.0, 1.0));
      }
    }
  }

  // "a:b,name a:b,name ..."
  void Links(std::string_view value, std::vector<PendingLink>* into) {
    for (std::string_view item : SplitWords(value)) {
      size_t colon = item.find(':'), comma = item.find(',');
      // A comma before the colon must be refused, or the length comma - colon - 1 below would wrap
      // around. In "0:1,Base" the colon is at 1 and the comma at 3, which leaves the one character
      // "1".
      if (colon == std::string_view::npos || comma == std::string_view::npos || comma < colon) {
        Problem("expected 'index:index,name', got '" + std::string(item) + "'");
        return;
      }
      auto own = ParseInt(item.substr(0, colon));
      auto other = ParseInt(item.substr(colon + 1, comma - colon - 1));
      std::string name(Trim(item.substr(comma + 1)));
      // Only the form is checked here. Whether the points or ports exist is decided by
      // ResolveLinks and Dock, when the other vessel can be looked up.
      if (!own || !other || *own < 0 || *other < 0 || name.empty()) {
        Problem("expected 'index:index,name', got '" + std::string(item) + "'");
        return;
      }
      if (into == nullptr) {
        world_.Warnings().Add({v_.Name(), 0, std::string(key_) + " is read only from a scenario"});
        return;
      }
      into->push_back({Line(), *own, *other, name});
    }
  }

  World& world_;
  Vessel& v_;
  ScenarioParseContext* ctx_;
  std::string_view key_;
};

// Position of an item by pointer identity, or -1 when the list does not hold it.
template <class List, class T>
int IndexIn(const List& list, const T* item) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == item) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

bool IsVesselKey(std::string_view key) {
  // Read by the stand-in, then the simulator's own, which it keeps without acting on them.
  static constexpr const char* kKeys[] = {
      "STATUS",     "RPOS",     "RVEL",    "AROT",     "VROT", "ATTACHED", "RCSMODE",
      "AFCMODE",    "PRPLEVEL", "THLEVEL", "DOCKINFO", "IDS",  "NAVFREQ",  "XPDR",
      "FLIGHTDATA", "BASE",     "POS",     "HEADING",  "ALT",  "ELEMENTS"};
  return std::any_of(std::begin(kKeys), std::end(kKeys),
                     [key](const char* k) { return EqualsNoCase(key, k); });
}

void ParseGenericLine(World& world, Vessel& v, std::string_view line, ScenarioParseContext* ctx) {
  LineReader(world, v, ctx).Read(line);
}

void WriteGenericLines(const World& world, const Vessel& v, ScenarioStream& out) {
  const FlightStatus& status = v.Status();
  out.WriteItem("STATUS", (status.landed ? "Landed " : "Orbiting ") + status.body);
  out.WriteItem("RPOS", FixedVec(v.GlobalPos(), 3));
  out.WriteItem("RVEL", FixedVec(v.GlobalVel(), 4));
  out.WriteItem("AROT", FixedVec(MatrixToEuler(v.Rotation()) / kDeg, 3));
  VECTOR3 w = v.AngularVel();
  // Tested before rounding, so a spin too small for 4 decimals still writes a line of zeros.
  if (w.x != 0 || w.y != 0 || w.z != 0) out.WriteItem("VROT", FixedVec(w / kDeg, 4));
  // The link is the child's own to-parent point and its peer the parent's to-child point; the
  // order own:other,name is the one Links reads.
  if (Attachment* link = v.ParentLink()) {
    const Vessel& parent = *link->peer->owner;
    out.WriteItem("ATTACHED", std::to_string(IndexIn(v.Points(true), link)) + ":" +
                                  std::to_string(IndexIn(parent.Points(false), link->peer)) + "," +
                                  parent.Name());
  }
  if (v.Generic().rcsMode) out.WriteItem("RCSMODE", std::to_string(*v.Generic().rcsMode));
  if (v.Generic().afcMode) out.WriteItem("AFCMODE", std::to_string(*v.Generic().afcMode));
  std::string levels;
  for (size_t i = 0; i < v.Propellant().size(); ++i) {
    // Every tank is written, even an empty one: a full and a half-full tank give "0:1.000000
    // 1:0.500000".
    levels +=
        (levels.empty() ? "" : " ") + std::to_string(i) + ":" + Fixed(v.Propellant()[i].level, 6);
  }
  if (!levels.empty()) out.WriteItem("PRPLEVEL", levels);
  levels.clear();
  for (size_t i = 0; i < v.ThrusterCount(); ++i) {
    double level = v.ThrusterLevel(i);
    // Idle thrusters are left out; the others keep their index, so the gaps do no harm.
    if (level != 0)
      levels += (levels.empty() ? "" : " ") + std::to_string(i) + ":" + Fixed(level, 6);
  }
  if (!levels.empty()) out.WriteItem("THLEVEL", levels);
  std::string docks;
  for (size_t i = 0; i < v.Docks().size(); ++i) {
    const DockPort& port = v.Docks()[i];
    // A free port, or one whose vessel no longer exists, resolves to null and is skipped. Both
    // docked vessels write the link; on loading, Dock accepts the second line because the ports
    // already hold each other.
    if (const Vessel* other = world.Find(port.docked)) {
      docks += (docks.empty() ? "" : " ") + std::to_string(i) + ":" +
               std::to_string(port.remotePort) + "," + other->Name();
    }
  }
  if (!docks.empty()) out.WriteItem("DOCKINFO", docks);
  // Kept lines were stored trimmed, so the indent is put back here.
  for (const std::string& kept : v.Generic().keptLines) out.WriteRaw("  " + kept);
}

}  // namespace sim
