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

TraceFrame FrameWith(std::vector<TraceVessel> vessels) {
  TraceFrame f;
  f.t = 1.0 / 60.0;
  f.vessels = std::move(vessels);
  f.dialog = {{"VEXA1", 101, 1002, WM_APP + 6, 18446744073709551615ull},
              {"", 0, -1, WM_TIMER, 0},
              {"VEXA1", 7, 8, 0x1234, 3}};
  f.mfd = {0, 3};
  f.hud = app::TraceHud{"VEXA1", 2, {"VEXA", "", "ROOT  0.0", "tab\there"}};
  return f;
}

// Two frames in a row through one tracker each: the scene goes into the first only.
void ExpectSameBytes(const std::vector<TraceFrame>& frames,
                     const std::vector<app::TimelineEntry>& lines = {}) {
  app::SceneTracker streamed, built;
  app::NumberCache numbers;
  for (const TraceFrame& frame : frames) {
    const std::string expected = tracetest::TreeFormat(frame, &built, lines);
    std::string text = "before ";
    app::TraceWriter::AppendFrame(text, frame, &streamed, lines.data(), lines.data() + lines.size(),
                                  &numbers);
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
  const std::vector<std::string> names = {"plain",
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

// Every frame of a bundled scenario played with its script on the stand-in, read from the
// world as vexa-sim reads it: the streaming writer's frames, refilled in place from one
// frame to the next, against frames built afresh and written through the tree.
class BundledScenario : public ::testing::TestWithParam<const char*> {};

TEST_P(BundledScenario, EveryFrameHasTheTreeWritersBytes) {
  const std::filesystem::path root = VEXA_DEFAULT_DATA_ROOT;
  const std::string name = GetParam();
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
  std::vector<app::TimelineEntry> lines;
  size_t next = 0, frames = 0, scenes = 0, messages = 0;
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
    streamedFrame.hud.reset();
    app::AddHudToTrace(world, streamedFrame);

    const std::string expected = tracetest::TreeFormat(built, &builtScenes, lines);
    std::string streamed;
    app::TraceWriter::AppendFrame(streamed, streamedFrame, &streamedScenes, lines.data(),
                                  lines.data() + lines.size(), &numbers);
    ASSERT_EQ(streamed, expected) << name << " at " << world.SimTime() << " s";
    scenes += expected.find("\"scene\":") != std::string::npos;
    ++frames;
  }
  // The runs are long enough to mean something: arms move, scenes are written.
  EXPECT_GT(frames, 100u);
  EXPECT_GT(scenes, 0u);
  if (name == "dialog_controls") {
    EXPECT_GT(messages, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, BundledScenario,
                         ::testing::Values("demo", "dialog_controls", "rail_truss", "scaled_arm",
                                           "sideways_arm", "tug_push", "two_arms"));

}  // namespace
