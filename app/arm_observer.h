// Turns an arm's state, read every frame, into timeline lines: status and mode changes,
// joints that start and stop, the stow, the platform, targets reached, the closest object
// and why it may not be grappled, payloads grappled, released and lost, the highlighting
// switched, and the core ship's mass as the payload weighs on it.
//
// The state comes from the module's read-only export (see ReadArmState in
// app/world_view.h): reading it changes nothing in the run.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/arm_state.h"
#include "app/timeline.h"

namespace app {

class ArmObserver {
 public:
  // A joint or the platform counts as stopped once it has been at rest this long.
  static constexpr double kStopSettleTime = 0.25;  // s of simulation time

  // markerGreen: the target marker's colour (green: the end effector is on the target),
  // none when the arm shows no marker.
  void Observe(double simt, const std::string& vessel, const ArmState& state,
               std::optional<bool> markerGreen, Timeline& timeline);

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
    std::optional<bool> markerGreen;
    double targetMovedAt = 0;  // s
  };

  void ObserveModes(double simt, const std::string& vessel, const ArmState& now,
                    const ArmState* before, Timeline& timeline);
  void ObserveJoints(double simt, const std::string& vessel, const ArmState& now, Memory& m,
                     Timeline& timeline);
  void ObservePlatform(double simt, const std::string& vessel, const ArmState& now, Memory& m,
                       Timeline& timeline);
  void ObserveTarget(double simt, const std::string& vessel, const ArmState& now,
                     std::optional<bool> markerGreen, Memory& m, Timeline& timeline);
  void ObservePayload(double simt, const std::string& vessel, const ArmState& now,
                      const ArmState* before, Timeline& timeline);

  std::map<std::string, Memory> arms_;
};

}  // namespace app
