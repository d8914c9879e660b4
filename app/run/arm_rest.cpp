#include "app/run/arm_rest.h"

#include <fmt/format.h>

#include "app/trace/arm_motion.h"

namespace app {

void ArmRest::Observe(double simt, const std::string& vessel, const ArmState& state) {
  // The arms come in the same order frame after frame: the one after the last is looked at
  // before the map is searched.
  auto found = next_ != before_.end() && next_->first == vessel ? next_ : before_.find(vessel);
  if (!state.coreFound) {
    // Its joints keep the speeds they had when the ship went, but nothing turns them.
    waiting_.insert_or_assign(vessel, state.coreName);
  } else {
    if (!waiting_.empty()) waiting_.erase(vessel);
    const char* part = MovingPart(state, found == before_.end() ? nullptr : &found->second);
    if (part != nullptr) {
      lastMotion_ = simt;
      // The same part of the same arm as the frame before: the same words.
      if (part != lastPart_ || vessel != lastVessel_) {
        lastMoving_ = fmt::format("the {} of {}", part, vessel);
        lastPart_ = part;
        lastVessel_ = vessel;
      }
    }
  }
  if (found == before_.end()) {
    found = before_.emplace(vessel, ArmMotion(state)).first;
  } else {
    found->second = ArmMotion(state);
  }
  next_ = std::next(found);
  if (next_ == before_.end()) next_ = before_.begin();
}

}  // namespace app
