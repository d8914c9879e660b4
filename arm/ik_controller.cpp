// Target-point control.
//
// The target moves in azimuth and elevation (turns) and reach (spans of 12.2 s m) with
// per-axis acceleration k, top speed m and braking b. The rate law then looks at the end
// effector P and the target T from each joint's pivot Q (vessel frame, metres):
//
//   root      alpha = angle between the horizontal parts of the heading point R and T
//             output 0 up to 0.3 deg, then 0.05 + 0.45 alpha / 10 deg, 0.8 from 10 deg
//   bending   c = X(unit(T - Q), unit(P - Q)), n = |c| = sin(miss angle)
//             output 0 up to n = 0.0005, then lin(n) up to 0.08, then saturation
//
// X is the cross product with its middle component negated (vecmat::XProduct). The sign
// of a bending output is the sense of rotation that turns unit(P - Q) towards
// unit(T - Q) about the joint's axis, so that the output shrinks the miss angle:
//
//   shoulder, elbow, horizontal wrist   the horizontal part of c against the heading R,
//                                       that is c projected on their common axis, which
//                                       stays horizontal and square to R
//   vertical wrist                      (unit(P - V) x unit(T - V)) . unit(K - V), with the
//                                       ordinary cross product: its axis K - V tilts with
//                                       the arm, and X gives this sense only while K - V
//                                       is vertical
//
// An undefined angle (a pivot on P or T, a target on the root axis) is not a number and
// gives no command.
#include "arm/ik_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arm/joint_index.h"
#include "arm/rate_law.h"
#include "base/geometry.h"
#include "base/scenario_scan.h"
#include "base/vecmat.h"

namespace {

using geometry::kPi;
constexpr double kTwoPi = 2.0 * kPi;

// Target motion per axis: acceleration (per s^2), top speed (per s), braking (per s^2).
struct AxisDynamics {
  double accel, topSpeed, brake;
};
constexpr AxisDynamics kAxisDynamics[3] = {
    {0.02, 0.06, 0.06},    // azimuth, turns
    {0.02, 0.06, 0.06},    // elevation, turns
    {0.015, 0.05, 0.045},  // reach, spans
};

constexpr double kMinReach = 0.274;   // m at scale 1: the end effector on the base
constexpr double kReachSpan = 12.2;   // m at scale 1
constexpr double kReachSlack = 1e-5;  // a reach this far below 0 is still taken
constexpr double kMarkerSize = 0.15;  // m at scale 1

// Bending rate law: below `linearUpTo` the output is base + slope * n / linearUpTo.
struct BendLaw {
  double base, slope, saturation;
};
constexpr double kDeadSine = 0.0005;
constexpr double kLinearUpTo = 0.08;
constexpr BendLaw kShoulderLaw = {0.05, 0.5, 0.8};
constexpr BendLaw kElbowLaw = {0.05, 0.4, 0.7};
constexpr BendLaw kWristLaw = {0.2, 0.6, 0.8};

constexpr double kRootDead = geometry::kRateDeadBand;
constexpr double kRootLinearUpTo = geometry::kRateSpan;
constexpr double kRootBase = 0.05, kRootSlope = 0.45, kRootSaturation = 0.8;

constexpr double kWristSolveFraction = 0.6;  // of the elbow's range

constexpr char kKey[] = "IK_PARAMS";

using ratelaw::SanitizeCommand;
using ratelaw::Sign;

// Rounding can put the cosine of two parallel directions just outside -1..1; that must
// not turn into "no command" for a target straight behind. A NaN stays a NaN.
double SafeAcos(double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)); }

// A fraction of a turn in [0, 1): a whole turn is the same direction as none, and a
// saved target must read back as the text it was written from (0.00000, never 1.00000).
// Rounding can take a tiny negative state up to exactly 1, and -0 would print as -0.00000.
double WrapTurn(double turns) {
  const double wrapped = turns - std::floor(turns);
  return wrapped >= 1.0 ? 0.0 : wrapped;
}

double BendMagnitude(double n, const BendLaw& law) {
  if (!(n > kDeadSine)) return 0.0;
  return n < kLinearUpTo ? law.base + law.slope * n / kLinearUpTo : law.saturation;
}

