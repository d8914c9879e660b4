// The streaming trace writer against the tree-built reference (tests/app/trace/
// tree_trace_format.cpp): the same frames give the same bytes, on every frame of every
// bundled scenario played with its script, and on frames that hold what users' files can
// put in a name or what a run can put in a number.
#include "app/trace/trace_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/trace/hud_trace.h"
#include "app/trace/world_view.h"
#include "host/win32.h"
#include "sim/base/diagnostics.h"
#include "sim/engine/world.h"
#include "sim/input/script.h"
#include "sim/play/script_player.h"
#include "sim/windows/window_service.h"
#include "tests/app/trace/tree_trace_format.h"
#include "tests/support/sim_fixture.h"

namespace {

using app::TraceFrame;
using app::TraceVessel;

// A vessel record with every list filled, an arm and a scene.
TraceVessel FullVessel(const std::string& name) {
  TraceVessel v;
  v.name = name;
  v.className = "VEXA";
  v.pos = {6778000.000001, -0.0, 1e-7};
  v.rot = {1, 0, 0, 0, 0.7071067811865476, -0.7071067811865475, 0, 0.7071067811865475, 1e21};
  v.vel = {-0.14460502880320406, 7668.499998636638, 123456789012345678.0};
  v.avel = {5e-324, 1e-5, 0.0001};
  v.mass = 250850;
  v.emptyMass = 1e15;
  v.parent = "STATION";
  v.animations = {0.0009000900090009, 0.5, 1};
  v.materials = {{0, {{0, 0, 0, 1}, {1, 0.5, 0.25, 1}}}, {3, {}}};
  v.points = {{"MAINPNT", true, {0, 0, 0}, {0, -1, 0}, {0, 0, 1}, "STATION"},
              {"GR_PNT", false, {0, 0, 0.274}, {0, 0, -1}, {0, -1, 0}, ""}};
  v.beacons = {{{0, 0, 0.274}, {0.1, 1, 0.1}, true}, {{1, 2, 3}, {0, 0, 0}, false}};
  v.camera = app::TraceCamera{{0.155, 0.0334, 0.082}, {0, 0, 1}, -0.25};
  v.thrusters = {0, 0.5, -1, 1e-7};
  app::ArmState arm;
  arm.mainStatus = 2;
  arm.coreName = "STATION";
  arm.coreFound = arm.coreAttached = true;
  arm.armPoint = {0, 0, 0.274, 0, 0, -0.726, 0, -1, 0.274};
  arm.joints[1] = {2, 14.5, -3.75};
  arm.platform = {2, 0, 28, 0.1, 56};
  arm.target = {1, true, false, 0.25, 0.5, 0.75, {1, 2, 3}, {-0.001, 0, 0}};
  arm.payload.hasPayload = true;
  arm.payload.payloadName = "CARGO1";
  arm.payload.addedMass = 850;
  arm.payload.payloadsLost = 4000000000u;
  arm.payload.closestName = "CARGO1";
  arm.payload.closestDistance = 0.0125;
  arm.payload.closestPoint = {0.5, -0.5, 12};
  arm.payload.statusLines = {"on-line", "", "grappled", "too far", "a \"quoted\" line"};
  arm.coreMass = 250850;
  v.arm = arm;
  app::TraceScene scene;
  scene.meshes = {{"VEXA\\VEXA", {0, 0.5, 0}, 3}, {"", {0, 0, 0}, 0}};
  scene.initialStates = {0, 0.5};
  app::SceneComponent rotate;
  rotate.type = "rotate";
  rotate.mesh = 0;
  rotate.groups = {40, 41, 4294967295u};
  rotate.angle = -6.283185307179586;
  rotate.parent = -1;
  app::SceneComponent points;
  points.animation = 1;
  points.type = "translate";
  points.mesh = -1;
  points.points = {{0, 0, 0.274}, {1, 1, 1}};
  points.shift = {0, 0, 2};
  points.parent = 0;
  app::SceneComponent scale;
  scale.type = "scale";
  scale.mesh = 1;
  scale.scale = {2, 2, 2};
  app::SceneComponent none;
  none.type = "none";
  none.mesh = 2;
  scene.components = {rotate, points, scale, none};
  scene.beacons = {{2, 0.15, 0, 1, 0.7, 0.15}};
  scene.thrusters = {{{0, 0, -1.25}, {0, 0, 1}, 20000},
                     {{0.5, -0.5, 0}, {-0.7071067811865475, 0.7071067811865476, 0}, 0.1}};
  v.scene = scene;
  return v;
}

// A generic vessel: no arm, no camera, empty lists.
TraceVessel BareVessel(const std::string& name) {
  TraceVessel v;
  v.name = name;
  v.className = "Cargo";
  v.scene = app::TraceScene{};
  return v;
}

sim::DrawCommand Command(sim::DrawCommand::Kind kind, int x0, int y0, int x1, int y1) {
  sim::DrawCommand c;
  c.kind = kind;
  c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
  c.colour = 0x00FF00;
  return c;
}

// One command of every kind, and texts in other fonts and alignments.
sim::DisplayList MakeEveryCommand() {
  sim::DisplayList list;
  for (const char* text : {"VEXA", "", "ROOT  0.0", "tab\there"}) {
    sim::DrawCommand c = Command(sim::DrawCommand::TEXT, 12, -3, 0, 0);
    c.text = text;
    list.push_back(c);
  }
  sim::DrawCommand bold = Command(sim::DrawCommand::TEXT, 640, 480, 0, 0);
  bold.text = "4.46 m";
  bold.font = {"Mono", 23, FONT_BOLD | FONT_ITALIC};
  bold.alignH = oapi::Sketchpad::RIGHT;
  bold.alignV = oapi::Sketchpad::BASELINE;
  bold.colour = 0xFFFFFFFF;
  list.push_back(bold);
  sim::DrawCommand line = Command(sim::DrawCommand::LINE, 0, 0, -5, 2147483647);
  line.penStyle = 2;
  line.penWidth = 3;
  list.push_back(line);
  sim::DrawCommand open = Command(sim::DrawCommand::RECTANGLE, 1, 2, 3, 4);
  open.fill = 0x123456;  // no brush: not used
  list.push_back(open);
  sim::DrawCommand filled = Command(sim::DrawCommand::ELLIPSE, -10, -20, 10, 20);
  filled.filled = true;
  filled.fill = 0;
  filled.penStyle = 0;
  list.push_back(filled);
  sim::DrawCommand filledRect = open;
  filledRect.filled = true;
  list.push_back(filledRect);
  list.push_back(Command(sim::DrawCommand::PIXEL, 7, 8, 0, 0));
  return list;
}

const sim::DisplayList& EveryCommand() {
  static const sim::DisplayList list = MakeEveryCommand();
  return list;
}

TraceFrame FrameWith(std::vector<TraceVessel> vessels) {
  TraceFrame f;
  f.t = 1.0 / 60.0;
  f.vessels = std::move(vessels);
  f.dialog = {{"VEXA1", 101, 1002, WM_APP + 6, 18446744073709551615ull},
              {"", 0, -1, WM_TIMER, 0},
              {"VEXA1", 7, 8, 0x1234, 3}};
  f.mfd = {0, 3};
  f.hud = app::TraceHud{"VEXA1", 2, sim::TextsOf(EveryCommand()), &EveryCommand()};
  return f;
}

// Frames in a row through one tracker and drawing state each: the scene goes into the first
// only, the HUD's list whole into the first and then as what changed.
void ExpectSameBytes(const std::vector<TraceFrame>& frames,
                     const std::vector<app::TimelineEntry>& lines = {}) {
  app::SceneTracker streamed, built;
  app::NumberCache numbers;
  app::HudDrawingState streamedDrawing;
  tracetest::TreeDrawingState builtDrawing;
  for (const TraceFrame& frame : frames) {
    const std::string expected = tracetest::TreeFormat(frame, &built, lines, &builtDrawing);
    std::string text = "before ";
    app::TraceWriter::AppendFrame(text, frame, &streamed, lines.data(), lines.data() + lines.size(),
                                  &numbers, &streamedDrawing);
    EXPECT_EQ(text, "before " + expected);
    EXPECT_EQ(app::TraceWriter::Format(frame), tracetest::TreeFormat(frame));
  }
}

TEST(TraceWriter, WritesEveryFieldAsTheTreeDoes) {
  const TraceFrame frame = FrameWith({FullVessel("VEXA1"), BareVessel("CARGO1")});
  ExpectSameBytes({frame, frame}, {{1.0, "VEXA1", "key J"}, {2.5, "", "saved out.scn"}});
  TraceFrame empty;
  ExpectSameBytes({empty});
}

// Names and texts come from users' files; numbers from a run.
TEST(TraceWriter, WritesNamesAndNumbersAsTheTreeDoes) {
  std::vector<std::string> names = {"plain",
                                    "with blank",
                                    "quote\"inside",
                                    "back\\slash",
                                    "new\nline",
                                    "bell\x07",
                                    "del\x7f",
                                    "caf\xc3\xa9",
                                    "\xe2\x82\xac euro",
                                    "bad\xff",
                                    "cut\xc3",
                                    "over\xc0\xaf long",
                                    "\xf0\x9f\x9a\x80 rocket",
                                    "",
                                    std::string(1, '\0') + "nul"};
  // Longer texts (a status line is some sixty characters) with one byte that needs care, at
  // each place of a run of eight and in the tail, and its neighbours that need none.
  for (const std::string special : {"\"", "\\", "\n", "\x1f", " ", "!", "#", "[", "]", "~", "\x7f",
                                    "\x80", "\xc3\xa9", "\xff"}) {
    for (size_t at = 0; at <= 19; ++at) {
      std::string name = "abcdefghijklmnopqrs";
      name.insert(at, special);
      names.push_back(name);
    }
  }
  const std::vector<double> numbers = {0.0,
                                       -0.0,
                                       1.0,
                                       -1.5,
                                       0.1,
                                       1e-4,
                                       1e-5,
                                       123456789012345.0,
                                       1234567890123456.0,
                                       1e16,
                                       1e300,
                                       std::numeric_limits<double>::min(),
                                       std::numeric_limits<double>::denorm_min(),
                                       std::numeric_limits<double>::max(),
                                       std::nan(""),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       0.30000000000000004,
                                       6777999.998794958};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TraceVessel v = FullVessel(name);
    v.parent = name;
    v.points[1].attached = name;
    v.arm->payload.statusLines[4] = name;
    TraceFrame frame = FrameWith({v});
    frame.hud->texts = {name};
    sim::DrawCommand text = Command(sim::DrawCommand::TEXT, 1, 2, 0, 0);
    text.text = name;
    text.font.face = name;
    sim::DisplayList named = EveryCommand();
    named.push_back(text);
    frame.hud->commands = &named;
    ExpectSameBytes({frame}, {{0.5, name, name}});
  }
  for (double x : numbers) {
    SCOPED_TRACE(x);
    TraceVessel v = FullVessel("VEXA1");
    v.pos = {x, -x, x * 3};
    v.mass = x;
    v.animations = {x};
    v.arm->coreMass = x;
    v.arm->joints[5].angle = x;
    v.scene->components[0].angle = x;
    v.thrusters = {x, -x};
    v.scene->thrusters[1].maxThrust = x;
    v.scene->thrusters[0].dir = {x, 0, -x};
    TraceFrame frame = FrameWith({v});
    frame.t = x;
    ExpectSameBytes({frame});
  }
}

