#include "app/run/arm_observer.h"

#include <fmt/format.h>

#include "app/trace/arm_motion.h"

namespace app {
namespace {

// One step of a debounced start/stop detector; returns +1 on a start, -1 on a stop.
int Track(double simt, bool movingNow, double settle, bool& moving, double& restSince) {
  if (movingNow) {
    restSince = simt;
    if (!moving) {
      moving = true;
      return +1;
    }
    return 0;
  }
  if (moving && simt - restSince >= settle) {
    moving = false;
    return -1;
  }
  return 0;
}

// The marker's colour (true green: the end effector on the target), none while it is dark.
std::optional<bool> MarkerGreen(const ArmState& s) {
  if (!s.target.markerActive) return std::nullopt;
  return s.target.reached;
}

}  // namespace

void ArmObserver::Observe(double simt, const std::string& vessel, const ArmState& state,
                          Timeline& timeline) {
  auto found = arms_.find(vessel);
  const bool first = found == arms_.end();
  Memory& m = first ? arms_[vessel] : found->second;
  if (first) {
    m.state = state;
    for (size_t j = 0; j < m.joints.size(); ++j) m.joints[j].last = state.joints[j].angle;
    m.platform.last = state.platform.position;
    m.markerGreen = MarkerGreen(state);
    m.targetMovedAt = simt;
  }
  ObserveModes(simt, vessel, state, first ? nullptr : &m.state, timeline);
  ObserveCore(simt, vessel, state, m, first, timeline);
  ObserveJoints(simt, vessel, state, m, timeline);
  ObservePlatform(simt, vessel, state, m, timeline);
  ObserveTarget(simt, vessel, state, m, timeline);
  ObservePayload(simt, vessel, state, first ? nullptr : &m.state, timeline);
  m.state = state;
  m.observed = true;
}

void ArmObserver::ForgetUnobserved() {
  std::erase_if(arms_, [](const auto& entry) { return !entry.second.observed; });
  for (auto& [name, m] : arms_) m.observed = false;
}

void ArmObserver::ObserveModes(double simt, const std::string& vessel, const ArmState& now,
                               const ArmState* before, Timeline& timeline) {
  if (!before || now.mainStatus != before->mainStatus) {
    const bool stowDone = before && before->mainStatus == 1 && now.mainStatus == 0;
    timeline.Add(
        simt, vessel,
        stowDone ? "stow complete" : fmt::format("manipulator {}", MainStatusName(now.mainStatus)));
  }
  if (!before || now.controlMode != before->controlMode) {
    timeline.Add(simt, vessel, fmt::format("control mode: {}", ControlModeName(now.controlMode)));
  }
  if (!before || now.cameraMode != before->cameraMode) {
    timeline.Add(simt, vessel, fmt::format("camera: {}", CameraModeName(now.cameraMode)));
  }
}

// The core ship going missing and coming back. A run that starts without it says so; one
// that starts with the arm on it says nothing.
void ArmObserver::ObserveCore(double simt, const std::string& vessel, const ArmState& now,
                              Memory& m, bool first, Timeline& timeline) {
  const ArmState& before = m.state;
  const std::string& name = now.coreName;
  const bool renamed = !first && name != before.coreName;
  if (renamed) m.coreSeen = false;
  const char* attached = now.coreAttached ? "attached" : "not attached";
  if (name.empty()) {
    if (renamed) timeline.Add(simt, vessel, "no core ship");
  } else if (first || renamed) {
    if (!now.coreFound) {
      timeline.Add(simt, vessel, fmt::format("core ship {} missing", name));
    } else if (renamed || !now.coreAttached) {
      timeline.Add(simt, vessel, fmt::format("core ship {} found, {}", name, attached));
    }
  } else if (before.coreFound && !now.coreFound) {
    timeline.Add(simt, vessel, fmt::format("core ship {} missing", name));
  } else if (!before.coreFound && now.coreFound) {
    timeline.Add(simt, vessel,
                 fmt::format("core ship {} {}, {}", name, m.coreSeen ? "back" : "found", attached));
  } else if (now.coreFound && now.coreAttached != before.coreAttached) {
    timeline.Add(
        simt, vessel,
        fmt::format("{} core ship {}", now.coreAttached ? "attached to" : "detached from", name));
  }
  if (now.coreFound) m.coreSeen = true;
}

void ArmObserver::ObserveJoints(double simt, const std::string& vessel, const ArmState& now,
                                Memory& m, Timeline& timeline) {
  for (size_t j = 0; j < kArmJoints.size(); ++j) {
    const JointState& joint = now.joints[j];
    Motion& motion = m.joints[j];
    const bool movingNow = JointMoves(joint, motion.last);
    motion.last = joint.angle;
    switch (Track(simt, movingNow, kStopSettleTime, motion.moving, motion.restSince)) {
      case +1:
        timeline.Add(simt, vessel, fmt::format("{} moving", kArmJoints[j].name));
        break;
      case -1:
        timeline.Add(simt, vessel,
                     fmt::format("{} stopped at {:.1f} deg", kArmJoints[j].name, joint.angle));
        break;
      default:
        break;
    }
  }
}

void ArmObserver::ObservePlatform(double simt, const std::string& vessel, const ArmState& now,
                                  Memory& m, Timeline& timeline) {
  const PlatformState& p = now.platform;
  const bool wasParked = m.state.platform.park == 0;
  if (p.park == 0 && !wasParked) timeline.Add(simt, vessel, "platform parked");
  const bool movingNow = PlatformMoves(p, m.platform.last);
  m.platform.last = p.position;
  switch (Track(simt, movingNow, kStopSettleTime, m.platform.moving, m.platform.restSince)) {
    case +1:
      timeline.Add(simt, vessel, "platform moving");
      break;
    case -1:
      if (p.park != 0) {
        timeline.Add(simt, vessel, fmt::format("platform stopped at {:.2f} m", p.position));
      }
      break;
    default:
      break;
  }
}

void ArmObserver::ObserveTarget(double simt, const std::string& vessel, const ArmState& now,
                                Memory& m, Timeline& timeline) {
  const TargetState& a = now.target;
  const TargetState& b = m.state.target;
  if (TargetMoves(a, b)) m.targetMovedAt = simt;
  const std::optional<bool> markerGreen = MarkerGreen(now);
  const bool turnedGreen = markerGreen && *markerGreen && m.markerGreen && !*m.markerGreen;
  if (markerGreen && !*markerGreen && !(m.markerGreen && !*m.markerGreen)) {
    // Turned red: the end effector is away from a target that may not have moved.
    m.targetMovedAt = std::max(m.targetMovedAt, simt);
  }
  // On the way to the closest object the target moves with it every frame; arriving there
  // is told by the grapple.
  const bool approaching = now.targetSubMode == 2;
  if (turnedGreen && now.mainStatus == 2 && now.controlMode == 0 && !approaching) {
    timeline.Add(simt, vessel,
                 fmt::format("target reached after {:.1f} s", simt - m.targetMovedAt));
  }
  m.markerGreen = markerGreen;
}

void ArmObserver::ObservePayload(double simt, const std::string& vessel, const ArmState& now,
                                 const ArmState* before, Timeline& timeline) {
  const PayloadState& p = now.payload;
  const PayloadState none;
  const PayloadState& was = before ? before->payload : none;
  const bool first = before == nullptr;

  if (p.payloadName != was.payloadName) {
    if (!was.payloadName.empty()) {
      timeline.Add(simt, vessel,
                   p.payloadsLost != was.payloadsLost ? "payload lost: " + was.payloadName
                                                      : "released " + was.payloadName);
    }
    if (!p.payloadName.empty()) {
      timeline.Add(simt, vessel,
                   fmt::format("{} {} ({:.0f} kg)", first ? "holding" : "grappled", p.payloadName,
                               p.payloadMass > 0 ? p.payloadMass : p.addedMass));
    }
  }
  if (!p.closestName.empty() && p.closestName != was.closestName) {
    timeline.Add(simt, vessel,
                 fmt::format("closest object {} at {:.2f} m", p.closestName, p.closestDistance));
  }
  const std::string& message = p.statusLines[kArmStatusLines - 1];
  const bool newMessage =
      message != was.statusLines[kArmStatusLines - 1] || p.closestName != was.closestName;
  if (!p.closestName.empty() && !message.empty() && newMessage) {
    timeline.Add(simt, vessel, fmt::format("can't grapple {}: {}", p.closestName, message));
  }
  if (first ? !p.highlightEnabled : p.highlightEnabled != was.highlightEnabled) {
    timeline.Add(simt, vessel, p.highlightEnabled ? "highlighting on" : "highlighting off");
  }
  // Rounded to the kilogram: a change smaller than that is no news.
  if (now.coreMass && before && before->coreMass &&
      std::fabs(*now.coreMass - *before->coreMass) >= 0.5) {
    timeline.Add(simt, vessel,
                 fmt::format("core ship {} mass {:.0f} kg", now.coreName, *now.coreMass));
  }
}

}  // namespace app
