// Whether the arms of a run have come to rest: when one of them last moved, and what moved.
// A run without a set length lasts until this has been quiet for a while.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/trace/arm_motion.h"
#include "app/trace/arm_state.h"

namespace app {

class ArmRest {
 public:
  ArmRest() = default;
  // It keeps a place in its own map.
  ArmRest(const ArmRest&) = delete;
  ArmRest& operator=(const ArmRest&) = delete;

  // The arm's state after a frame that ended at simt (s). An arm without its core ship is
  // at rest whatever speeds it kept: it waits where it is until a vessel of that name comes.
  void Observe(double simt, const std::string& vessel, const ArmState& state);

  // When an arm last moved (the end of that frame, s); none while no arm has moved.
  std::optional<double> LastMotion() const { return lastMotion_; }
  // What moved then: "the shoulder of BIG_ARM".
  const std::string& LastMoving() const { return lastMoving_; }
  // The arms that wait for their core ship now, with the ship's name.
  const std::map<std::string, std::string>& Waiting() const { return waiting_; }

 private:
  std::map<std::string, ArmMotion> before_;  // each arm's motion after the frame before
  std::map<std::string, ArmMotion>::iterator next_ = before_.end();  // where the next may be
  std::map<std::string, std::string> waiting_;
  std::optional<double> lastMotion_;
  std::string lastMoving_;
  const char* lastPart_ = nullptr;  // what lastMoving_ was made of
  std::string lastVessel_;
};

}  // namespace app
