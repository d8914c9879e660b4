// Rail platform travel on a bare joint (no vessel): rate control, park motion, path
// changes, scale constants and the scenario line.
#include "arm/linear_joint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kDt = 1.0 / 60.0;     // s
constexpr double kPathLength = 100.0;  // m
// The park position is stored as a share of the path, so 0.5 of 100 m puts it at 50 m.
constexpr double kParkFraction = 0.5;

// A platform on a 100 m path with its park position at 50 m, put at a position and speed
// through its own scenario line.
LinearJoint PlatformAt(int parkState, double position, double speed) {
  // The path has to be set before the line is loaded: SetPath with true puts the platform on its
  // park position, which would replace a position loaded earlier.
  LinearJoint platform;
  platform.SetPath(kParkFraction, kPathLength, true);
  // std::to_string keeps six decimals, enough for the hundredths used here, such as 99.99.
  const std::string line = "LIN_PARAMS " + std::to_string(parkState) + " " +
                           std::to_string(position) + " " + std::to_string(speed);
  platform.LoadState(line.c_str());
  return platform;
}

// None leaves the direction command unset, so that the analog level alone drives the platform.
enum class Command { Forward, Backward, None };

// accel and topSpeed carry the sign of the motion, while brake is a magnitude that holds for both
// directions.
struct ProfileCase {
  const char* name;
  Command direction;
  double analog;
  double loadFactor;
  double accel;     // m/s^2 while speeding up
  double topSpeed;  // m/s
  double brake;     // m/s^2 after release
};

// Full load cuts speeding up and braking to a fifth (0.5 to 0.1, 1.0 to 0.2) but leaves the top
// speed alone. An analog level scales only the acceleration: 0.5 x 0.5 = 0.25 m/s^2, still up to
// 1.5 m/s. Even the loaded run, 15 s and about 11 m of speeding up, stays clear of the path's ends
// when started from 50 m.
const ProfileCase kProfiles[] = {
    {"forward unloaded", Command::Forward, 0.0, 0.0, 0.5, 1.5, 1.0},
    {"backward unloaded", Command::Backward, 0.0, 0.0, -0.5, -1.5, 1.0},
    {"forward at maximum payload", Command::Forward, 0.0, 1.0, 0.1, 1.5, 0.2},
    {"analog -0.5: full top speed", Command::None, -0.5, 0.0, -0.25, -1.5, 1.0},
};

TEST(LinearJointRateControl, AcceleratesToTopSpeedAndBrakesToExactlyZero) {
  for (const ProfileCase& c : kProfiles) {
    SCOPED_TRACE(c.name);
    LinearJoint platform = PlatformAt(LinearJoint::UNPARKED, 50.0, 0.0);
    if (c.direction == Command::Forward) platform.Forward();
    if (c.direction == Command::Backward) platform.Backward();
    double expected = 0.0;
    // Comparing doubles for equality ends the loop here because fmin and fmax return topSpeed
    // itself once the ramp passes it.
    while (expected != c.topSpeed) {
      expected = c.topSpeed > 0 ? std::fmin(expected + c.accel * kDt, c.topSpeed)
                                : std::fmax(expected + c.accel * kDt, c.topSpeed);
      // The analog level is given again before each step because Step clears it; the direction
      // command stays until Stop.
      platform.SetCommand(c.analog);
      const double before = platform.GetPosition();
      platform.Step(kDt, c.loadFactor);
      ASSERT_NEAR(platform.GetSpeed(), expected, 1e-9);
      // The position advances with the speed after the step's acceleration, not with the speed
      // before it.
      ASSERT_NEAR(platform.GetPosition(), before + expected * kDt, 1e-9);
    }
    EXPECT_EQ(platform.GetSpeed(), c.topSpeed);
    EXPECT_EQ(platform.GetAnalogCommand(), 0.0) << "cleared after every step";

    platform.Stop();
    double previous = platform.GetSpeed();
    for (int i = 0; i < 10000 && platform.GetSpeed() != 0.0; ++i) {
      platform.Step(kDt, c.loadFactor);
      // The step that reaches zero may take off less than brake x dt, so only steps that leave
      // some speed are measured.
      if (platform.GetSpeed() != 0.0) {
        ASSERT_NEAR(std::fabs(previous) - std::fabs(platform.GetSpeed()), c.brake * kDt, 1e-9);
      }
      // The product with topSpeed is negative only if the speed has changed sign, whichever way
      // the platform was going.
      ASSERT_GE(platform.GetSpeed() * c.topSpeed, 0.0) << "reversed while braking";
      previous = platform.GetSpeed();
    }
    EXPECT_EQ(platform.GetSpeed(), 0.0);
  }
}

