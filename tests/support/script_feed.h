// A script's input fed to a world that a test steps itself, frame by frame, as the runner
// feeds it: every event whose time has come is played before the next frame.
#pragma once

#include <cstddef>
#include <functional>

#include "sim/engine/world.h"
#include "sim/input/script.h"

namespace simtest {

class ScriptFeed {
 public:
  // keep, when given, says which events to play; the others are passed over.
  explicit ScriptFeed(const sim::Script& script,
                      std::function<bool(const sim::ScriptAction&)> keep = {});
  // Plays the events due at the world's present time.
  void PlayDue(sim::World& world);
  // The same, then one frame of dt.
  void Step(sim::World& world, double dt = 1.0 / 60);
  bool Done() const { return next_ == script_.events.size(); }

 private:
  const sim::Script& script_;
  std::function<bool(const sim::ScriptAction&)> keep_;
  size_t next_ = 0;
};

// The bundled demo's script, scenarios/demo.vxs.
sim::Script DemoScript();

// The events a pilot makes with keys and the manual controls.
bool IsKeyOrManual(const sim::ScriptAction& a);

}  // namespace simtest
