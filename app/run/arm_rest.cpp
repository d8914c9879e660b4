#include "app/run/arm_rest.h"

#include <fmt/format.h>

#include "app/trace/arm_motion.h"

namespace app {

void ArmRest::Observe(double simt, const std::string& vessel, const ArmState& state) {
  auto found = before_.find(vessel);
  if (!state.coreFound) {
    // Its joints keep the speeds they had when the ship went, but nothing turns them.
    waiting_.insert_or_assign(vessel, state.coreName);
  } else {
    waiting_.erase(vessel);
    const char* part = MovingPart(state, found == before_.end() ? nullptr : &found->second);
    if (part != nullptr) {
      lastMotion_ = simt;
      lastMoving_ = fmt::format("the {} of {}", part, vessel);
    }
  }
  before_.insert_or_assign(vessel, state);
}

}  // namespace app
