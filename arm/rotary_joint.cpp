// Rotary joint motion. Two regimes share one integration:
//
//   rate control   a = (5 - 4 f) |c|            deg/s^2, f load factor, c analog command
//                  v <- v + a dt, |v| <= 5 |c|  deg/s (|c| taken as 1 for a direction command)
//                  released: v brakes at 3a down to exactly 0, never into reverse
//   stow motion    v = clamp(e / dt, 20) or 4 sign(e) within 5 deg, e the error to the stow
//                  angle (the short way round for a continuous joint); no acceleration phase
//
// Angles are degrees in the joint's own sense; the animation state is angle / range.
#include "arm/rotary_joint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arm/rate_law.h"
#include "base/scenario_scan.h"

namespace {

constexpr double kUnloadedAccel = 5.0;    // deg/s^2 with no payload
constexpr double kLoadAccelDrop = 4.0;    // deg/s^2 lost at the maximum payload
constexpr double kTopSpeed = 5.0;         // deg/s under a full command
constexpr double kBrakeFactor = 3.0;      // braking and reversal, times the acceleration limit
constexpr double kStowSpeedLimit = 20.0;  // deg/s
constexpr double kStowCreepZone = 5.0;    // deg: inside it the stow motion creeps...
constexpr double kStowCreepSpeed = 4.0;   // ...at this speed, deg/s
constexpr double kStowSnap = 0.1;         // deg: arrival tolerance of the stow motion

using ratelaw::SanitizeCommand;
using ratelaw::Sign;

}  // namespace

RotaryJoint::RotaryJoint(double stowAngle, double range)
    : stowState_(STOWED),
      direction_(HOLD),
      angle_(stowAngle),
      previousAngle_(stowAngle),
      speed_(0.0),
      range_(range),
      acceleration_(0.0),
      stowAngle_(stowAngle),
      vessel_(nullptr),
      animationId_(0),
      animationState_(stowAngle / range),
      analog_(0.0),
      cameraGroup_(1),
      stoppedAtEnd_(0) {}

void RotaryJoint::AttachVessel(OBJHANDLE hVessel) { vessel_ = oapiGetVesselInterface(hVessel); }

void RotaryJoint::BindAnimation(UINT animationId, int cameraGroup) {
  animationId_ = animationId;
  cameraGroup_ = cameraGroup;
}

ArmEvents RotaryJoint::Step(double dt, double loadFactor) {
  const double before = angle_;
  stoppedAtEnd_ = 0;
  if (stowState_ == STOWED && (direction_ != HOLD || analog_ != 0.0)) stowState_ = UNSTOWED;
  if (stowState_ == STOWING) {
    StowMotion(dt);
  } else {
    RateControl(dt, loadFactor);
    previousAngle_ = angle_;
    angle_ += speed_ * dt;
    ApplyTravelRule();
  }
  analog_ = 0.0;
  return ShowIfMoved(before);
}

ArmEvents RotaryJoint::SetCommand(double value) {
  if (stowState_ == STOWING) return {};
  analog_ = SanitizeCommand(value);
  return analog_ != 0.0 ? GoOnline() : ArmEvents{};
}

ArmEvents RotaryJoint::Increase() {
  if (stowState_ == STOWING) return {};
  direction_ = INCREASE;
  return GoOnline();
}

ArmEvents RotaryJoint::Decrease() {
  if (stowState_ == STOWING) return {};
  direction_ = DECREASE;
  return GoOnline();
}

void RotaryJoint::Stop() { direction_ = HOLD; }

void RotaryJoint::StartStowing() {
  if (stowState_ == UNSTOWED) stowState_ = STOWING;
}

ArmEvents RotaryJoint::SnapToStow() {
  const double before = angle_;
  speed_ = 0.0;
  acceleration_ = 0.0;
  direction_ = HOLD;
  stowState_ = STOWED;
  angle_ = stowAngle_;
  stoppedAtEnd_ = 0;
  return ShowIfMoved(before);
}

// a = (5 - 4 f) |c| deg/s^2, top speed 5 |c| deg/s, braking and reversal at three times a.
// A joint at rest with no command stays at rest: the law would brake a speed of 0 by an
// acceleration of 0 and leave the speed alone (a load factor that is not a number is left
// to the law, which spreads it).
void RotaryJoint::RateControl(double dt, double loadFactor) {
  if (direction_ == HOLD && analog_ == 0.0 && speed_ == 0.0 && !std::isnan(loadFactor)) {
    acceleration_ = 0.0;
    return;
  }
  const double f = std::clamp(loadFactor, 0.0, 1.0);
  const ratelaw::Limits limits{kUnloadedAccel - kLoadAccelDrop * f, kBrakeFactor, kTopSpeed, true};
  acceleration_ = ratelaw::Step(limits, direction_, analog_, dt, speed_);
}

