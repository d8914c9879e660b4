// A page kept up to date by the frame messages alone has the head-up display's whole list
// of each frame, though most messages carry only the drawings that changed; and the whole
// dialogs, though most messages carry only the fields of the controls that changed, whether
// it got every frame or missed most of them.
#include "app/live/live_frame.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "sim/input/script.h"
#include "sim/windows/window_service.h"
#include "tests/support/script_feed.h"
#include "tests/support/sim_fixture.h"

namespace {

using nlohmann::json;

TEST(LiveFrame, HudEditsRebuildTheWholeListOnThePage) {
  simtest::SimHarness h;
  h.Load(simtest::DemoScenarioText());
  sim::World& world = h.World();
  const sim::Script script = simtest::DemoScript();
  app::LiveTimeline timeline;
  std::uint64_t changes = 0;
  world.Step(1.0 / 60);
  auto prev = app::TakeSnapshot(world, nullptr, "STATION", changes);
  json page = json::parse(app::EncodeFrame(nullptr, *prev, timeline, 0)).at("hud");
  ASSERT_TRUE(page.is_object());
  simtest::ScriptFeed feed(script, simtest::IsKeyOrManual);
  size_t edits = 0, whole = 0, editBytes = 0, wholeBytes = 0;
  while (world.SimTime() < 36) {  // the joints by hand, the platform, the target, G
    feed.Step(world);
    world.Windows().TakeMessages();
    auto cur = app::TakeSnapshot(world, prev.get(), "STATION", changes);
    const json m = json::parse(app::EncodeFrame(prev.get(), *cur, timeline, 0));
    if (m.contains("hud")) {
      page = m.at("hud");
      ++whole;
    }
    if (m.contains("hudEdit")) {
      const size_t first = m["hudEdit"][0], last = m["hudEdit"][1];
      json list = json::array();
      const json& old = page.at("list");
      for (size_t k = 0; k < first; ++k) list.push_back(old[k]);
      for (const json& d : m["hudEdit"][2]) list.push_back(d);
      for (size_t k = old.size() - last; k < old.size(); ++k) list.push_back(old[k]);
      page["list"] = list;
      ++edits;
      editBytes += m["hudEdit"].dump().size();
      wholeBytes += cur->hud->size();
    }
    ASSERT_EQ(page, json::parse(*cur->hud)) << "at " << world.SimTime() << " s";
    prev = cur;
  }
  EXPECT_GT(edits, 100u);
  EXPECT_EQ(whole, 0u);  // the same vessel's display all along
  EXPECT_LT(editBytes * 3, wholeBytes);
}

// What the page does with a frame's dialogs: a whole copy replaces its own, an edit sets
// the fields of the controls it names.
void ApplyDialogs(json& page, const json& m) {
  if (m.contains("dialogs")) page = m.at("dialogs");
  if (!m.contains("dialogEdit")) return;
  for (const json& e : m.at("dialogEdit")) {
    json& control = page.at(e.at(0).get<size_t>()).at("controls").at(e.at(1).get<size_t>());
    for (const auto& [key, value] : e.at(2).items()) control[key] = value;
  }
}

TEST(LiveFrame, DialogEditsBringEveryPageToTheDialogsOfItsFrame) {
  simtest::SimHarness h;
  h.Load(simtest::DemoScenarioText());
  sim::World& world = h.World();
  const sim::Script script = simtest::DemoScript();
  app::LiveTimeline timeline;
  std::uint64_t changes = 0;
  world.Step(1.0 / 60);
  auto first = app::TakeSnapshot(world, nullptr, "STATION", changes);
  // One page gets every frame; the other only every seventh, as a slow page does.
  json every = json::parse(app::EncodeFrame(nullptr, *first, timeline, 0)).at("dialogs");
  json slow = every;
  ASSERT_EQ(every.size(), 1u) << "the demo opens its control dialog";
  auto prev = first, slowBase = first;
  simtest::ScriptFeed feed(script, simtest::IsKeyOrManual);
  size_t edits = 0, whole = 0, frame = 0, editBytes = 0;
  bool checked = false;
  while (world.SimTime() < 100) {  // the whole demo: joints, platform, target, G, stow
    feed.Step(world);
    world.Windows().TakeMessages();
    auto cur = app::TakeSnapshot(world, prev.get(), "STATION", changes);
    const json m = json::parse(app::EncodeFrame(prev.get(), *cur, timeline, 0));
    ApplyDialogs(every, m);
    if (m.contains("dialogs")) ++whole;
    if (m.contains("dialogEdit")) {
      ++edits;
      editBytes += m.at("dialogEdit").dump().size();
    }
    ASSERT_EQ(every, json::parse(cur->dialogs->whole)) << "at " << world.SimTime() << " s";
    if (++frame % 7 == 0) {
      ApplyDialogs(slow, json::parse(app::EncodeFrame(slowBase.get(), *cur, timeline, 0)));
      ASSERT_EQ(slow, every) << "the slow page at " << world.SimTime() << " s";
      checked = checked || slow != json::parse(first->dialogs->whole);
      slowBase = cur;
    }
    prev = cur;
  }
  EXPECT_TRUE(checked) << "the dialogs changed on the way";
  EXPECT_EQ(every, json::parse(app::DialogsJson(world)));
  EXPECT_GT(edits, 20u);
  EXPECT_EQ(whole, 0u);  // the one dialog open all along
  // The platform's buttons show the resource script's icons.
  bool icon = false;
  for (const json& c : every.at(0).at("controls")) {
    if (c.at("name") == "IDC_PLATFORM_FORWARD") icon = c.value("image", "") == "arrow_up_blue.ico";
  }
  EXPECT_TRUE(icon) << every.at(0).at("controls").dump();
}

}  // namespace
