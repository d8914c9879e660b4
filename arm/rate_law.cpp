/*
 * Turns the commands into one signed acceleration, adds it over dt to the caller's speed and caps
 * the result, keeping nothing between calls.
 */
#include "arm/rate_law.h"

#include <algorithm>
#include <cmath>

namespace ratelaw {

double Sign(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }

double SanitizeCommand(double value) {
  // std::clamp would let a NaN through.
  if (!std::isfinite(value)) return 0.0;
  return std::clamp(value, -1.0, 1.0);
}

double Step(const Limits& limits, int direction, double analog, double dt, double& speed) {
  const double c = analog;
  double limit = limits.accel;
  if (c != 0.0) limit *= std::fabs(c);

  const bool braking = direction == HOLD && c == 0.0;
  double accel;
  if (direction == UP || c > 0.0) {
    accel = limit;
  } else if (direction == DOWN || c < 0.0) {
    accel = -limit;
  } else {
    accel = -limits.brake * limit * Sign(speed);
  }
  // Needs both commands: a held direction or an analog command alone reverses at the plain limit.
  if (direction != HOLD && c != 0.0 && speed * accel < 0.0) accel *= limits.brake;
  if (accel == 0.0) return 0.0;

  double next = speed + accel * dt;
  // A brake step past zero ends at 0: speed 0.1 with acceleration -15 and dt 0.1 would give -1.4.
  if (braking && speed * next < 0.0) {
    speed = 0.0;
    return accel;
  }
  const double top = limits.topSpeedScalesWithCommand && c != 0.0 ? limits.topSpeed * std::fabs(c)
                                                                  : limits.topSpeed;
  if (std::fabs(next) > top) next = std::copysign(top, next);
  speed = next;
  return accel;
}

}  // namespace ratelaw
