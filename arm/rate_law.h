// The speed law that the rotary joints and the rail platform share. A direction command
// (kept until changed) or an analog command c (set every frame) accelerates the speed
// within a limit; with neither, the speed brakes down to exactly 0, never into reverse.
//
//   a = A |c|                  (|c| taken as 1 when c is 0)
//   sense, tested in order:    up held, c > 0, down held, c < 0; else braking at -k a sign(v)
//   reversal:                  both commands given against the motion: a k
//   v <- v + a dt, |v| <= V    (V |c| where the top speed scales with the command)
#pragma once

namespace ratelaw {

enum Direction { UP = 0, HOLD = 1, DOWN = 2 };

struct Limits {
  double accel;     // A: acceleration limit after the load factor, units/s^2
  double brake;     // k: braking and reversal factor, times the acceleration
  double topSpeed;  // V: units/s under a full command
  bool topSpeedScalesWithCommand;
};

// Steps `speed` by dt and returns the acceleration applied (0 when the speed is left alone).
double Step(const Limits& limits, int direction, double analog, double dt, double& speed);

// Commands outside -1..1, or not numbers, would drive a member beyond its rated speed.
double SanitizeCommand(double value);

double Sign(double x);

}  // namespace ratelaw
