// The live page's 3-D scene kept up to date by the frame messages alone: the header is the
// viewer's page data for the present frame, each frame brings the columns that changed,
// and a page that applies them has the world's poses and animation states.
#include "app/live/live_scene_feed.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/live/live_frame.h"
#include "sim/engine/world.h"
#include "sim/input/input.h"
#include "sim/visual/vessel_visual.h"
#include "sim/world/vessel.h"
#include "tests/support/sim_fixture.h"

namespace {

using nlohmann::json;

constexpr double kDt = 1.0 / 60;

// A page's copy of the scene: the header it has and its row, from the messages.
struct PageScene {
  json header;
  std::vector<double> row;
  json changes = json::object();  // the vessels' discrete values, as they last came
  int headers = 0;

  // Applies a message; the columns it set.
  std::vector<size_t> Apply(const json& m) {
    if (m.contains("scene")) {
      header = m["scene"];
      row.assign(header["layout"]["width"].get<size_t>(), 0.0);
      ++headers;
    }
    std::vector<size_t> set;
    if (m.contains("row")) {
      const json& r = m["row"];
      for (size_t k = 0; k + 1 < r.size(); k += 2) {
        row.at(r[k].get<size_t>()) = r[k + 1].get<double>();
        set.push_back(r[k].get<size_t>());
      }
    }
    if (m.contains("changes"))
      for (const auto& [name, c] : m["changes"].items()) changes[name] = c;
    return set;
  }
  const json& Slots(const std::string& name) const {
    const json& vessels = header.at("vessels");
    for (size_t i = 0; i < vessels.size(); ++i)
      if (vessels[i]["name"] == name) return header["layout"]["vessels"][i];
    throw std::runtime_error("no vessel " + name);
  }
};

class LiveSceneFeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.Load(simtest::DemoScenarioText());
    Step();
  }
  json Step() {
    h.World().Step(kDt);
    auto cur = app::TakeSnapshot(h.World(), prev.get(), "STATION", dialogChanges, &feed);
    const json m = json::parse(app::EncodeFrame(prev.get(), *cur, timeline, 0));
    prev = cur;
    return m;
  }

  simtest::SimHarness h;
  app::LiveSceneFeed feed{std::string(VEXA_DEFAULT_DATA_ROOT) + "/meshes"};
  app::LiveTimeline timeline;
  std::uint64_t dialogChanges = 0;
  std::shared_ptr<const app::LiveSnapshot> prev;
};

TEST_F(LiveSceneFeedTest, APageKeptByTheMessagesHasTheWorldsPosesAndJoints) {
  PageScene page;
  page.Apply(json::parse(app::EncodeFrame(nullptr, *prev, timeline, 0)));
  ASSERT_EQ(page.headers, 1);
  const json& header = page.header;
  EXPECT_EQ(header["format"], 2);
  EXPECT_EQ(header["reference"], "STATION");
  std::vector<std::string> names;
  for (const json& v : header["vessels"]) names.push_back(v["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"STATION", "VEXA1", "CARGO1"}));
  EXPECT_GE(header["meshes"].size(), 3u);
  for (const json& v : header["vessels"]) {
    ASSERT_EQ(v["scenes"].size(), 1u) << v["name"];
    EXPECT_GE(v["scenes"][0]["meshes"][0]["mesh"].get<int>(), 0) << v["name"] << ": no mesh";
  }
  const json& arm = page.Slots("VEXA1");
  ASSERT_TRUE(arm.contains("grapple"));
  ASSERT_TRUE(arm.contains("camera"));
  const size_t animAt = arm["anim"][0], animCount = arm["anim"][1];
  EXPECT_GE(animCount, 6u);

  // The reference at the origin, unturned; the cargo 6 m along y and 3 m along z of it.
  const json& station = page.Slots("STATION");
  const json& cargo = page.Slots("CARGO1");
  const auto at = [&](const json& slots, const char* key, size_t k) {
    return page.row.at(slots[key].get<size_t>() + k);
  };
  EXPECT_EQ(at(station, "present", 0), 1);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(at(station, "pos", k), 0);
  EXPECT_EQ(at(station, "quat", 3), 1);
  EXPECT_NEAR(at(cargo, "pos", 0), 0, 1e-3);
  EXPECT_NEAR(at(cargo, "pos", 1), 6, 1e-3);
  EXPECT_NEAR(at(cargo, "pos", 2), 3, 1e-3);

  // J, then numpad 2 held: shoulder control, the shoulder turns.
  sim::World& world = h.World();
  world.GetInput().PressKey({OAPI_KEY_J, {}}, world.SimTime());
  world.GetInput().HoldKey({OAPI_KEY_NUMPAD2, {}}, 1.5, world.SimTime() + 0.1);
  const std::vector<double> before(page.row.begin() + animAt,
                                   page.row.begin() + animAt + animCount);
  size_t stationSent = 0, armSent = 0;
  for (int f = 0; f < 150; ++f) {
    const json m = Step();
    EXPECT_FALSE(m.contains("scene")) << "a header again at frame " << f;
    EXPECT_FALSE(m.contains("pose")) << "the scene's row carries the poses";
    for (size_t c : page.Apply(m)) {
      if (c >= station["present"].get<size_t>() && c < station["vel"].get<size_t>() + 3)
        ++stationSent;
      if (c >= animAt && c < animAt + animCount) ++armSent;
    }
  }
  EXPECT_EQ(stationSent, 0u) << "the reference's pose never changes";
  EXPECT_GT(armSent, 60u);
  const std::vector<double> states = world.FindByName("VEXA1")->Visual().AnimationStates();
  ASSERT_EQ(states.size(), animCount);
  size_t moved = 0;
  for (size_t k = 0; k < animCount; ++k) {
    EXPECT_NEAR(page.row[animAt + k], states[k], 1e-6) << "animation " << k;
    if (std::abs(page.row[animAt + k] - before[k]) > 1e-3) ++moved;
  }
  EXPECT_GE(moved, 1u);
  // Main status on-line, control mode shoulder, the root camera.
  EXPECT_EQ(page.changes["VEXA1"]["status"], json::parse("[2,1,0]"));
}

TEST_F(LiveSceneFeedTest, ANewVesselBringsANewHeaderAndTheWholeRow) {
  PageScene page;
  page.Apply(json::parse(app::EncodeFrame(nullptr, *prev, timeline, 0)));
  page.Apply(Step());
  EXPECT_EQ(page.headers, 1);
  sim::World& world = h.World();
  sim::Vessel& added = world.CreateVessel("CARGO2", "Cargo");
  world.FinishCreation(added);
  const json m = Step();
  ASSERT_TRUE(m.contains("scene"));
  const std::vector<size_t> set = page.Apply(m);
  EXPECT_EQ(page.header["vessels"].size(), 4u);
  EXPECT_EQ(page.header["vessels"][3]["name"], "CARGO2");
  EXPECT_EQ(page.row.at(page.Slots("STATION")["present"].get<size_t>()), 1);
  EXPECT_EQ(page.row.at(page.Slots("CARGO2")["present"].get<size_t>()), 1);
  // Every vessel's discrete values come with the new header.
  EXPECT_EQ(page.changes.size(), 4u);
  EXPECT_FALSE(Step().contains("scene"));
}

}  // namespace