// Miss vector of the end effector seen from the pivot: X(unit(T - Q), unit(P - Q)).
VECTOR3 MissVector(const VECTOR3& pivot, const VECTOR3& effector, const VECTOR3& target) {
  return vecmat::XProduct(unit(target - pivot), unit(effector - pivot));
}

// Bending output, signed by the horizontal part of c against the heading point R.
double BendOutput(const VECTOR3& pivot, const VECTOR3& effector, const VECTOR3& target,
                  const VECTOR3& heading, const BendLaw& law) {
  const VECTOR3 c = MissVector(pivot, effector, target);
  const double value = BendMagnitude(length(c), law);
  return c.x * heading.z - c.z * heading.x > 0.0 ? value : -value;
}

// The vertical wrist turns about K - V (its up point over its pivot), which tilts with
// the arm. |c| is the same for either cross product; the sense is the true one about the
// tilted axis.
double WristVOutput(const VECTOR3& pivot, const VECTOR3& upPoint, const VECTOR3& effector,
                    const VECTOR3& target) {
  const VECTOR3 c = crossp(unit(effector - pivot), unit(target - pivot));
  const double value = BendMagnitude(length(c), kWristLaw);
  return dotp(c, unit(upPoint - pivot)) > 0.0 ? value : -value;
}

double RootOutput(const VECTOR3& heading, const VECTOR3& target) {
  const double cosine = (heading.x * target.x + heading.z * target.z) /
                        (std::hypot(heading.x, heading.z) * std::hypot(target.x, target.z));
  const double alpha = SafeAcos(cosine);
  if (!(alpha > kRootDead)) return 0.0;
  const double value =
      alpha < kRootLinearUpTo ? kRootBase + kRootSlope * alpha / kRootLinearUpTo : kRootSaturation;
  return target.x * heading.z - target.z * heading.x > 0.0 ? value : -value;
}

}  // namespace

IkController::IkController()
    : vessel_(nullptr),
      target_(nullptr),
      targetMode_(false),
      marker_{},
      showTarget_(1),
      axisButton_{0, 0, 0},
      animation_{0, 0, 0},
      reachTolerance_(0.1),
      scale_(1.0),
      state_{0.0, 0.0, 0.0},
      command_{0.0, 0.0, 0.0},
      speed_{0.0, 0.0, 0.0},
      output_{},
      offset_{0.0, 0.0, 0.0},
      holding_(false),
      green_(geometry::kMarkerGreen),
      red_(geometry::kMarkerRed) {}

void IkController::AttachVessel(OBJHANDLE hVessel, const VECTOR3* targetPoint, double scale,
                                bool targetMode) {
  VESSEL* vessel = oapiGetVesselInterface(hVessel);
  if (!vessel || !targetPoint) return;
  vessel_ = vessel;
  target_ = targetPoint;
  targetMode_ = targetMode;
  marker_.shape = BEACONSHAPE_DIFFUSE;
  // The host's beacon reads its position through a pointer it does not write through.
  marker_.pos = const_cast<VECTOR3*>(targetPoint);
  marker_.col = &green_;
  marker_.size = kMarkerSize * scale;
  marker_.falloff = 0.0;
  marker_.period = 1.0;
  marker_.duration = 0.7;
  marker_.tofs = 0.15;
  UpdateMarkerVisibility(targetMode);
  vessel_->AddBeacon(&marker_);
}

void IkController::BindAnimations(UINT azimuth, UINT elevation, UINT reach) {
  animation_[AZIMUTH] = azimuth;
  animation_[ELEVATION] = elevation;
  animation_[REACH] = reach;
}

// The reach tolerance grows from 0.1 m at scale 1 to 58 m at scale 1000.
void IkController::SetScale(double s) {
  scale_ = s;
  marker_.size = kMarkerSize * s;
  reachTolerance_ = 0.1 * (1.0 + 579.0 * (s - 1.0) / 999.0);
}

ArmEvents IkController::Step(double dt, const IkView& arm) {
  for (int axis = AZIMUTH; axis <= REACH; ++axis) StepAxis(axis, dt);
  std::fill_n(output_, static_cast<int>(OUT_COUNT), 0.0);
  if (!CheckReached(arm.endEffector) && !holding_) return SolveRates(arm);
  return {};
}

