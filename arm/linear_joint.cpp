// Rail platform travel, metres along the rail path from its begin.
//
//   rate control   a = A (1 - 0.8 f) |c|         m/s^2, A the scale's acceleration limit
//                  v <- v + a dt, |v| <= V        m/s, V the scale's speed limit (not scaled by c)
//                  released: v brakes at 2a down to exactly 0
//   park motion    accelerates at A (1 - 0.8 f) towards the park position, never faster than
//                  the wanted speed w = clamp(e / dt, V), or the approach speed V / 8 within
//                  the approach distance; it arrives within the park tolerance
#include "arm/linear_joint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arm/rate_law.h"
#include "base/geometry.h"
#include "base/scenario_scan.h"

namespace {

constexpr double kLoadAccelDrop = 0.8;    // share of A lost at the maximum payload
constexpr double kBrakeFactor = 2.0;      // braking and reversal, times the acceleration
constexpr double kApproachShare = 0.125;  // approach speed / speed limit
constexpr char kKey[] = "LIN_PARAMS";

using ratelaw::SanitizeCommand;
using ratelaw::Sign;

}  // namespace

LinearJoint::LinearJoint()
    : vessel_(nullptr),
      parkState_(PARKED),
      direction_(HOLD),
      position_(0.0),
      previousPosition_(0.0),
      speed_(0.0),
      length_(1.0),
      acceleration_(0.0),
      parkingFraction_(0.0),
      accelLimit_(0.5),
      speedLimit_(1.5),
      approachSpeed_(1.5 * kApproachShare),
      approachDistance_(1.0),
      parkTolerance_(0.005),
      analog_(0.0) {}

void LinearJoint::AttachVessel(OBJHANDLE hVessel) { vessel_ = oapiGetVesselInterface(hVessel); }

// Below scale 1 only the speed and the approach distance shrink; above it every constant
// grows linearly to its value at scale 1000 (35 m/s^2, 300 m/s, 100 m, 0.25 m).
void LinearJoint::SetScale(double s) {
  if (!(s > 0.0) || !std::isfinite(s)) return;
  if (s < 1.0) {
    accelLimit_ = 0.5;
    speedLimit_ = 1.5 * s;
    approachDistance_ = s;
    parkTolerance_ = 0.005;
  } else {
    const double k = (s - 1.0) / 999.0;
    accelLimit_ = 0.5 * (1.0 + 69.0 * k);
    speedLimit_ = 1.5 * (1.0 + 199.0 * k);
    approachDistance_ = 1.0 + 99.0 * k;
    parkTolerance_ = 0.005 * (1.0 + 49.0 * k);
  }
  approachSpeed_ = speedLimit_ * kApproachShare;
}

void LinearJoint::SetPath(double parkingFraction, double length, bool parkAtOnce) {
  length_ = length;
  parkingFraction_ = parkingFraction;
  if (parkAtOnce) {
    parkState_ = PARKED;
    position_ = previousPosition_ = parkingFraction_ * length_;
    return;
  }
  // The platform keeps its place in metres; one beyond a shortened path is brought to
  // the new end by the next step.
  if (length_ == 0.0) position_ = 0.0;
  previousPosition_ = position_;
  parkState_ = UNPARKED;
  direction_ = HOLD;
}

ArmEvents LinearJoint::Step(double dt, double loadFactor) {
  ArmEvents events;
  // A path shorter than this freezes the platform; one of exactly this length still
  // travels, though the placement counts it as no rail.
  if (length_ >= geometry::kMinRailLength) {
    if (parkState_ == PARKED && (direction_ != HOLD || analog_ != 0.0)) parkState_ = UNPARKED;
    if (parkState_ == PARKING) {
      if (ParkMotion(dt, loadFactor)) events |= Changed();
    } else {
      RateControl(dt, loadFactor);
      previousPosition_ = position_;
      position_ += speed_ * dt;
      ClampToPath();
    }
    analog_ = 0.0;
  }
  events |= Placed();
  return events;
}

ArmEvents LinearJoint::SetCommand(double value) {
  if (parkState_ == PARKING) return {};
  analog_ = SanitizeCommand(value);
  return analog_ != 0.0 ? Changed() : ArmEvents{};
}

