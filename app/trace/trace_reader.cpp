/*
 * Parses a trace, one JSON object per line, into a RecordedRun, checking values on the way.
 * ReadTrace takes the lines in turn, ReadFrame splits each into vessels, timeline lines and HUD,
 * and the helpers below them throw a Fault that ReadTrace turns into an InputError with file and
 * line. The order of lines matters, because a HUD may be given as an edit of the list before it;
 * HudReading carries that list from line to line. The first fault ends the reading, so no partial
 * run is returned.
 */
#include "app/trace/trace_reader.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <sstream>

#include "app/trace/json_fields.h"
#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"

namespace app {
namespace {

using json = nlohmann::json;
using namespace json_fields;

// The length must match N exactly, so callers can index the result without a check of their own.
template <size_t N>
std::array<double, N> Numbers(const json& v, const std::string& what) {
  if (!v.is_array() || v.size() != N) Fail(fmt::format("{} is not a list of {} numbers", what, N));
  std::array<double, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = Number(v[i], what);
  return out;
}

// Flattens the rows into nine numbers, row by row: row 1, column 2 lands at 1 * 3 + 2 = 5.
std::array<double, 9> Rotation(const json& v, const std::string& what) {
  if (!v.is_array() || v.size() != 3)
    Fail(fmt::format("{} is not three rows of three numbers", what));
  std::array<double, 9> out{};
  for (size_t r = 0; r < 3; ++r) {
    const auto row = Numbers<3>(v[r], what);
    for (size_t c = 0; c < 3; ++c) out[r * 3 + c] = row[c];
  }
  return out;
}

std::vector<double> NumberList(const json& v, const std::string& what) {
  if (!v.is_array()) Fail(fmt::format("{} is not a list", what));
  std::vector<double> out;
  out.reserve(v.size());
  for (const json& x : v) out.push_back(Number(x, what));
  return out;
}

// Checks one component and keeps nothing of it, since ReadVessel stores the scene as JSON. index
// is the component's own place in the list and bounds its parent; animationCount bounds the
// animation it names, so with 3 animations 0 to 2 are valid.
void CheckComponent(const json& c, size_t index, size_t animationCount, const std::string& where) {
  if (!c.is_object()) Fail(where + " is not an object");
  const int anim = Integer(Member(c, "animation", where), where + " animation");
  if (anim < 0 || static_cast<size_t>(anim) >= animationCount)
    Fail(fmt::format("{} names animation {}, but there are {}", where, anim, animationCount));
  Numbers<2>(Member(c, "range", where), where + " range");
  // The type decides which further members are required; "none" requires no more.
  const std::string type = Text(Member(c, "type", where), where + " type");
  if (type == "rotate") {
    Numbers<3>(Member(c, "pivot", where), where + " pivot");
    Numbers<3>(Member(c, "axis", where), where + " axis");
    Number(Member(c, "angle", where), where + " angle");
  } else if (type == "translate") {
    Numbers<3>(Member(c, "shift", where), where + " shift");
  } else if (type == "scale") {
    Numbers<3>(Member(c, "pivot", where), where + " pivot");
    Numbers<3>(Member(c, "scale", where), where + " scale");
  } else if (type != "none") {
    Fail(fmt::format("{} has the unknown type \"{}\"", where, type));
  }
  // A mesh must come with its groups. When a mesh is given, points is not looked at, and a
  // component with neither is accepted.
  if (const json* mesh = Optional(c, "mesh")) {
    if (Integer(*mesh, where + " mesh") < 0) Fail(where + " mesh is negative");
    const json& groups = Member(c, "groups", where);
    if (!groups.is_array()) Fail(where + " groups is not a list");
    for (const json& g : groups)
      if (!g.is_number_unsigned()) Fail(where + " groups holds a value that is not a group index");
  } else if (const json* points = Optional(c, "points")) {
    if (!points->is_array()) Fail(where + " points is not a list");
    for (const json& p : *points) Numbers<3>(p, where + " point");
  }
  if (const json* parent = Optional(c, "parent")) {
    const int p = Integer(*parent, where + " parent");
    // A parent must stand earlier in the list: component 2 may name 0 or 1. This rules out cycles,
    // and a single pass through the list meets each parent before its children.
    if (p < 0 || static_cast<size_t>(p) >= index)
      Fail(fmt::format("{} has the parent {}, which is not an earlier component", where, p));
  }
}

// Checks a vessel's scene without changing it. Beacons and thrusters may be missing or null;
// meshes and animations must be there, though their lists may be empty.
void CheckScene(const json& scene, const std::string& vessel) {
  const std::string where = fmt::format("the scene of {}", vessel);
  if (!scene.is_object()) Fail(where + " is not an object");
  const json& meshes = Member(scene, "meshes", where);
  if (!meshes.is_array()) Fail(where + ": meshes is not a list");
  for (const json& m : meshes) {
    if (!m.is_object()) Fail(where + ": a mesh is not an object");
    if (const json* file = Optional(m, "file")) Text(*file, where + ": a mesh file");
    Numbers<3>(Member(m, "offset", where + ": a mesh"), where + ": a mesh offset");
    Integer(Member(m, "visibility", where + ": a mesh"), where + ": a mesh visibility");
  }
  const json& animations = Member(scene, "animations", where);
  // The number of initial states is taken as the number of animations, so it has to be known
  // before the components are checked.
  const size_t count =
      NumberList(Member(animations, "initial", where + " animations"), where + " initial states")
          .size();
  const json& components = Member(animations, "components", where + " animations");
  if (!components.is_array()) Fail(where + ": components is not a list");
  for (size_t i = 0; i < components.size(); ++i)
    CheckComponent(components[i], i, count, fmt::format("{}: component {}", where, i));
  if (const json* beacons = Optional(scene, "beacons")) {
    if (!beacons->is_array()) Fail(where + ": beacons is not a list");
    for (const json& b : *beacons) {
      if (!b.is_object()) Fail(where + ": a beacon is not an object");
      for (const char* key : {"size", "period", "duration", "tofs"})
        Number(Member(b, key, where + ": a beacon"), fmt::format("{}: a beacon's {}", where, key));
    }
  }
  if (const json* thrusters = Optional(scene, "thrusters")) {
    if (!thrusters->is_array()) Fail(where + ": thrusters is not a list");
    for (const json& t : *thrusters) {
      if (!t.is_object()) Fail(where + ": a thruster is not an object");
      Numbers<3>(Member(t, "pos", where + ": a thruster"), where + ": a thruster's pos");
      Numbers<3>(Member(t, "dir", where + ": a thruster"), where + ": a thruster's dir");
      Number(Member(t, "max", where + ": a thruster"), where + ": a thruster's max");
    }
  }
}

// The vessel an arm makes glow, from its payload fields when the trace has them.
std::string GlowingOf(const json& arm) {
  // Accepts more than one layout: the fields may sit in a payload object or on the arm itself, the
  // flag may be called glow or glowing, and closest may be a text or an object with a name. A
  // value of another type is no fault here; it counts as nothing glowing, and so does a set flag
  // without a name.
  const json* payload = Optional(arm, "payload");
  const json& from = payload && payload->is_object() ? *payload : arm;
  const json* glow = Optional(from, "glow");
  if (!glow) glow = Optional(from, "glowing");
  if (!glow || !glow->is_boolean() || !glow->get<bool>()) return {};
  const json* closest = Optional(from, "closest");
  if (closest && closest->is_object()) closest = Optional(*closest, "name");
  return closest && closest->is_string() ? closest->get<std::string>() : std::string();
}

void ReadArm(const json& arm, RecordedVessel& v) {
  if (!arm.is_object()) Fail(fmt::format("the arm of {} is not an object", v.name));
  if (const json* core = Optional(arm, "core")) v.core = Text(*core, "the arm's core");
  // A missing status stays 0, but armStatus is set whenever there is an arm: one that gives only
  // main_status 2 reads as {2, 0, 0}.
  std::array<int, 3> status{};
  const char* keys[] = {"main_status", "control_mode", "camera_mode"};
  for (size_t i = 0; i < 3; ++i)
    if (const json* s = Optional(arm, keys[i]))
      status[i] = Integer(*s, std::string("the arm's ") + keys[i]);
  v.armStatus = status;
  v.glowing = GlowingOf(arm);
  // A reached that is not true or false is passed over, while a payloads_lost that is not a whole
  // number is a fault.
  if (const json* target = Optional(arm, "target"); target && target->is_object())
    if (const json* reached = Optional(*target, "reached"); reached && reached->is_boolean())
      v.targetReached = reached->get<bool>();
  if (const json* payload = Optional(arm, "payload"); payload && payload->is_object())
    if (const json* lost = Optional(*payload, "payloads_lost"))
      v.payloadsLost = Integer(*lost, "the arm's payloads_lost");
}

// Each part is optional, and a missing one leaves v as ReadVessel built it.
void ReadMotionAndLight(const json& j, RecordedVessel& v, const std::string& what) {
  if (const json* vel = Optional(j, "vel")) v.vel = Numbers<3>(*vel, what + " vel");
  if (const json* t = Optional(j, "thrusters")) v.thrusters = NumberList(*t, what + " thrusters");
  if (const json* c = Optional(j, "camera")) {
    if (!c->is_object()) Fail(what + " camera is not an object");
    const auto offset = Numbers<3>(Member(*c, "offset", what + " camera"), what + " camera offset");
    const auto dir = Numbers<3>(Member(*c, "dir", what + " camera"), what + " camera dir");
    const double tilt = Number(Member(*c, "tilt", what + " camera"), what + " camera tilt");
    // The order is offset, direction, tilt, the same seven numbers that FillRecorded packs.
    v.camera = {offset[0], offset[1], offset[2], dir[0], dir[1], dir[2], tilt};
  }
  if (const json* materials = Optional(j, "materials")) {
    if (!materials->is_array()) Fail(what + " materials is not a list");
    for (const json& m : *materials) {
      if (!m.is_object()) Fail(what + ": a mesh's materials is not an object");
      const int mesh = Integer(Member(m, "mesh", what + " materials"), what + " materials mesh");
      // The number is used below as an index and to size the list, so the bound also limits how
      // far one line can make it grow.
      if (mesh < 0 || mesh > 4096) Fail(fmt::format("{} materials name the mesh {}", what, mesh));
      const json& colours = Member(m, "emissive", what + " materials");
      if (!colours.is_array()) Fail(what + " materials emissive is not a list");
      // Meshes may come in any order, so the list only grows: mesh 3 first makes four lists, and
      // mesh 1 later fills its own.
      if (v.emissive.size() <= static_cast<size_t>(mesh)) v.emissive.resize(mesh + 1);
      for (const json& c : colours) {
        const auto rgba = Numbers<4>(c, what + " emissive colour");
        // The fourth number is checked but dropped. A second entry for the same mesh is added
        // after the first.
        v.emissive[mesh].insert(v.emissive[mesh].end(), rgba.begin(), rgba.begin() + 3);
      }
    }
  }
}

// Checks the shape of each command before CommandIndices turns it into text.
void CheckDrawing(const json& draw) {
  if (!draw.is_array()) Fail("the HUD's draw is not a list");
  for (const json& c : draw) {
    if (!c.is_array() || c.empty() || !c[0].is_string())
      Fail("the HUD's draw holds a command that is not a list led by its kind");
    const std::string kind = c[0].get<std::string>();
    // Sizes count the kind itself, so a line is "line" and seven whole numbers. 0 marks an unknown
    // kind.
    const size_t size = kind == "text"                        ? 10
                        : kind == "line"                      ? 8
                        : kind == "rect" || kind == "ellipse" ? 9
                        : kind == "pixel"                     ? 4
                                                              : 0;
    if (size == 0) Fail(fmt::format("the HUD's draw holds the unknown command \"{}\"", kind));
    if (c.size() != size)
      Fail(fmt::format("the HUD's draw: a {} command has {} values, not {}", kind, c.size(), size));
    for (size_t k = 1; k < size; ++k) {
      // Values 3 and 6 of a text command are texts and its others whole numbers. Apart from text,
      // only rect and ellipse reach index 8, so it is their last value alone that may be null.
      if (kind == "text" && (k == 3 || k == 6)) {
        Text(c[k], "the HUD's draw: a text");
      } else if (!(kind != "text" && k == 8 && c[k].is_null())) {
        Integer(c[k], fmt::format("the HUD's draw: a {} command's value {}", kind, k));
      }
    }
  }
}

// The HUD's display list while the trace is read: the list in force, commands by text.
struct HudReading {
  // Whether list can be edited: set by a full draw, cleared by a frame without a HUD.
  bool known = false;
  // Numbers of commands in the run's hudCommands, in drawing order.
  std::vector<uint32_t> list;
  // From a command's text to its number. It is kept for the whole trace, even while known is
  // false.
  std::map<std::string, uint32_t> index;
};

// Stores each distinct command once in the run and names it by number: with an empty table,
// commands A, B, A give 0, 1, 0 and two stored texts. The numbers stay valid because hudCommands
// is only added to here.
std::vector<uint32_t> CommandIndices(const json& commands, HudReading& reading, RecordedRun& run) {
  CheckDrawing(commands);
  std::vector<uint32_t> out;
  out.reserve(commands.size());
  for (const json& c : commands) {
    std::string text = c.dump(-1, ' ', false, json::error_handler_t::replace);
    // The size before the push is the number the new command gets, so the push has to follow
    // directly. The map makes its own copy of the text, which leaves the key whole when the text
    // is moved.
    const auto [it, added] = reading.index.try_emplace(text, run.hudCommands.size());
    if (added) run.hudCommands.push_back(std::move(text));
    out.push_back(it->second);
  }
  return out;
}

// A draw replaces the list in force and a draw_edit changes it. With neither, once a list is
// known, h.draw stays as constructed and the list remains in force for a later edit.
RecordedHud ReadHud(const json& hud, HudReading& reading, RecordedRun& run) {
  if (!hud.is_object()) Fail("the HUD is not an object");
  RecordedHud h;
  if (const json* v = Optional(hud, "vessel")) h.vessel = Text(*v, "the HUD's vessel");
  if (const json* m = Optional(hud, "mode")) h.mode = Integer(*m, "the HUD's mode");
  if (const json* draw = Optional(hud, "draw")) {
    reading.list = CommandIndices(*draw, reading, run);
    reading.known = true;
    h.draw = reading.list;
  } else if (const json* edit = Optional(hud, "draw_edit")) {
    if (!reading.known) Fail("the HUD's draw_edit has no list before it to change");
    if (!edit->is_object()) Fail("the HUD's draw_edit is not an object");
    const int at = Integer(Member(*edit, "at", "the HUD's draw_edit"), "draw_edit at");
    const int keep =
        Integer(Member(*edit, "keep_end", "the HUD's draw_edit"), "draw_edit keep_end");
    const size_t size = reading.list.size();
    // Both numbers are widened before they are added, so the sum cannot overflow an int. The kept
    // head and tail may meet but not overlap.
    if (at < 0 || keep < 0 || static_cast<size_t>(at) + static_cast<size_t>(keep) > size)
      Fail(fmt::format("the HUD's draw_edit keeps {} and {} of {} commands", at, keep, size));
    const std::vector<uint32_t> put =
        CommandIndices(Member(*edit, "put", "the HUD's draw_edit"), reading, run);
    // With 5 commands, at 2, keep_end 1 and two commands in put, the first 2 stay, the two new
    // ones follow and the old last one closes the list; old entries 2 and 3 are gone. Both ends
    // come from the old list, so the new one is built apart.
    std::vector<uint32_t> list(reading.list.begin(), reading.list.begin() + at);
    list.insert(list.end(), put.begin(), put.end());
    list.insert(list.end(), reading.list.end() - keep, reading.list.end());
    reading.list = std::move(list);
    h.draw = reading.list;
  } else if (!reading.known) {
    h.draw = std::vector<uint32_t>{};  // an older trace: texts only, nothing to draw
  }
  return h;
}

// Name, pos and rot are required and the rest is optional. The name is read first because the
// later faults use it to say which vessel is wrong.
RecordedVessel ReadVessel(const json& j) {
  if (!j.is_object()) Fail("a vessel is not an object");
  RecordedVessel v;
  v.name = Text(Member(j, "name", "a vessel"), "a vessel's name");
  const std::string what = "vessel " + v.name;
  if (const json* c = Optional(j, "class")) v.className = Text(*c, what + " class");
  v.pos = Numbers<3>(Member(j, "pos", what), what + " pos");
  v.rot = Rotation(Member(j, "rot", what), what + " rot");
  if (const json* a = Optional(j, "animations"))
    v.animations = NumberList(*a, what + " animations");
  if (const json* beacons = Optional(j, "beacons")) {
    if (!beacons->is_array()) Fail(what + " beacons is not a list");
    for (const json& b : *beacons) {
      if (!b.is_object()) Fail(what + ": a beacon is not an object");
      TraceBeacon r;
      r.pos = Numbers<3>(Member(b, "pos", what + ": a beacon"), what + ": a beacon's pos");
      r.col = Numbers<3>(Member(b, "col", what + ": a beacon"), what + ": a beacon's col");
      const json& active = Member(b, "active", what + ": a beacon");
      if (!active.is_boolean()) Fail(what + ": a beacon's active is not true or false");
      r.active = active.get<bool>();
      v.beacons.push_back(r);
    }
  }
  if (const json* points = Optional(j, "points")) {
    if (!points->is_array()) Fail(what + " points is not a list");
    for (const json& p : *points) {
      if (!p.is_object() || p.value("id", "") != "GR_PNT") continue;
      const auto pos = Numbers<3>(Member(p, "pos", what + " GR_PNT"), what + " GR_PNT pos");
      const auto dir = Numbers<3>(Member(p, "dir", what + " GR_PNT"), what + " GR_PNT dir");
      const auto rot = Numbers<3>(Member(p, "rot", what + " GR_PNT"), what + " GR_PNT rot");
      // A later point with the same id overwrites this one.
      v.grapple = std::array<double, 9>{pos[0], pos[1], pos[2], dir[0], dir[1],
                                        dir[2], rot[0], rot[1], rot[2]};
      if (const json* a = Optional(p, "attached")) v.held = Text(*a, what + " GR_PNT attached");
    }
  }
  if (const json* arm = Optional(j, "arm")) ReadArm(*arm, v);
  ReadMotionAndLight(j, v, what);
  if (const json* scene = Optional(j, "scene")) {
    // The scene is checked before it is stored, so a vessel never carries one that failed.
    CheckScene(*scene, v.name);
    v.scene = *scene;
  }
  return v;
}

void ReadTimeline(const json& lines, std::vector<TimelineEntry>& out) {
  if (!lines.is_array()) Fail("timeline is not a list");
  for (const json& l : lines) {
    if (!l.is_object()) Fail("a timeline line is not an object");
    TimelineEntry e;
    e.simt = Number(Member(l, "t", "a timeline line"), "a timeline line's t");
    if (const json* v = Optional(l, "vessel")) e.vessel = Text(*v, "a timeline line's vessel");
    e.text = Text(Member(l, "text", "a timeline line"), "a timeline line's text");
    out.push_back(std::move(e));
  }
}

// Vessels and HUD go into the returned frame, but timeline lines and new HUD commands are added
// straight to run.
RecordedFrame ReadFrame(const json& j, RecordedRun& run, HudReading& hud) {
  if (!j.is_object()) Fail("the line is not a JSON object");
  RecordedFrame f;
  f.t = Number(Member(j, "t", "the frame"), "the frame's time \"t\"");
  const json& vessels = Member(j, "vessels", "the frame");
  if (!vessels.is_array()) Fail("the frame's vessels is not a list");
  for (const json& v : vessels) f.vessels.push_back(ReadVessel(v));
  if (const json* lines = Optional(j, "timeline")) ReadTimeline(*lines, run.timeline);
  if (const json* h = Optional(j, "hud")) {
    f.hud = ReadHud(*h, hud, run);
  } else {
    // The next HUD then has to bring a full draw, as an edit would have nothing to start from. The
    // command table stays, so known commands keep their numbers.
    hud.known = false;
  }
  return f;
}

}  // namespace

// An empty line counts as blank as well. The \r is there for files with CRLF line ends, where
// getline can leave it on the line.
bool IsBlankTraceLine(const std::string& line) {
  return line.find_first_not_of(" \t\r") == std::string::npos;
}

// An empty result means success; otherwise it says what is wrong, and out should not be used.
std::string ParseTraceLine(const std::string& line, nlohmann::json& out) {
  try {
    out = json::parse(line);
  } catch (const json::parse_error& e) {
    return fmt::format("not a JSON object (at byte {} of the line)", e.byte);
  } catch (const json::exception&) {
    // The parser's other refusal: a number past what a double holds (1e999).
    return "holds a number out of range";
  }
  return "";
}

RecordedRun ReadTrace(std::istream& in, const std::string& file) {
  RecordedRun run;
  HudReading hud;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank lines are counted too, so the numbers in faults and frames match the file.
    ++number;
    if (IsBlankTraceLine(line)) continue;
    try {
      json j;
      if (const std::string why = ParseTraceLine(line, j); !why.empty()) Fail(why);
      RecordedFrame f = ReadFrame(j, run, hud);
      f.line = number;
      // Two frames may share a time; only a step back is a fault.
      if (!run.frames.empty() && f.t < run.frames.back().t)
        Fail(fmt::format("the time goes back, from {:g} s to {:g} s", run.frames.back().t, f.t));
      run.frames.push_back(std::move(f));
    } catch (const Fault& fault) {
      throw sim::InputError({file, number, fault.what});
    }
  }
  if (run.frames.empty()) throw sim::InputError({file, 0, "the trace holds no frame"});
  return run;
}

RecordedRun ReadTraceFile(const std::filesystem::path& file) {
  std::error_code ec;
  // With an error_code the test does not throw; a path that cannot be examined counts as no folder
  // and goes on to ReadWholeFile.
  if (std::filesystem::is_directory(file, ec))
    throw sim::InputError({file.string(), 0, "is a folder, not a trace"});
  // A trace holds every frame of a run: it may be far larger than the scenario files.
  constexpr std::uintmax_t kMaxTraceBytes = std::uintmax_t{4} << 30;
  // The limit, 4 << 30, is 4 GiB and would not fit a 32-bit int, hence the wider type. The whole
  // text is held in memory while it is parsed.
  std::istringstream in(sim::ReadWholeFile(file, "trace", kMaxTraceBytes));
  return ReadTrace(in, file.string());
}

}  // namespace app
