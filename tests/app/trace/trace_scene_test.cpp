// What the trace says a vessel looks like: written when a vessel first appears, again when
// it changes or comes back, never on every frame; and the timeline's lines travel with it.
#include "app/trace/trace_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/trace/world_view.h"
#include "sim/engine/world.h"
#include "sim/visual/animation.h"
#include "sim/visual/vessel_visual.h"
#include "sim/world/vessel.h"
#include "tests/support/cli_test.h"
#include "tests/support/sim_fixture.h"

namespace {

using json = nlohmann::json;

std::vector<json> TraceLines(const std::string& text) {
  std::vector<json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(json::parse(line));
  return out;
}

TEST(SceneTracker, WritesASceneOnlyWhenAReaderWouldNotKnowIt) {
  app::TraceScene plain;
  plain.meshes.push_back({"Station", {0, 0, 0}, 1});
  app::TraceScene hidden = plain;
  hidden.meshes[0].visibility = 4;

  app::SceneTracker tracker;
  struct Step {
    const char* vessel;
    const app::TraceScene* scene;
    bool written;
  };
  // One frame per row, each with the one vessel named, so absence shows in the next row.
  const Step steps[] = {
      {"A", &plain, true},    // new
      {"A", &plain, false},   // known
      {"A", &hidden, true},   // changed
      {"A", &hidden, false},  //
      {"B", &plain, true},    // another vessel; A is not in this frame
      {"A", &hidden, true},   // A came back: deleted and created again, say
  };
  for (const Step& s : steps) {
    EXPECT_EQ(tracker.NeedsWriting(s.vessel, *s.scene), s.written) << s.vessel;
    tracker.EndFrame();
  }
}

// A frame's slot is refilled from whichever vessel holds its place now: after a vessel before
// it goes, another vessel with as many animations and components takes the slot, and its
// own definitions are read, not the ones the slot kept. A fill of the same vessel keeps them.
TEST(SceneTracker, ASlotRefilledFromAnotherVesselReadsThatVesselsAnimations) {
  simtest::SimHarness sim;
  sim.Load(
      "BEGIN_ENVIRONMENT\n  Gravity Off\nEND_ENVIRONMENT\nBEGIN_SHIPS\n"
      "A:Station\n  RPOS 0 0 0\nEND\nB:Station\n  RPOS 100 0 0\nEND\nEND_SHIPS\n");
  struct Turn {
    const char* vessel;
    float angle;  // rad at the component's fraction 1
  };
  for (const Turn& t : {Turn{"A", 0.5f}, Turn{"B", 2.0f}}) {
    sim::Animator& animations = sim.Vessel(t.vessel).Visual().Animations();
    const UINT anim = animations.CreateAnimation(0);
    MGROUP_ROTATE turn(0, nullptr, 0, {0, 0, 0}, {0, 0, 1}, t.angle);
    ASSERT_NE(animations.AddComponent(anim, 0, 1, &turn, nullptr), nullptr);
  }
  app::TraceVessel slot;
  app::FillTrace(slot, sim.Vessel("A"), nullptr);
  ASSERT_EQ(slot.scene->components.size(), 1u);
  EXPECT_FLOAT_EQ(static_cast<float>(slot.scene->components[0].angle), 0.5f);
  EXPECT_FALSE(slot.sceneDefinitionsKept) << "read for the first time";
  app::FillTrace(slot, sim.Vessel("A"), nullptr);
  EXPECT_TRUE(slot.sceneDefinitionsKept) << "the same vessel, nothing added";
  app::FillTrace(slot, sim.Vessel("B"), nullptr);
  ASSERT_EQ(slot.scene->components.size(), 1u);
  EXPECT_FLOAT_EQ(static_cast<float>(slot.scene->components[0].angle), 2.0f);
  EXPECT_FALSE(slot.sceneDefinitionsKept);
}

class TraceScenes : public clitest::CliTest {};

TEST_F(TraceScenes, EveryVesselIsDescribedOnceWithItsMeshesAnimationsAndBeacons) {
  Write("a.scn",
        "BEGIN_ENVIRONMENT\n  Gravity Off\nEND_ENVIRONMENT\n"
        "BEGIN_FOCUS\n  Ship ARM\nEND_FOCUS\nBEGIN_SHIPS\nSTATION:Station\n  RPOS 0 0 0\nEND\n"
        "ARM:VEXA\n  RPOS 0 0 0\n  PLATFORM_MESH 1\n  CORE_NAME STATION\n"
        "  CORE_PARAMS 0 1.1 -28 0 1.1 28 0.5\nEND\nEND_SHIPS\n");
  Write("a.vxs", "0.2 print hello\n0.3 key J\n");
  const clitest::CliResult r =
      RunSim("run a.scn --script a.vxs --duration 1 --trace t.jsonl --quiet");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<json> lines = TraceLines(Read("t.jsonl"));
  ASSERT_GT(lines.size(), 50u);
  for (const json& v : lines[0]["vessels"]) EXPECT_TRUE(v.contains("scene")) << v["name"];
  for (size_t i = 1; i < lines.size(); ++i)
    for (const json& v : lines[i]["vessels"]) EXPECT_FALSE(v.contains("scene")) << "line " << i + 1;

  const json& arm = lines[0]["vessels"][1];
  ASSERT_EQ(arm["name"], "ARM");
  const json& scene = arm["scene"];
  EXPECT_EQ(scene["meshes"][0]["file"], "VEXA\\VEXA");
  EXPECT_EQ(scene["meshes"][0]["visibility"], 3);  // outside and inside
  int shownPlatforms = 0;
  for (size_t m = 1; m < scene["meshes"].size(); ++m)
    shownPlatforms += scene["meshes"][m]["visibility"] == 3 ? 1 : 0;
  EXPECT_EQ(shownPlatforms, 1) << scene["meshes"];
  const json& animations = scene["animations"];
  EXPECT_EQ(animations["initial"].size(), arm["animations"].size());
  // Every group of the arm mesh is moved by some component, each parent defined first.
  std::vector<bool> moved(112, false);
  for (size_t i = 0; i < animations["components"].size(); ++i) {
    const json& c = animations["components"][i];
    if (!c["parent"].is_null()) {
      EXPECT_LT(c["parent"].get<size_t>(), i);
    }
    if (c.contains("mesh") && c["mesh"] == 0) {
      for (const json& g : c["groups"]) moved.at(g.get<size_t>()) = true;
    }
  }
  EXPECT_EQ(std::count(moved.begin(), moved.end(), false), 0);
  ASSERT_EQ(scene["beacons"].size(), 1u);  // the target marker
  EXPECT_GT(scene["beacons"][0]["period"].get<double>(), 0.0);

  // The timeline's lines, each in the trace once, in the frame that followed them.
  std::vector<std::string> texts;
  for (const json& l : lines) {
    if (!l.contains("timeline")) continue;
    for (const json& e : l["timeline"]) {
      texts.push_back(e["text"]);
      EXPECT_LE(e["t"].get<double>(), l["t"].get<double>() + 1e-9);
    }
  }
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "hello"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "key J"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "control mode: shoulder"), 1);
}

}  // namespace