void RotaryJoint::StowMotion(double dt) {
  const double e = StowError();
  if (e != 0.0) {
    direction_ = e > 0.0 ? INCREASE : DECREASE;
    speed_ = std::clamp(e / dt, -kStowSpeedLimit, kStowSpeedLimit);
    if (std::fabs(e) < kStowCreepZone) speed_ = std::copysign(kStowCreepSpeed, e);
    previousAngle_ = angle_;
    angle_ += speed_ * dt;
    ApplyTravelRule();
    if (StowError() * e <= 0.0) angle_ = stowAngle_;  // reached or passed
  }
  // Measured the same way as the error, so that a continuous joint at exactly its
  // range counts as being at 0 and does not hang in the stowing state.
  if (std::fabs(StowError()) < kStowSnap) {
    angle_ = stowAngle_;
    speed_ = 0.0;
    acceleration_ = 0.0;
    direction_ = HOLD;
    stowState_ = STOWED;
  }
}

// A continuous joint wraps (an angle of exactly range stays); a limited joint stops
// at its ends and drops its command, so a held button does not push against the stop.
void RotaryJoint::ApplyTravelRule() {
  if (IsContinuous()) {
    if (angle_ < 0.0) {
      angle_ += range_;
    } else if (angle_ > range_) {
      angle_ -= range_;
    }
    return;
  }
  if (angle_ < 0.0 || angle_ > range_) {
    stoppedAtEnd_ = angle_ < 0.0 ? -1 : 1;
    angle_ = angle_ < 0.0 ? 0.0 : range_;
    speed_ = 0.0;
    acceleration_ = 0.0;
    direction_ = HOLD;
  }
}

// Stow angle minus angle, deg; the short way round (|e| <= 180) for a continuous joint.
double RotaryJoint::StowError() const {
  double e = stowAngle_ - angle_;
  if (IsContinuous() && std::fabs(e) > 180.0) e = -(360.0 - std::fabs(e)) * Sign(e);
  return e;
}

// The animation shows the angle of the last update. Besides a change against the
// previous angle, a change within this call is shown too: a loaded angle that was never
// stepped, or a continuous joint stowed from exactly its range to 0, would otherwise
// leave the animation on a stale state.
ArmEvents RotaryJoint::ShowIfMoved(double angleBefore) {
  if (angle_ != previousAngle_ || angle_ != angleBefore) return ShowAngle();
  return {};
}

// A joint without a vessel (as in a bench) has no animation to show and nobody to tell.
ArmEvents RotaryJoint::ShowAngle() {
  animationState_ = std::min(angle_ / range_, 1.0);
  if (!vessel_) return {};
  vessel_->SetAnimation(animationId_, animationState_);
  ArmEvents moved;
  moved.moved = true;
  return moved;
}

ArmEvents RotaryJoint::GoOnline() const {
  ArmEvents online;
  online.wentOnline = vessel_ != nullptr;
  return online;
}

ArmEvents RotaryJoint::LoadState(const char* line, const char* key) {
  const char* values = scenario::ValuesAfterKey(line, key);
  if (!values) return {};
  const double before = angle_;
  scenario::NumberScanner scan(values);
  // Only STOWED, STOWING and UNSTOWED are states: StartStowing acts on none other, so a
  // joint that kept, say, 7 would hold the stow sequence (and with it the joystick) for
  // ever. Such a number fails to scan like a missing one.
  int stowState = stowState_;
  scan.Int(stowState, STOWED, UNSTOWED);
  stowState_ = static_cast<StowState>(stowState);
  scan.Double(angle_);
  scan.Double(speed_);
  return ShowIfMoved(before);
}

void RotaryJoint::SaveState(FILEHANDLE scn, const char* key) const {
  // Wide enough for any finite double in "%1.4f"; loading keeps non-finite values out.
  char text[1024];
  std::snprintf(text, sizeof text, "%d %1.4f %2.4f", stowState_, angle_, speed_);
  oapiWriteScenario_string(scn, key, text);
}
