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

}  // namespace

void Input::DeliverFrame(World& world) {
  while (!actions_.empty()) {
    Action a = std::move(actions_.front());
    actions_.pop_front();
    if (a.run) a.run(world);
  }
  // The world has advanced its clock already: this frame started one step ago.
  const double frameStart = world.SimTime() - world.SimStep();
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