void IkController::StepAxis(int axis, double dt) {
  const AxisDynamics& dyn = kAxisDynamics[axis];
  const double input = axisButton_[axis] != 0 ? axisButton_[axis] : command_[axis];
  double& speed = speed_[axis];
  if (input == 0.0) {
    if (speed != 0.0) {
      const double next = speed - dyn.brake * Sign(speed) * dt;
      speed = next * speed < 0.0 ? 0.0 : next;
    }
  } else {
    speed = std::clamp(speed + dyn.accel * input * dt, -dyn.topSpeed, dyn.topSpeed);
  }
  if (speed * dt == 0.0) return;
  double state = state_[axis] + speed * dt;
  if (axis == REACH) {
    state = std::clamp(state, 0.0, 1.0);  // the speed is kept: it decays after release
  } else if (state >= 1.0 || state < 0.0) {
    state = WrapTurn(state);
  }
  SetAxisState(axis, state);
}

ArmEvents IkController::SolveRates(const IkView& arm) {
  const VECTOR3* ref = arm.reference;
  const VECTOR3& heading = ref[REF_ROOT_HEADING];
  const VECTOR3& effector = arm.endEffector;
  const VECTOR3& target = *target_;

  output_[OUT_ROOT] = RootOutput(heading, target);
  output_[OUT_SHOULDER] = BendOutput(ref[REF_SHOULDER], effector, target, heading, kShoulderLaw);
  output_[OUT_ELBOW] = BendOutput(ref[REF_ELBOW], effector, target, heading, kElbowLaw);

  // A folded elbow or a held payload leaves the wrist straight: it returns to its stow
  // angle (104 deg) instead of being solved.
  const bool solveWrist = arm.elbowFraction >= kWristSolveFraction && !arm.payloadHeld;
  if (!solveWrist) {
    ArmEvents stow;
    stow.stowWrist = true;
    return stow;
  }
  output_[OUT_WRIST_H] = BendOutput(ref[REF_WRIST_H], effector, target, heading, kWristLaw);
  output_[OUT_WRIST_V] = WristVOutput(ref[REF_WRIST_V], ref[REF_WRIST_V_UP], effector, target);
  return {};
}

// The target's direction is kept in two angles: azimuth (a turn about -y, 0 on +z) and
// elevation above the x-z plane, both as fractions of a turn; reach is its distance
// beyond the end effector's stowed distance, as a fraction of the span.
bool IkController::SetTarget(const VECTOR3& posVessel) {
  if (!vessel_) return false;
  const double reach = ReachOf(posVessel);
  // Written so that a position that is not a number is refused too.
  if (!(reach >= -kReachSlack && reach <= 1.0)) return false;
  PlaceTarget(posVessel, std::fabs(reach));
  holding_ = false;
  return true;
}

// Refusing the end effector would leave the old target in place, and the arm would set
// off for it by itself; so the target goes as near the end effector as it can be, and the
// arm waits for the operator.
void IkController::StartOnEndEffector(const VECTOR3& effectorVessel) {
  if (SetTarget(effectorVessel) || !vessel_) return;
  holding_ = true;
  const double reach = ReachOf(effectorVessel);
  if (std::isfinite(reach) && length(effectorVessel) > 0.0) {
    PlaceTarget(effectorVessel, std::clamp(reach, 0.0, 1.0));
  }
}

double IkController::ReachOf(const VECTOR3& posVessel) const {
  const double s = scale_;
  return (length(posVessel) - kMinReach * s) / (kReachSpan * s);
}

void IkController::PlaceTarget(const VECTOR3& posVessel, double reach) {
  command_[REACH] = speed_[REACH] = 0.0;
  SetAxisState(REACH, reach);

  // Straight above or below the base the azimuth is undefined (not a number); the
  // present one is kept rather than handing the animation a state that is not a number.
  const double phi = vecmat::Azimuth(posVessel);
  command_[AZIMUTH] = speed_[AZIMUTH] = 0.0;
  if (std::isfinite(phi)) {
    double a = phi - kPi / 2.0;
    if (a < 0.0) a += kTwoPi;
    SetAxisState(AZIMUTH, WrapTurn((kTwoPi - a) / kTwoPi));
  }

  double e = vecmat::Elevation(posVessel);
  if (e < 0.0) e += kTwoPi;
  command_[ELEVATION] = speed_[ELEVATION] = 0.0;
  SetAxisState(ELEVATION, WrapTurn(e / kTwoPi));
}