// Forward gives the sign and the analog level still gives the size, 0.5 x 0.5 = 0.25 m/s^2. As
// this opposes the motion at -1 m/s, it is doubled to 0.5.
TEST(LinearJointRateControl, DirectionOutranksOpposingAnalogAndReversalIsDoubled) {
  LinearJoint platform = PlatformAt(LinearJoint::UNPARKED, 50.0, -1.0);
  platform.Forward();
  platform.SetCommand(-0.5);
  platform.Step(kDt, 0.0);
  EXPECT_DOUBLE_EQ(platform.GetAcceleration(), 2.0 * 0.25);
  EXPECT_DOUBLE_EQ(platform.GetSpeed(), -1.0 + 0.5 * kDt);
}

// One step at 1.5 m/s covers 0.025 m, more than the 0.01 m left, so the position must be cut to
// the end exactly. The stop also drops the direction command, and it doesn't count as parking.
TEST(LinearJointTravel, EndsOfThePathAreHardStops) {
  struct Case {
    double position, speed;
    Command direction;
    double end;
  } cases[] = {{99.99, 1.5, Command::Forward, 100.0}, {0.01, -1.5, Command::Backward, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    LinearJoint platform = PlatformAt(LinearJoint::UNPARKED, c.position, c.speed);
    c.direction == Command::Forward ? platform.Forward() : platform.Backward();
    platform.Step(kDt, 0.0);
    EXPECT_EQ(platform.GetPosition(), c.end);
    EXPECT_EQ(platform.GetSpeed(), 0.0);
    EXPECT_EQ(platform.GetDirection(), LinearJoint::HOLD);
    EXPECT_EQ(platform.GetParkState(), LinearJoint::UNPARKED);
  }
}

// The fraction is still worked out from the short path, 0.01 / 0.03, although Step moves nothing.
TEST(LinearJointTravel, PathShorterThanFiveCentimetresFreezesThePlatform) {
  LinearJoint platform;
  platform.SetPath(0.0, 0.03, true);
  platform.LoadState("LIN_PARAMS 2 0.01 0");
  platform.Forward();
  platform.SetCommand(1.0);
  for (int i = 0; i < 10; ++i) platform.Step(kDt, 0.0);
  EXPECT_EQ(platform.GetPosition(), 0.01);
  EXPECT_EQ(platform.GetSpeed(), 0.0);
  EXPECT_EQ(platform.GetAnalogCommand(), 1.0) << "not cleared while frozen";
  EXPECT_DOUBLE_EQ(platform.GetFraction(), 0.01 / 0.03);
}

TEST(LinearJointTravel, ShortenedPathBringsThePlatformToItsNewEnd) {
  LinearJoint platform = PlatformAt(LinearJoint::PARKED, 50.0, 0.0);
  platform.SetPath(0.5, 20.0, false);
  EXPECT_EQ(platform.GetParkState(), LinearJoint::UNPARKED);
  EXPECT_EQ(platform.GetPosition(), 50.0) << "the position in metres is kept";
  // SetPath leaves the platform beyond the new end, at 50 m on a 20 m path; the next step brings
  // it back to 20 m.
  platform.Step(kDt, 0.0);
  EXPECT_EQ(platform.GetPosition(), 20.0);
  EXPECT_EQ(platform.GetSpeed(), 0.0);
  EXPECT_EQ(platform.GetFraction(), 1.0);

  // A path of zero length takes effect without a step, and the fraction is 0 instead of a division
  // by zero.
  platform.SetPath(0.5, 0.0, false);
  EXPECT_EQ(platform.GetPosition(), 0.0);
  EXPECT_EQ(platform.GetFraction(), 0.0);
}

// From 5 m before the park position: accelerates at 0.5 m/s^2 to 1.5 m/s, creeps at
// 0.1875 m/s once within 1 m, never overshoots, and stops exactly on the park position.
TEST(LinearJointPark, ApproachesCreepsAndStopsExactlyOnTheParkPosition) {
  // At 0.1 s a creeping step covers 0.01875 m, more than the 0.005 m park tolerance, so the longer
  // step checks that the platform can't jump past the park position.
  for (double dt : {kDt, 0.1}) {
    SCOPED_TRACE(dt);
    LinearJoint platform = PlatformAt(LinearJoint::UNPARKED, 45.0, 0.0);
    platform.StartParking();
    ASSERT_EQ(platform.GetParkState(), LinearJoint::PARKING);
    double topSpeed = 0.0, previous = 0.0;
    for (int i = 0; i < 10000 && platform.GetParkState() == LinearJoint::PARKING; ++i) {
      // Taken before the step, since the distance at its start decides between creeping and
      // speeding up.
      const double distanceBefore = 50.0 - platform.GetPosition();
      platform.Step(dt, 0.0);
      ASSERT_LE(platform.GetPosition(), 50.0);
      // The step that parks also sets the speed to 0, which would fail the checks below.
      if (platform.GetParkState() != LinearJoint::PARKING) break;
      const double speed = platform.GetSpeed();
      topSpeed = std::fmax(topSpeed, speed);
      // The drop from 1.5 m/s to the creeping speed happens within one step, without a braking
      // ramp. Top speed is reached after 2.25 m, well before this last metre.
      if (distanceBefore < 1.0) {
        ASSERT_EQ(speed, 0.1875) << "at " << platform.GetPosition();
      } else if (speed < 1.5) {
        ASSERT_NEAR(speed - previous, 0.5 * dt, 1e-9);
      }
      previous = speed;
    }
    EXPECT_EQ(topSpeed, 1.5);
    EXPECT_EQ(platform.GetParkState(), LinearJoint::PARKED);
    EXPECT_EQ(platform.GetPosition(), 50.0);
    EXPECT_EQ(platform.GetSpeed(), 0.0);
    EXPECT_EQ(platform.GetDirection(), LinearJoint::HOLD);
  }
}

// Moving away when told to park: it slows at the acceleration limit (not at the double
// braking rate), turns round and comes back.
TEST(LinearJointPark, TurnsRoundWhenMovingAway) {
  struct Case {
    double position, speed;
  } cases[] = {{45.0, -1.0}, {55.0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    LinearJoint platform = PlatformAt(LinearJoint::UNPARKED, c.position, c.speed);
    platform.StartParking();
    platform.Step(kDt, 0.0);
    // With a speed of 1 m/s either way, this factor takes 0.5 x dt off its size; doubled braking
    // would take off 1.0 x dt.
    EXPECT_DOUBLE_EQ(platform.GetSpeed(), c.speed * (1.0 - 0.5 * kDt));
    for (int i = 0; i < 10000 && platform.GetParkState() == LinearJoint::PARKING; ++i) {
      platform.Step(kDt, 0.0);
    }
    EXPECT_EQ(platform.GetParkState(), LinearJoint::PARKED);
    EXPECT_EQ(platform.GetPosition(), 50.0);
  }
}

// Commands given while parking are dropped, not kept for later. ParkNow needs no step: it moves
// the platform from 10 m to 50 m at once and clears its speed.
TEST(LinearJointPark, ParkingIgnoresCommandsAndParkNowIsImmediate) {
  LinearJoint platform = PlatformAt(LinearJoint::UNPARKED, 10.0, 0.7);
  platform.StartParking();
  platform.Backward();
  platform.SetCommand(-1.0);
  EXPECT_EQ(platform.GetAnalogCommand(), 0.0);
  EXPECT_NE(platform.GetDirection(), LinearJoint::BACKWARD);
  platform.ParkNow();
  EXPECT_EQ(platform.GetParkState(), LinearJoint::PARKED);
  EXPECT_EQ(platform.GetPosition(), 50.0);
  EXPECT_EQ(platform.GetSpeed(), 0.0);
  platform.StartParking();
  EXPECT_EQ(platform.GetParkState(), LinearJoint::PARKED) << "only an unparked platform parks";
}

// The approach speed is an eighth of the top speed at each scale, for example 1.5 / 8 = 0.1875.
// The other constants don't simply grow with the scale: top speed is 1.5 x s at 0.5 and 1 but 300
// at 1000, and acceleration is the same at 0.5 and 1.
TEST(LinearJointScale, ConstantsFollowTheScale) {
  struct Case {
    double s, accel, speed, approachDistance, tolerance, approachSpeed;
  } cases[] = {
      {0.5, 0.5, 0.75, 0.5, 0.005, 0.09375},
      {1.0, 0.5, 1.5, 1.0, 0.005, 0.1875},
      {1000.0, 35.0, 300.0, 100.0, 0.25, 37.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    LinearJoint platform;
    platform.SetScale(c.s);
    EXPECT_DOUBLE_EQ(platform.GetAccelerationLimit(), c.accel);
    EXPECT_DOUBLE_EQ(platform.GetSpeedLimit(), c.speed);
    EXPECT_DOUBLE_EQ(platform.GetApproachDistance(), c.approachDistance);
    EXPECT_DOUBLE_EQ(platform.GetParkTolerance(), c.tolerance);
    EXPECT_DOUBLE_EQ(platform.GetApproachSpeed(), c.approachSpeed);
  }
}

// Fields are read from left to right up to the first bad one, and what was read before it is kept:
// "2 nan 1" sets the state but neither the position nor the speed of 1. A bad park state therefore
// leaves everything as it was.
TEST(LinearJointScenario, LoadsItsKeyInAnyCaseAndKeepsMissingFields) {
  struct Case {
    const char* line;
    int parkState;
    double position, speed;
  } cases[] = {
      {"LIN_PARAMS 2 12.5 -0.25", 2, 12.5, -0.25},
      {"lin_params 1 3", 1, 3.0, 0.0},
      {"LIN_PARAMS", 0, 50.0, 0.0},
      {"LIN_PARAMS 2 inf", 2, 50.0, 0.0},
      {"LIN_PARAMS 2 nan 1", 2, 50.0, 0.0},
      {"LIN_PARAMS 99999999999 3 1", 0, 50.0, 0.0},
      {"LIN_PARAMS 7 3 1", 0, 50.0, 0.0},  // a park state is 0, 1 or 2
      {"LIN_PARAMS -1 3 1", 0, 50.0, 0.0},
      {"LIN_PARAM 2 3 4", 0, 50.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LinearJoint platform;
    // This supplies the values that missing fields fall back to: state 0, 50 m and no speed.
    platform.SetPath(kParkFraction, kPathLength, true);
    platform.LoadState(c.line);
    EXPECT_EQ(platform.GetParkState(), c.parkState);
    EXPECT_EQ(platform.GetPosition(), c.position);
    EXPECT_EQ(platform.GetSpeed(), c.speed);
  }
}

}  // namespace
