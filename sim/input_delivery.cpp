// Input::DeliverFrame for a world: queued actions first, then the keys, to the vessel
// that has the focus when the frame starts.
#include "host/vessel.h"
#include "sim/input.h"
#include "sim/vessel.h"
#include "sim/world.h"

namespace sim {
namespace {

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

// Frame starts are sums of steps; a thrust "until 3.0" must not catch the frame that
// starts at 2.9999999.
constexpr double kTimeSlack = 1e-6;  // s

}  // namespace

// Each thrust is on for at least one frame, then set back to 0 once.
void Input::UpdateThrusters(World& world, double frameStart) {
  std::erase_if(thrusts_, [&](Thrust& t) {
    const bool on = !t.started || frameStart < t.until - kTimeSlack;
    t.started = true;
    Vessel* v = world.FindByName(t.vessel);
    Thruster* thruster = v ? v->ThrusterAt(static_cast<size_t>(t.index)) : nullptr;
    if (thruster) thruster->level = on ? t.level : 0.0;
    return !on;
  });
}

void Input::DeliverFrame(World& world) {
  while (!actions_.empty()) {
    Action a = std::move(actions_.front());
    actions_.pop_front();
    if (a.run) a.run(world);
  }
  // The world has advanced its clock already: this frame started one step ago.
  const double frameStart = world.SimTime() - world.SimStep();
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