void IkController::ResetTarget(const VECTOR3& effectorVessel) {
  holding_ = false;
  for (int axis = AZIMUTH; axis <= REACH; ++axis) {
    command_[axis] = speed_[axis] = 0.0;
    SetAxisState(axis, 0.0);
  }
  CheckReached(effectorVessel);
  marker_.col = &green_;
}

bool IkController::CheckReached(const VECTOR3& effectorVessel) {
  if (!vessel_) return false;
  offset_ = effectorVessel - *target_;
  const bool reached = length(offset_) < reachTolerance_;
  marker_.col = reached ? &green_ : &red_;
  return reached;
}

bool IkController::IsSettled(const VECTOR3& effectorVessel) {
  return CheckReached(effectorVessel) && speed_[AZIMUTH] == 0.0 && speed_[ELEVATION] == 0.0 &&
         speed_[REACH] == 0.0;
}

bool IkController::TrackClosestObject(bool first, const IkView& arm) {
  if (!vessel_) return false;
  if (arm.payloadHeld || !arm.hasClosest) return false;
  const bool placed = SetTarget(arm.closestPoint);
  return first ? placed : true;
}

ArmEvents IkController::SetAxisButton(int axis, int sign) {
  if (axis < AZIMUTH || axis > REACH) return {};
  axisButton_[axis] = sign > 0 ? 1 : (sign < 0 ? -1 : 0);
  if (axisButton_[axis] != 0) holding_ = false;
  return GoOnline();
}

void IkController::ReleaseAxisButton(int axis) {
  if (axis < AZIMUTH || axis > REACH) return;
  axisButton_[axis] = 0;
}

ArmEvents IkController::SetAzimuthCommand(double value) { return SetAxisCommand(AZIMUTH, value); }
ArmEvents IkController::SetElevationCommand(double value) {
  return SetAxisCommand(ELEVATION, value);
}
ArmEvents IkController::SetReachCommand(double value) { return SetAxisCommand(REACH, value); }

ArmEvents IkController::SetAxisCommand(int axis, double value) {
  command_[axis] = SanitizeCommand(value);
  if (command_[axis] == 0.0) return {};
  holding_ = false;
  return GoOnline();
}

void IkController::SetShowTarget(int flag) {
  showTarget_ = flag;
  UpdateMarkerVisibility(targetMode_);
}

void IkController::UpdateMarkerVisibility(bool targetMode) {
  targetMode_ = targetMode;
  marker_.active = showTarget_ != 0 && vessel_ && targetMode;
}

void IkController::SetAxisState(int axis, double state) {
  state_[axis] = state;
  if (vessel_) vessel_->SetAnimation(animation_[axis], state);
}

ArmEvents IkController::GoOnline() const {
  ArmEvents online;
  online.wentOnline = vessel_ != nullptr;
  return online;
}

void IkController::LoadState(const char* line, const char* key) {
  const char* values = scenario::ValuesAfterKey(line, key);
  if (!values) return;
  scenario::NumberScanner scan(values);
  scan.Int(showTarget_);
  for (int axis = AZIMUTH; axis <= REACH; ++axis) scan.Double(state_[axis]);
  UpdateMarkerVisibility(targetMode_);
  for (int axis = AZIMUTH; axis <= REACH; ++axis) SetAxisState(axis, state_[axis]);
}

void IkController::SaveState(FILEHANDLE scn, const char* key) const {
  char text[1024];  // wide enough for any finite double in these formats
  std::snprintf(text, sizeof text, "%d %0.5f %0.5f %5.3f", showTarget_, state_[AZIMUTH],
                state_[ELEVATION], state_[REACH]);
  oapiWriteScenario_string(scn, key, text);
}
