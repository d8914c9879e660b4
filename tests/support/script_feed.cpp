/*
 * Keeps a cursor into a script's events and plays them into a world as its time reaches them; Step
 * plays first, then advances the world.
 */
#include "tests/support/script_feed.h"

#include <filesystem>
#include <utility>
#include <variant>

#include "sim/play/script_player.h"

namespace simtest {

// The script is kept by reference and must outlive the feed.
ScriptFeed::ScriptFeed(const sim::Script& script,
                       std::function<bool(const sim::ScriptAction&)> keep)
    : script_(script), keep_(std::move(keep)) {}

void ScriptFeed::PlayDue(sim::World& world) {
  // The 1e-9 forgives rounding in summed frame times. The loop stops at the first event not yet
  // due, so it relies on ascending times; an event that keep_ rejects still moves next_ on.
  for (; next_ < script_.events.size() && script_.events[next_].time <= world.SimTime() + 1e-9;
       ++next_) {
    const sim::ScriptEvent& e = script_.events[next_];
    if (!keep_ || keep_(e.action)) sim::PlayInputEvent(world, script_, e);
  }
}

void ScriptFeed::Step(sim::World& world, double dt) {
  PlayDue(world);
  world.Step(dt);
}

bool IsKeyOrManual(const sim::ScriptAction& a) {
  return std::holds_alternative<sim::KeyPressEvent>(a) ||
         std::holds_alternative<sim::KeyHoldEvent>(a) ||
         std::holds_alternative<sim::ManualEvent>(a);
}

sim::Script DemoScript() {
  return sim::LoadScript(std::filesystem::path(VEXA_DEFAULT_DATA_ROOT) / "scenarios" / "demo.vxs");
}

}  // namespace simtest
