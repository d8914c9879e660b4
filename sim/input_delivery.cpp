// Input::DeliverFrame for a world: queued actions first, then the keys, to the vessel
// that has the focus when the frame starts.
#include <utility>

#include "host/vessel.h"
#include "sim/input.h"
#include "sim/vessel.h"
#include "sim/world.h"

namespace sim {
namespace {

// Frame starts are sums of steps: a release due at 3.0 s must not wait for the frame after
// the one that starts at 2.9999999 s.
constexpr double kActionSlack = 1e-6;  // s

class VesselKeys : public KeyReceiver {
 public:
  explicit VesselKeys(VESSEL2& v) : vessel_(v) {}
  int ConsumeBufferedKey(DWORD key, bool down, char* kstate) override {
    return vessel_.clbkConsumeBufferedKey(key, down, kstate);
  }
  int ConsumeDirectKey(char* kstate) override { return vessel_.clbkConsumeDirectKey(kstate); }

 private:
  VESSEL2& vessel_;
};

}  // namespace

// Each thrust is on for at least one frame, then set back to 0 once.
void Input::UpdateThrusters(World& world, double frameStart) {
  std::erase_if(thrusts_, [&](Thrust& t) {
    const bool on = !t.started || frameStart < t.until - kActionSlack;
    t.started = true;
    Vessel* v = world.FindByName(t.vessel);
    if (v) v->SetThrusterLevel(static_cast<size_t>(t.index), on ? t.level : 0.0);
    return !on;
  });
}

void Input::DeliverFrame(World& world) {
  // The world has advanced its clock already: this frame started one step ago.
  const double frameStart = world.SimTime() - world.SimStep();
  // In the order queued; an action may queue or schedule more, which wait for a frame. A
  // frame without actions leaves the (empty) queue alone: a new deque would allocate.
  if (!actions_.empty()) {
    std::deque<Action> pending = std::exchange(actions_, {});
    for (Action& a : pending) {
      if (a.scheduled && frameStart < a.at - kActionSlack) {
        actions_.push_back(std::move(a));
      } else if (a.run) {
        a.run(world);
      }
    }
  }
  UpdateThrusters(world, frameStart);
  Vessel* focus = world.Focus();
  VESSEL2* callbacks = focus ? focus->Callbacks() : nullptr;
  if (!callbacks) {
    DeliverFrame(frameStart, nullptr);
    return;
  }
  VesselKeys keys(*callbacks);
  DeliverFrame(frameStart, &keys);
}

}  // namespace sim
