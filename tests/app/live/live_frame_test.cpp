// A page kept up to date by the frame messages alone has the head-up display's whole list
// of each frame, though most messages carry only the drawings that changed.
#include "app/live/live_frame.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "sim/input/script.h"
#include "sim/play/script_player.h"
#include "sim/windows/window_service.h"
#include "tests/support/sim_fixture.h"

namespace {

using nlohmann::json;

TEST(LiveFrame, HudEditsRebuildTheWholeListOnThePage) {
  simtest::SimHarness h;
  h.Load(simtest::ReadFile(std::string(VEXA_DEFAULT_DATA_ROOT) + "/scenarios/demo.scn"));
  sim::World& world = h.World();
  const sim::Script script =
      sim::LoadScript(std::string(VEXA_DEFAULT_DATA_ROOT) + "/scenarios/demo.vxs");
  app::LiveTimeline timeline;
  std::uint64_t changes = 0;
  world.Step(1.0 / 60);
  auto prev = app::TakeSnapshot(world, nullptr, "STATION", changes);
  json page = json::parse(app::EncodeFrame(nullptr, *prev, timeline, 0)).at("hud");
  ASSERT_TRUE(page.is_object());
  size_t next = 0, edits = 0, whole = 0, editBytes = 0, wholeBytes = 0;
  while (world.SimTime() < 36) {  // the joints by hand, the platform, the target, G
    for (; next < script.events.size() && script.events[next].time <= world.SimTime() + 1e-9;
         ++next) {
      const auto& a = script.events[next].action;
      if (std::holds_alternative<sim::KeyPressEvent>(a) ||
          std::holds_alternative<sim::KeyHoldEvent>(a) ||
          std::holds_alternative<sim::ManualEvent>(a)) {
        sim::PlayInputEvent(world, script, script.events[next]);
      }
    }
    world.Step(1.0 / 60);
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

}  // namespace