// A scene goes in on a vessel's first frame and again when it changes or the vessel comes
// back after a frame without it.
TEST(TraceWriter, WritesScenesWhenTheTreeWriterDoes) {
  TraceFrame both = FrameWith({FullVessel("A"), BareVessel("B")});
  TraceFrame onlyA = FrameWith({FullVessel("A")});
  TraceFrame changed = both;
  changed.vessels[0].scene->meshes[0].visibility = 1;
  ExpectSameBytes({both, both, onlyA, both, changed, changed});
}

// The HUD's list goes in whole on the first frame and after one without a HUD, then as what
// changed: commands changed, added, taken away, at the front, inside and at the end.
TEST(TraceWriter, WritesDrawingChangesAsTheTreeDoes) {
  const TraceFrame first = FrameWith({});
  std::vector<TraceFrame> frames(12, first);
  const sim::DisplayList& all = EveryCommand();
  const auto list = [&](std::initializer_list<size_t> picks, int moved = -1) {
    sim::DisplayList out;
    for (size_t k : picks) {
      sim::DrawCommand c = all[k];
      if (static_cast<int>(k) == moved) c.x0 += 1;
      out.push_back(c);
    }
    return out;
  };
  std::vector<sim::DisplayList> lists(frames.size());
  lists[2] = list({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 5);     // one inside changed
  lists[3] = list({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0);     // the first changed
  lists[4] = list({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}, 0);  // one added at the end
  lists[5] = list({2, 9});                                // most taken away
  lists[7] = list({3});                                   // after 6, which drew nothing
  lists[10] = list({0, 1, 2, 3, 4, 6, 5, 7, 8, 9});       // two swapped
  lists[11] = list({0, 1, 2, 3, 4, 6, 5, 7, 8, 9}, 8);
  for (size_t k : {2, 3, 4, 5, 6, 7, 10, 11}) frames[k].hud->commands = &lists[k];
  frames[8].hud.reset();  // then whole again
  ExpectSameBytes(frames);

  // What the comparison stands on, written out: the edits of a few of those frames.
  app::HudDrawingState state;
  std::vector<std::string> edits;
  for (const TraceFrame& f : frames) {
    const std::string text = app::TraceWriter::Format(f, nullptr, {}, &state);
    const size_t at = text.find("\"draw");
    edits.push_back(at == std::string::npos ? "" : text.substr(at, text.find(",\"mfd\"") - at));
  }
  EXPECT_EQ(edits[1], "");
  EXPECT_EQ(edits[2],
            "\"draw_edit\":{\"at\":5,\"keep_end\":4,"
            "\"put\":[[\"line\",1,0,-5,2147483647,65280,2,3]]}}");
  EXPECT_EQ(edits[4], "\"draw_edit\":{\"at\":10,\"keep_end\":0,\"put\":[[\"pixel\",7,8,65280]]}}");
  EXPECT_EQ(edits[5],
            "\"draw_edit\":{\"at\":0,\"keep_end\":1,\"put\":[[\"text\",12,-3,\"ROOT  0.0\","
            "65280,16,\"Sans\",0,0,0]]}}");
  EXPECT_EQ(edits[6], "\"draw_edit\":{\"at\":0,\"keep_end\":0,\"put\":[]}}");
  EXPECT_EQ(edits[7],
            "\"draw_edit\":{\"at\":0,\"keep_end\":0,\"put\":[[\"text\",12,-3,\"tab\\there\","
            "65280,16,\"Sans\",0,0,0]]}}");
  EXPECT_EQ(edits[8], "");
  EXPECT_EQ(edits[9],
            "\"draw\":[[\"text\",12,-3,\"VEXA\",65280,16,\"Sans\",0,0,0],"
            "[\"text\",12,-3,\"\",65280,16,\"Sans\",0,0,0],"
            "[\"text\",12,-3,\"ROOT  0.0\",65280,16,\"Sans\",0,0,0],"
            "[\"text\",12,-3,\"tab\\there\",65280,16,\"Sans\",0,0,0],"
            "[\"text\",640,480,\"4.46 m\",4294967295,23,\"Mono\",3,2,1],"
            "[\"line\",0,0,-5,2147483647,65280,2,3],[\"rect\",1,2,3,4,65280,1,1,null],"
            "[\"ellipse\",-10,-20,10,20,65280,0,1,0],[\"rect\",1,2,3,4,65280,1,1,1193046],"
            "[\"pixel\",7,8,65280]]}");
  EXPECT_EQ(edits[10],
            "\"draw_edit\":{\"at\":5,\"keep_end\":3,\"put\":[[\"rect\",1,2,3,4,65280,1,1,null],"
            "[\"line\",0,0,-5,2147483647,65280,2,3]]}}");
}

// Parts of a frame whose inputs are as in the frame before are copied from its text: each
// frame here changes one input of one part by as little as a value can change (a zero's
// sign, one character of a name of the same length, a flag), or shifts the parts' places
// (a vessel without an arm, vessels swapped, one more vessel), between repeats of itself.
TEST(TraceWriter, CopiesOnlyTheFramePartsWhoseInputsAreAsBefore) {
  const TraceFrame base = FrameWith({FullVessel("VEXA1"), BareVessel("CARGO1")});
  using Change = void (*)(TraceFrame&);
  const std::vector<std::pair<const char*, Change>> changes = {
      {"rotation: a zero's sign", [](TraceFrame& f) { f.vessels[0].rot[1] = -0.0; }},
      {"mass", [](TraceFrame& f) { f.vessels[0].mass = 250851; }},
      {"parent, same length", [](TraceFrame& f) { f.vessels[0].parent = "STATIOM"; }},
      {"animations: one more", [](TraceFrame& f) { f.vessels[0].animations.push_back(0); }},
      {"emissive: a zero's sign",
       [](TraceFrame& f) { f.vessels[0].materials[0].emissive[0][0] = -0.0; }},
      {"emissive: not a number",
       [](TraceFrame& f) { f.vessels[0].materials[0].emissive[1][2] = std::nan(""); }},
      {"materials: another mesh", [](TraceFrame& f) { f.vessels[0].materials[1].mesh = 4; }},
      {"point attached, same length",
       [](TraceFrame& f) { f.vessels[0].points[0].attached = "STATIOM"; }},
      {"point to parent", [](TraceFrame& f) { f.vessels[0].points[1].toParent = true; }},
      {"beacon off", [](TraceFrame& f) { f.vessels[0].beacons[0].active = false; }},
      {"no camera", [](TraceFrame& f) { f.vessels[0].camera.reset(); }},
      {"camera tilt", [](TraceFrame& f) { f.vessels[0].camera->tilt = -0.25000000000000006; }},
      {"thrusters: none", [](TraceFrame& f) { f.vessels[0].thrusters.clear(); }},
      {"thruster level", [](TraceFrame& f) { f.vessels[0].thrusters[3] = 2e-7; }},
      {"arm mode", [](TraceFrame& f) { f.vessels[0].arm->cameraMode = 1; }},
      {"core, same length", [](TraceFrame& f) { f.vessels[0].arm->coreName = "STATIOM"; }},
      {"joint speed", [](TraceFrame& f) { f.vessels[0].arm->joints[5].speed = -0.0; }},
      {"joint stow", [](TraceFrame& f) { f.vessels[0].arm->joints[0].stow = 1; }},
      {"status line, one character",
       [](TraceFrame& f) { f.vessels[0].arm->payload.statusLines[3] = "too fat"; }},
      {"no closest object", [](TraceFrame& f) { f.vessels[0].arm->payload.closestName.clear(); }},
      {"payload glows", [](TraceFrame& f) { f.vessels[0].arm->payload.glowing = true; }},
      {"no arm", [](TraceFrame& f) { f.vessels[0].arm.reset(); }},
      {"vessels swapped", [](TraceFrame& f) { std::swap(f.vessels[0], f.vessels[1]); }},
      {"one more vessel",
       [](TraceFrame& f) { f.vessels.insert(f.vessels.begin(), BareVessel("B")); }},
      {"HUD text, same length", [](TraceFrame& f) { f.hud->texts[2] = "ROOT  0.1"; }},
      {"HUD text taken away", [](TraceFrame& f) { f.hud->texts.pop_back(); }},
      {"HUD mode", [](TraceFrame& f) { f.hud->mode = 1; }},
      {"HUD of another vessel", [](TraceFrame& f) { f.hud->vessel = "VEXA2"; }},
  };
  std::vector<TraceFrame> frames = {base, base};
  for (const auto& [what, change] : changes) {
    TraceFrame changed = base;
    change(changed);
    frames.insert(frames.end(), {changed, changed, base, base});
  }
  ExpectSameBytes(frames);

  // What the comparison stands on, written out: a part as it was, then its input changed.
  app::NumberCache numbers;
  std::string first, second;
  TraceFrame negative = base;
  negative.vessels[0].materials[0].emissive[0][0] = -0.0;
  app::TraceWriter::AppendFrame(first, base, nullptr, nullptr, nullptr, &numbers);
  app::TraceWriter::AppendFrame(second, negative, nullptr, nullptr, nullptr, &numbers);
  EXPECT_NE(first.find("\"materials\":[{\"mesh\":0,\"emissive\":[[0.0,0.0,0.0,1.0],"),
            std::string::npos)
      << first;
  EXPECT_NE(second.find("\"materials\":[{\"mesh\":0,\"emissive\":[[-0.0,0.0,0.0,1.0],"),
            std::string::npos)
      << second;
}

// A number is copied from where it was written before: its own place in the frame before, or
// another place where the same bits were converted lately. Numbers here move from place to
// place, come again in one frame, and change to their neighbours in sign or in the last bit.
TEST(TraceWriter, WritesNumbersThatMoveOrComeAgainAsTheTreeDoes) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::array<double, 3>> positions = {
      {6777999.998794958, 128.90833333333333, 0.0},
      {128.90833333333333, 0.0, 6777999.998794958},
      {0.0, -0.0, 0.0},
      {-0.0, -0.0, -0.0},
      {nan, inf, -inf},
      {-inf, nan, nan},
      {0.1, 0.30000000000000004, 0.1},
      {0.30000000000000004, 0.1, std::nextafter(0.1, 1.0)},
      {5e-324, -5e-324, 1e15},
      {1e15, 1e16, 5e-324},
  };
  std::vector<TraceFrame> frames;
  for (const std::array<double, 3>& p : positions) {
    TraceVessel a = FullVessel("VEXA1");
    a.pos = p;
    a.vel = {p[2], p[1], p[0]};
    a.arm->armPoint[0] = p[1];
    TraceVessel b = BareVessel("CARGO1");
    b.pos = {p[1], p[1], p[2]};
    TraceFrame frame = FrameWith({a, b});
    frame.t = p[0];
    frames.push_back(frame);
  }
  ExpectSameBytes(frames);
  // The second frame, written out where its numbers stand.
  app::NumberCache numbers;
  std::string first, second;
  app::TraceWriter::AppendFrame(first, frames[0], nullptr, nullptr, nullptr, &numbers);
  app::TraceWriter::AppendFrame(second, frames[1], nullptr, nullptr, nullptr, &numbers);
  EXPECT_EQ(second.rfind("{\"t\":128.90833333333333,\"vessels\":", 0), 0u) << second;
  EXPECT_NE(second.find("\"pos\":[128.90833333333333,0.0,6777999.998794958],"), std::string::npos)
      << second;
}

// The list the HUD draws into is refilled in place from frame to frame, its texts where the
// ones before were: a text changed in place, in the same length, is news; a line's bytes
// that differ only in an unused fill are not.
TEST(TraceWriter, ComparesAListRefilledInPlaceByWhatItDraws) {
  sim::DisplayList list;
  const auto refill = [&](const char* status, DWORD unusedFill) {
    list.clear();
    sim::DrawCommand line = Command(sim::DrawCommand::LINE, 0, 0, 10, 10);
    for (int k = 0; k < 5; ++k) list.push_back(line);
    sim::DrawCommand text = Command(sim::DrawCommand::TEXT, 4, 4, 0, 0);
    text.text = status;
    list.push_back(text);
    sim::DrawCommand open = Command(sim::DrawCommand::RECTANGLE, 1, 2, 3, 4);
    open.fill = unusedFill;
    list.push_back(open);
    for (int k = 0; k < 3; ++k) list.push_back(line);
  };
  TraceFrame frame = FrameWith({});
  frame.hud->commands = &list;
  app::HudDrawingState streamed;
  tracetest::TreeDrawingState built;
  app::NumberCache numbers;
  std::vector<std::string> edits;
  for (const auto& [status, fill] : std::vector<std::pair<const char*, DWORD>>{
           {"on-line", 0}, {"on-line", 0}, {"on-lime", 0}, {"on-lime", 0x123456}, {"on-line", 7}}) {
    refill(status, fill);
    frame.hud->texts = {status};
    std::string text;
    app::TraceWriter::AppendFrame(text, frame, nullptr, nullptr, nullptr, &numbers, &streamed);
    EXPECT_EQ(text, tracetest::TreeFormat(frame, nullptr, {}, &built));
    const size_t at = text.find("\"draw");
    edits.push_back(at == std::string::npos ? "" : text.substr(at, text.find(",\"mfd\"") - at));
  }
  EXPECT_EQ(edits[1], "");
  EXPECT_EQ(edits[2],
            "\"draw_edit\":{\"at\":5,\"keep_end\":4,\"put\":[[\"text\",4,4,\"on-lime\",65280,16,"
            "\"Sans\",0,0,0]]}}");
  EXPECT_EQ(edits[3], "") << "an unused fill drawn as news";
  EXPECT_EQ(edits[4],
            "\"draw_edit\":{\"at\":5,\"keep_end\":4,\"put\":[[\"text\",4,4,\"on-line\",65280,16,"
            "\"Sans\",0,0,0]]}}");
}

// A dial's outline is a long run of lines: a change anywhere in it is found where it is,
// past an unused fill that changed before it, at either end, or nowhere.
TEST(TraceWriter, FindsAChangeInALongRunOfLines) {
  struct Case {
    int moved;         // the line that moves a pixel, -1: none
    int refilled;      // the rectangle among the lines whose unused fill changes, -1: none
    const char* edit;  // the frame's "draw" text after the first, "" when there is none
  };
  const std::vector<Case> cases = {
      {-1, -1, ""},
      {37, -1,
       "\"draw_edit\":{\"at\":37,\"keep_end\":12,\"put\":[[\"line\",38,0,38,10,65280,1,1]]}}"},
      {-1, 20, ""},
      {40, 17,
       "\"draw_edit\":{\"at\":40,\"keep_end\":9,\"put\":[[\"line\",41,0,41,10,65280,1,1]]}}"},
      {0, -1, "\"draw_edit\":{\"at\":0,\"keep_end\":49,\"put\":[[\"line\",1,0,1,10,65280,1,1]]}}"},
      {49, 3,
       "\"draw_edit\":{\"at\":49,\"keep_end\":0,\"put\":[[\"line\",50,0,50,10,65280,1,1]]}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moved);
    const auto make = [](int moved, int refilled) {
      sim::DisplayList list;
      for (int k = 0; k < 50; ++k) {
        sim::DrawCommand line = Command(sim::DrawCommand::LINE, k, 0, k, 10);
        if (k == moved) line.x0 = line.x1 = k + 1;
        if (k == 3 || k == 17 || k == 20) {
          line.kind = sim::DrawCommand::RECTANGLE;
          line.fill = k == refilled ? 0x123456 : 0;
        }
        list.push_back(line);
      }
      return list;
    };
    const sim::DisplayList before = make(-1, -1), after = make(c.moved, c.refilled);
    TraceFrame first = FrameWith({}), second = FrameWith({});
    first.hud->commands = &before;
    second.hud->commands = &after;
    first.hud->texts = second.hud->texts = {};
    app::HudDrawingState streamed;
    tracetest::TreeDrawingState built;
    app::NumberCache numbers;
    std::string text;
    for (const TraceFrame* f : {&first, &second}) {
      text.clear();
      app::TraceWriter::AppendFrame(text, *f, nullptr, nullptr, nullptr, &numbers, &streamed);
      EXPECT_EQ(text, tracetest::TreeFormat(*f, nullptr, {}, &built));
    }
    const size_t at = text.find("\"draw");
    EXPECT_EQ(at == std::string::npos ? "" : text.substr(at, text.find(",\"mfd\"") - at), c.edit);
  }
}

// Every frame of a bundled scenario played with its script on the stand-in, read from the
// world as vexa-sim reads it: the streaming writer's frames, refilled in place from one
// frame to the next, against frames built afresh and written through the tree.
class BundledScenario : public ::testing::TestWithParam<const char*> {};

// A script's pictures go to the working directory: for the test, a folder of its own.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& dir) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InFolder() { std::filesystem::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path before_;
};

TEST_P(BundledScenario, EveryFrameHasTheTreeWritersBytes) {
  const std::filesystem::path root = VEXA_DEFAULT_DATA_ROOT;
  const std::string name = GetParam();
  const simtest::TempDir folder;
  const InFolder in(folder.Path());
  sim::World world(simtest::DefaultWorldDef());
  world.LoadScenario(root / "scenarios" / (name + ".scn"));
  const sim::Script script = sim::LoadScript(root / "scenarios" / (name + ".vxs"));
  const double dt = script.dt ? script.dt->value : 1.0 / 60.0;
  const double duration = script.duration ? script.duration->value : script.EndTime() + 2.0;

  app::ArmReader reader;
  std::vector<app::ArmState> states;  // refilled, as the runner's
  TraceFrame streamedFrame;
  app::SceneTracker streamedScenes, builtScenes;
  app::NumberCache numbers;  // the numbers of the frame before, as the writer keeps them
  app::HudDrawingState streamedDrawing;
  tracetest::TreeDrawingState builtDrawing;
  std::vector<app::TimelineEntry> lines;
  size_t next = 0, frames = 0, scenes = 0, messages = 0, thrusters = 0, drawn = 0, edits = 0;
  for (double t = 0; t < duration - 1e-9; t += dt) {
    lines.clear();
    for (; next < script.events.size() && script.events[next].time <= world.SimTime() + 1e-9;
         ++next) {
      try {
        if (sim::PlayInputEvent(world, script, script.events[next])) {
          lines.push_back(
              {world.SimTime(), "", "event of line " + std::to_string(script.events[next].line)});
        }
      } catch (const sim::InputError&) {
      }
    }
    world.Step(dt);

    TraceFrame built;
    built.t = world.SimTime();
    streamedFrame.t = world.SimTime();
    for (const sim::WindowMessage& m : world.Windows().TakeMessages()) {
      if (m.msg <= WM_APP || m.msg > WM_APP + 8) continue;
      const sim::Vessel* owner =
          app::VesselOfContext(world, world.Windows().DialogContext(m.window));
      built.dialog.push_back({owner ? owner->Name() : "", m.resourceId, m.controlId, m.msg,
                              static_cast<unsigned long long>(m.wParam)});
    }
    streamedFrame.dialog = built.dialog;
    messages += built.dialog.size();
    states.resize(world.VesselCount());
    streamedFrame.vessels.resize(world.VesselCount());
    for (size_t i = 0; i < world.VesselCount(); ++i) {
      sim::Vessel& v = *world.VesselAt(i);
      std::optional<app::ArmState> arm = app::ReadArmState(v);
      if (arm) app::AddMasses(world, *arm);
      built.vessels.push_back(app::TraceOf(v, arm));
      const bool read = reader.Read(v, states[i]);
      if (read) app::AddMasses(world, states[i]);
      app::FillTrace(streamedFrame.vessels[i], v, read ? &states[i] : nullptr);
    }
    app::AddHudToTrace(world, built);
    app::AddHudToTrace(world, streamedFrame);  // over the HUD of the frame before

    const std::string expected = tracetest::TreeFormat(built, &builtScenes, lines, &builtDrawing);
    std::string streamed;
    app::TraceWriter::AppendFrame(streamed, streamedFrame, &streamedScenes, lines.data(),
                                  lines.data() + lines.size(), &numbers, &streamedDrawing);
    ASSERT_EQ(streamed, expected) << name << " at " << world.SimTime() << " s";
    scenes += expected.find("\"scene\":") != std::string::npos;
    thrusters += expected.find("\"thrusters\":[{") != std::string::npos;
    drawn += expected.find("\"draw\":[") != std::string::npos;
    edits += expected.find("\"draw_edit\":") != std::string::npos;
    ++frames;
  }
  // The runs are long enough to mean something: arms move, scenes are written.
  EXPECT_GT(frames, 100u);
  EXPECT_GT(scenes, 0u);
  EXPECT_GT(drawn, 0u);
  EXPECT_GT(edits, 0u);
  if (name == "dialog_controls") {
    EXPECT_GT(messages, 0u);
  }
  if (name == "tug_push") {
    EXPECT_GT(thrusters, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, BundledScenario,
                         ::testing::Values("demo", "dialog_controls", "rail_truss", "scaled_arm",
                                           "sideways_arm", "tug_push", "two_arms"));

}  // namespace