ArmEvents LinearJoint::Forward() {
  if (parkState_ == PARKING) return {};
  direction_ = FORWARD;
  return Changed();
}

ArmEvents LinearJoint::Backward() {
  if (parkState_ == PARKING) return {};
  direction_ = BACKWARD;
  return Changed();
}

void LinearJoint::Stop() { direction_ = HOLD; }

void LinearJoint::StartParking() {
  if (parkState_ == UNPARKED) parkState_ = PARKING;
}

ArmEvents LinearJoint::ParkNow() {
  position_ = parkingFraction_ * length_;
  direction_ = HOLD;
  speed_ = 0.0;
  acceleration_ = 0.0;
  parkState_ = PARKED;
  return Placed();
}

double LinearJoint::LoadedAcceleration(double loadFactor) const {
  return accelLimit_ * (1.0 - kLoadAccelDrop * std::clamp(loadFactor, 0.0, 1.0));
}

// a = A (1 - 0.8 f) |c|, the speed limit not scaled by the command, braking and
// reversal at twice a.
void LinearJoint::RateControl(double dt, double loadFactor) {
  const ratelaw::Limits limits{LoadedAcceleration(loadFactor), kBrakeFactor, speedLimit_, false};
  acceleration_ = ratelaw::Step(limits, direction_, analog_, dt, speed_);
}

// Accelerates towards the park position, also when it first has to turn round, and is
// held down at once to the wanted speed rather than braked onto it.
bool LinearJoint::ParkMotion(double dt, double loadFactor) {
  const double park = parkingFraction_ * length_;
  const double e = park - position_;
  if (e != 0.0) {
    direction_ = e > 0.0 ? FORWARD : BACKWARD;
    double wanted = std::clamp(e / dt, -speedLimit_, speedLimit_);
    if (std::fabs(e) < approachDistance_) wanted = std::copysign(approachSpeed_, wanted);
    acceleration_ = LoadedAcceleration(loadFactor);
    if (direction_ != FORWARD) acceleration_ = -acceleration_;
    speed_ += acceleration_ * dt;
    if (speed_ * wanted > 0.0 && std::fabs(speed_) > std::fabs(wanted)) speed_ = wanted;
    previousPosition_ = position_;
    position_ += speed_ * dt;
    ClampToPath();
    if ((park - position_) * e <= 0.0) position_ = park;  // reached or passed
  }
  if (std::fabs(park - position_) < parkTolerance_) {
    position_ = park;
    speed_ = 0.0;
    acceleration_ = 0.0;
    direction_ = HOLD;
    parkState_ = PARKED;
    return true;
  }
  return false;
}

// The ends of the path are hard stops that drop the direction command.
void LinearJoint::ClampToPath() {
  if (position_ >= 0.0 && position_ <= length_) return;
  position_ = position_ < 0.0 ? 0.0 : length_;
  direction_ = HOLD;
  speed_ = 0.0;
  acceleration_ = 0.0;
}

// Without a vessel (as in a bench) there is no dialog to tell and no arm to place.
ArmEvents LinearJoint::Changed() const {
  ArmEvents events;
  events.platformChanged = vessel_ != nullptr;
  return events;
}

ArmEvents LinearJoint::Placed() const {
  ArmEvents events;
  events.platformPlaced = vessel_ != nullptr;
  return events;
}

void LinearJoint::LoadState(const char* line) {
  const char* values = scenario::ValuesAfterKey(line, kKey);
  if (!values) return;
  scenario::NumberScanner scan(values);
  // Only PARKED, PARKING and UNPARKED are states: StartParking acts on none other, so a
  // platform that kept, say, 7 could never be parked. Such a number fails to scan like a
  // missing one.
  int parkState = parkState_;
  scan.Int(parkState, PARKED, UNPARKED);
  parkState_ = static_cast<ParkState>(parkState);
  scan.Double(position_);
  scan.Double(speed_);
}

void LinearJoint::SaveState(FILEHANDLE scn) const {
  char text[1024];  // wide enough for any finite double in "%1.4f"
  std::snprintf(text, sizeof text, "%d %1.4f %2.4f", parkState_, position_, speed_);
  oapiWriteScenario_string(scn, kKey, text);
}
