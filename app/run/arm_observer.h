// Turns an arm's state, read every frame, into timeline lines: status and mode changes,
// the core ship going missing and coming back, joints that start and stop, the stow, the
// platform, targets reached, approaches to the closest object that end or cannot start, the closest
// object and why it may not be grappled, payloads grappled, released and lost, the highlighting
// switched, and the core ship's mass as the payload weighs on it.
//
// The state comes through the module's read-only export (ReadArmState in
// app/world_view.h), which changes nothing in the run it watches.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/trace/arm_state.h"
#include "app/trace/timeline.h"

namespace app {

class ArmObserver {
 public:
  // A joint or the platform counts as stopped once it has been at rest this long.
  static constexpr double kStopSettleTime = 0.25;  // s of simulation time

  ArmObserver() = default;
  // It keeps a place in its own map.
  ArmObserver(const ArmObserver&) = delete;
  ArmObserver& operator=(const ArmObserver&) = delete;

  void Observe(double simt, const std::string& vessel, const ArmState& state, Timeline& timeline);
  // The operator has just asked the arm to approach its closest object (its G key, or the
  // dialog's button): the next observation of the arm tells whether it set out, and if it
  // did not, why.
  void ExpectApproach(const std::string& vessel);
  // After a frame's arms: an arm not observed in it is gone (deleted); one of its name
  // created later is a new arm.
  void ForgetUnobserved() {
    if (!arms_.empty()) ForgetUnobservedArms();  // a scene without arms: every frame
  }

 private:
  struct Motion {
    bool moving = false;
    double restSince = 0;  // s
    double last = 0;       // angle (deg) or position (m)
  };
  struct Memory {
    ArmState state;
    std::array<Motion, kArmJointCount> joints;
    Motion platform;
    std::optional<bool> markerGreen;  // none while no marker is shown
    double targetMovedAt = 0;         // s
    bool coreSeen = false;            // the core ship has existed since the run began
    // The joints that have moved since the arm was last at rest (the brief timeline tells
    // them together once every one has stopped).
    std::array<bool, kArmJointCount> movedSinceRest{};
    bool approachAsked = false;  // an approach was asked for and is not yet told
    // An approach ended without a grapple: the marker turning green there is no target of
    // the operator's reached, until the target is moved again.
    bool approachEnded = false;
    bool observed = false;  // in the present frame
  };

  static bool NothingNew(const Memory& m, const ArmState& now);
  void ForgetUnobservedArms();
  void ObserveModes(double simt, const std::string& vessel, const ArmState& now,
                    const ArmState* before, Timeline& timeline);
  void ObserveCore(double simt, const std::string& vessel, const ArmState& now, Memory& m,
                   bool first, Timeline& timeline);
  void ObserveJoints(double simt, const std::string& vessel, const ArmState& now, Memory& m,
                     Timeline& timeline);
  void ObservePlatform(double simt, const std::string& vessel, const ArmState& now, Memory& m,
                       Timeline& timeline);
  void ObserveTarget(double simt, const std::string& vessel, const ArmState& now, Memory& m,
                     Timeline& timeline);
  void ObserveApproach(double simt, const std::string& vessel, const ArmState& now, Memory& m,
                       bool first, Timeline& timeline);
  void ObservePayload(double simt, const std::string& vessel, const ArmState& now,
                      const ArmState* before, Timeline& timeline);

  std::map<std::string, Memory> arms_;
  std::map<std::string, Memory>::iterator next_ = arms_.end();  // where the next arm may be
};

}  // namespace app
