#include "app/run/arm_observer.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/trace/arm_motion.h"

namespace app {
namespace {

constexpr int kSubModeApproach = 2;    // the target follows the closest object
constexpr double kCoreMassNews = 1.0;  // kg: a change of the core ship's mass worth a line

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

// Whether a frame can tell nothing new of an arm: its state is the one of the frame before,
// field by field, and nothing is under way that time alone ends (a joint or the platform
// that moves, or that has moved and may be settling, an approach asked for). Each part of
// the observer then finds what it found before, so the arm at rest costs one comparison.
bool ArmObserver::NothingNew(const Memory& m, const ArmState& now) {
  if (m.approachAsked || m.platform.moving || now.platform.speed != 0.0) return false;
  for (size_t j = 0; j < m.joints.size(); ++j) {
    if (m.joints[j].moving || now.joints[j].speed != 0.0) return false;
  }
  return now == m.state;
}

void ArmObserver::Observe(double simt, const std::string& vessel, const ArmState& state,
                          Timeline& timeline) {
  // Frame after frame the same arms come in the same order: the one after the last is
  // looked at before the map is searched.
  auto found = next_ != arms_.end() && next_->first == vessel ? next_ : arms_.find(vessel);
  const bool first = found == arms_.end();
  if (first) found = arms_.try_emplace(vessel).first;
  next_ = std::next(found);
  if (next_ == arms_.end()) next_ = arms_.begin();
  Memory& m = found->second;
  if (!first && NothingNew(m, state)) {
    m.observed = true;
    return;
  }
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
  ObserveApproach(simt, vessel, state, m, first, timeline);
  m.state = state;
  m.observed = true;
}

void ArmObserver::ExpectApproach(const std::string& vessel) {
  if (auto found = arms_.find(vessel); found != arms_.end()) found->second.approachAsked = true;
}

void ArmObserver::ForgetUnobservedArms() {
  std::erase_if(arms_, [](const auto& entry) { return !entry.second.observed; });
  next_ = arms_.begin();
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
  auto anyMoving = [&m] {
    return std::any_of(m.joints.begin(), m.joints.end(), [](const Motion& j) { return j.moving; });
  };
  const bool wasMoving = anyMoving();
  std::string started;
  for (size_t j = 0; j < kArmJoints.size(); ++j) {
    const JointState& joint = now.joints[j];
    Motion& motion = m.joints[j];
    const bool movingNow = JointMoves(joint, motion.last);
    motion.last = joint.angle;
    switch (Track(simt, movingNow, kStopSettleTime, motion.moving, motion.restSince)) {
      case +1:
        timeline.Add(simt, vessel, fmt::format("{} moving", kArmJoints[j].name), Detail::FullOnly);
        if (!wasMoving)
          started += fmt::format("{}{}", started.empty() ? "" : ", ", kArmJoints[j].name);
        m.movedSinceRest[j] = true;
        break;
      case -1:
        timeline.Add(simt, vessel,
                     fmt::format("{} stopped at {:.1f} deg", kArmJoints[j].name, joint.angle),
                     Detail::FullOnly);
        break;
      default:
        break;
    }
  }
  // The brief timeline: the joints that set out together, then where every joint that moved
  // came to rest once the last of them has stopped.
  if (!started.empty()) timeline.Add(simt, vessel, "joints moving: " + started, Detail::BriefOnly);
  if (wasMoving && !anyMoving()) {
    std::string stopped;
    for (size_t j = 0; j < kArmJoints.size(); ++j) {
      if (!m.movedSinceRest[j]) continue;
      stopped += fmt::format("{}{} {:.1f} deg", stopped.empty() ? "" : ", ", kArmJoints[j].name,
                             now.joints[j].angle);
    }
    m.movedSinceRest = {};
    timeline.Add(simt, vessel, "joints stopped: " + stopped, Detail::BriefOnly);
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
  if (TargetMoves(a, b)) {
    m.targetMovedAt = simt;
    // The operator moves the target again (during an approach it follows the object).
    if (m.state.targetSubMode != kSubModeApproach) m.approachEnded = false;
  }
  const std::optional<bool> markerGreen = MarkerGreen(now);
  const bool turnedGreen = markerGreen && *markerGreen && m.markerGreen && !*m.markerGreen;
  if (markerGreen && !*markerGreen && !(m.markerGreen && !*m.markerGreen)) {
    // Turned red: the end effector is away from a target that may not have moved.
    m.targetMovedAt = std::max(m.targetMovedAt, simt);
  }
  // On the way to the closest object the target moves with it every frame; arriving there
  // is told by the grapple.
  const bool approaching = now.targetSubMode == kSubModeApproach;
  const bool wasApproaching = m.state.targetSubMode == kSubModeApproach;
  if (turnedGreen && now.mainStatus == 2 && now.controlMode == 0 && !approaching &&
      !wasApproaching && !m.approachEnded) {
    timeline.Add(simt, vessel,
                 fmt::format("target reached after {:.1f} s", simt - m.targetMovedAt));
  }
  m.markerGreen = markerGreen;
}

namespace {

// Why an approach asked for did not set out.
std::string NothingToApproach(const ArmState& now) {
  const PayloadState& p = now.payload;
  if (!p.payloadName.empty()) return fmt::format("the arm holds {}", p.payloadName);
  if (now.mainStatus == 1) return "the arm is stowing";
  if (p.closestName.empty()) return "no object near the end effector";
  return fmt::format("{} is out of the arm's reach ({:.2f} m away)", p.closestName,
                     p.closestDistance);
}

// Why an approach under way ended without a grapple.
std::string WhyTheApproachEnded(const ArmState& now, const ArmState& before) {
  const PayloadState& p = now.payload;
  const std::string& object = before.payload.closestName;
  if (p.closestName.empty())
    return fmt::format("{} is gone", object.empty() ? "the object" : object);
  if (p.closestName != object) return fmt::format("the closest object is now {}", p.closestName);
  if (now.mainStatus != 2)
    return fmt::format("the manipulator is {}", MainStatusName(now.mainStatus));
  if (now.controlMode != 0)
    return fmt::format("the control mode is now {}", ControlModeName(now.controlMode));
  const std::string& message = p.statusLines[kArmStatusLines - 1];
  if (!message.empty()) return message;
  return fmt::format("{} is out of the arm's reach", p.closestName);
}

}  // namespace

void ArmObserver::ObserveApproach(double simt, const std::string& vessel, const ArmState& now,
                                  Memory& m, bool first, Timeline& timeline) {
  const ArmState& before = m.state;
  const bool approaching = now.targetSubMode == kSubModeApproach;
  const bool was = !first && before.targetSubMode == kSubModeApproach;
  // Arrived and grappled: the grapple tells it (and the arm holding a payload has no
  // approach to make).
  const bool grappled = !now.payload.payloadName.empty();
  const bool asked = m.approachAsked;
  m.approachAsked = false;
  if (approaching && !was) {
    timeline.Add(simt, vessel,
                 fmt::format("approaching {} ({:.2f} m away)", now.payload.closestName,
                             now.payload.closestDistance));
  } else if (asked && !approaching && !was && !grappled) {
    timeline.Add(simt, vessel, "nothing to approach: " + NothingToApproach(now));
  } else if (was && !approaching && !grappled) {
    timeline.Add(simt, vessel, "approach ended: " + WhyTheApproachEnded(now, before));
    m.approachEnded = true;
  }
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
  // A kilogram or more: a smaller change is no news.
  if (now.coreMass && before && before->coreMass &&
      std::fabs(*now.coreMass - *before->coreMass) >= kCoreMassNews) {
    timeline.Add(simt, vessel,
                 fmt::format("core ship {} mass {:.0f} kg", now.coreName, *now.coreMass));
  }
}

}  // namespace app
