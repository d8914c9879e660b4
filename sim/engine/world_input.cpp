// The world's part of a frame's input: queued actions first, then the scripted thrusts,
// then the keys, to the vessel that has the focus when the frame starts.
#include "host/vessel.h"
#include "sim/engine/world.h"
#include "sim/input/input.h"
#include "sim/world/vessel.h"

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

// A vessel without a module has the stand-in's own callbacks, which take no keys.
VESSEL2* World::KeyTaker() const {
  Vessel* focus = Focus();
  return focus && focus->IsModuleVessel() ? focus->Callbacks() : nullptr;
}

void World::DeliverInput() {
  // The clock has advanced already: this frame started one step ago.
  const double frameStart = simt_ - simdt_;
  input_->RunActions(*this, frameStart);
  // A vessel that does not exist when the frame starts is passed over.
  if (input_->HasThrusts()) {
    input_->UpdateThrusters(frameStart,
                            [this](const std::string& vessel, size_t index, double level) {
                              if (Vessel* v = FindByName(vessel)) v->SetThrusterLevel(index, level);
                            });
  }
  // The focus as the keys go out: an action may have moved it.
  VESSEL2* callbacks = KeyTaker();
  if (!callbacks) {
    input_->DeliverFrame(frameStart, nullptr);
    return;
  }
  VesselKeys keys(*callbacks);
  input_->DeliverFrame(frameStart, &keys);
}

}  // namespace sim
