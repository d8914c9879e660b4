// Rotary joint motion on a bare joint (no vessel): rate control, travel rule, stow
// motion and the scenario line. What the joint tells the arm is checked in the arm tests.
#include "arm/rotary_joint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kDt = 0.05;  // s

struct JointSpec {
  double stowAngle, range;  // deg
};
constexpr JointSpec kRoot{0.0, 360.0};
constexpr JointSpec kShoulder{14.0, 208.0};
constexpr JointSpec kWrist{104.0, 208.0};

// A joint put in a state through its own scenario line.
RotaryJoint JointAt(JointSpec spec, int stowState, double angle, double speed) {
  RotaryJoint joint(spec.stowAngle, spec.range);
  const std::string line = "JOINT " + std::to_string(stowState) + " " + std::to_string(angle) +
                           " " + std::to_string(speed);
  joint.LoadState(line.c_str(), "JOINT");
  return joint;
}

enum class Command { Increase, Decrease, None };

struct ProfileCase {
  const char* name;
  Command direction;
  double analog;  // given every step
  double loadFactor;
  double accel;     // deg/s^2 expected while speeding up
  double topSpeed;  // deg/s
  double brake;     // deg/s^2 expected after release
};

const ProfileCase kProfiles[] = {
    {"increase unloaded", Command::Increase, 0.0, 0.0, 5.0, 5.0, 15.0},
    {"decrease unloaded", Command::Decrease, 0.0, 0.0, -5.0, -5.0, 15.0},
    {"increase at maximum payload", Command::Increase, 0.0, 1.0, 1.0, 5.0, 3.0},
    {"increase half loaded", Command::Increase, 0.0, 0.5, 3.0, 5.0, 9.0},
    {"analog +0.5", Command::None, 0.5, 0.0, 2.5, 2.5, 15.0},
    {"analog -0.5 at maximum payload", Command::None, -0.5, 1.0, -0.5, -2.5, 3.0},
};

// Every step adds exactly accel * dt until the top speed, which is met exactly; after
// release every step takes brake * dt off and the last one ends on exactly 0.
TEST(RotaryJointRateControl, AcceleratesToTopSpeedAndBrakesToExactlyZero) {
  for (const ProfileCase& c : kProfiles) {
    SCOPED_TRACE(c.name);
    RotaryJoint joint = JointAt(kShoulder, RotaryJoint::UNSTOWED, 100.0, 0.0);
    if (c.direction == Command::Increase) joint.Increase();
    if (c.direction == Command::Decrease) joint.Decrease();
    double expected = 0.0;
    while (expected != c.topSpeed) {
      expected = c.topSpeed > 0 ? std::fmin(expected + c.accel * kDt, c.topSpeed)
                                : std::fmax(expected + c.accel * kDt, c.topSpeed);
      joint.SetCommand(c.analog);
      const double angleBefore = joint.GetAngle();
      joint.Step(kDt, c.loadFactor);
      ASSERT_NEAR(joint.GetSpeed(), expected, 1e-9);
      ASSERT_NEAR(joint.GetAngle(), angleBefore + expected * kDt, 1e-9);
    }
    EXPECT_EQ(joint.GetSpeed(), c.topSpeed);
    joint.SetCommand(c.analog);
    joint.Step(kDt, c.loadFactor);  // held on: no overshoot
    EXPECT_EQ(joint.GetSpeed(), c.topSpeed);

    joint.Stop();
    int steps = 0;
    double previous = joint.GetSpeed();
    while (joint.GetSpeed() != 0.0 && steps++ < 1000) {
      joint.Step(kDt, c.loadFactor);
      const double taken = std::fabs(previous) - std::fabs(joint.GetSpeed());
      if (joint.GetSpeed() != 0.0) {
        ASSERT_NEAR(taken, c.brake * kDt, 1e-9);
      }
      ASSERT_GE(joint.GetSpeed() * c.topSpeed, 0.0) << "reversed while braking";
      previous = joint.GetSpeed();
    }
    EXPECT_EQ(joint.GetSpeed(), 0.0);
    joint.Step(kDt, c.loadFactor);
    EXPECT_EQ(joint.GetSpeed(), 0.0);
  }
}

// A held button against an analog command of the other sign: increase is tested before
// a positive analog command, which is tested before decrease; the analog command still
// scales the acceleration, and while the joint turns against both it is tripled.
TEST(RotaryJointRateControl, CommandOrderDecidesTheSenseAndReversalIsTripled) {
  struct Case {
    const char* name;
    Command direction;
    double analog, startSpeed, sign;
  } cases[] = {{"increase outranks -0.5", Command::Increase, -0.5, -2.0, +1.0},
               {"+0.5 outranks decrease", Command::Decrease, +0.5, -2.0, +1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RotaryJoint joint = JointAt(kShoulder, RotaryJoint::UNSTOWED, 100.0, c.startSpeed);
    c.direction == Command::Increase ? joint.Increase() : joint.Decrease();
    joint.SetCommand(c.analog);
    joint.Step(kDt, 0.0);
    EXPECT_DOUBLE_EQ(joint.GetAcceleration(), c.sign * 3.0 * 2.5);
    EXPECT_DOUBLE_EQ(joint.GetSpeed(), c.startSpeed + c.sign * 7.5 * kDt);
    for (int i = 0; i < 200; ++i) {
      joint.SetCommand(c.analog);
      joint.Step(kDt, 0.0);
    }
    EXPECT_DOUBLE_EQ(joint.GetAcceleration(), c.sign * 2.5);
    EXPECT_DOUBLE_EQ(joint.GetSpeed(), c.sign * 2.5);  // top speed scaled by |analog|
  }
}

TEST(RotaryJointTravel, LimitedJointStopsAtItsEndsAndDropsTheCommand) {
  struct Case {
    double angle, speed;
    Command direction;
    double end;
  } cases[] = {{207.9, 5.0, Command::Increase, 208.0}, {0.1, -5.0, Command::Decrease, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    RotaryJoint joint = JointAt(kShoulder, RotaryJoint::UNSTOWED, c.angle, c.speed);
    c.direction == Command::Increase ? joint.Increase() : joint.Decrease();
    joint.Step(0.1, 0.0);
    EXPECT_EQ(joint.GetAngle(), c.end);
    EXPECT_EQ(joint.GetSpeed(), 0.0);
    EXPECT_EQ(joint.GetDirection(), RotaryJoint::HOLD);
    EXPECT_EQ(joint.GetStowState(), RotaryJoint::UNSTOWED);
    joint.Step(0.1, 0.0);  // held against the stop: stays
    EXPECT_EQ(joint.GetAngle(), c.end);
  }
}

TEST(RotaryJointTravel, ContinuousJointWrapsWithoutLosingSpeed) {
  struct Case {
    double angle, speed, expected;
  } cases[] = {{359.9, 5.0, 0.4}, {0.2, -5.0, 359.7}};
  for (const Case& c : cases) {
    RotaryJoint joint = JointAt(kRoot, RotaryJoint::UNSTOWED, c.angle, c.speed);
    c.speed > 0 ? joint.Increase() : joint.Decrease();
    joint.Step(0.1, 0.0);
    EXPECT_NEAR(joint.GetAngle(), c.expected, 1e-9);
    EXPECT_EQ(joint.GetSpeed(), c.speed);
    EXPECT_NEAR(joint.GetAnimationState(), c.expected / 360.0, 1e-12);
  }
}

// Stow error the short way round, deg.
double ShortWayError(JointSpec spec, double angle) {
  double e = spec.stowAngle - angle;
  if (spec.range >= 360.0) e = std::remainder(e, 360.0);
  return e;
}

TEST(RotaryJointStow, TakesTheShortWayAndEndsExactlyOnTheStowAngle) {
  struct Case {
    const char* name;
    JointSpec spec;
    double start;
    double firstSpeed;  // deg/s in the first stow step (dt 0.1 s)
    bool inOneStep;
  } cases[] = {
      {"root from 350 turns up through 360", kRoot, 350.0, 20.0, false},
      {"root from 10 turns down", kRoot, 10.0, -20.0, false},
      {"from 3 deg away at 4 deg/s", kShoulder, 17.0, -4.0, false},
      {"a step that would pass ends on it", kShoulder, 14.3, -4.0, true},
      {"within 0.1 deg it snaps", kShoulder, 14.45, -4.0, true},
      {"wrist from far above at 20 deg/s", kWrist, 200.0, -20.0, false},
      {"wrist from below", kWrist, 30.0, 20.0, false},
      {"root at exactly 360 counts as 0", kRoot, 360.0, 0.0, true},
  };
  constexpr double dt = 0.1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RotaryJoint joint = JointAt(c.spec, RotaryJoint::UNSTOWED, c.start, 0.0);
    joint.StartStowing();
    ASSERT_EQ(joint.GetStowState(), RotaryJoint::STOWING);
    joint.Step(dt, 0.0);
    if (c.inOneStep) {
      EXPECT_TRUE(joint.IsStowed());
    } else {
      EXPECT_EQ(joint.GetSpeed(), c.firstSpeed);
    }
    double error = std::fabs(ShortWayError(c.spec, joint.GetAngle()));
    for (int i = 0; i < 1000 && !joint.IsStowed(); ++i) {
      joint.Step(dt, 0.0);
      const double next = std::fabs(ShortWayError(c.spec, joint.GetAngle()));
      ASSERT_LT(next, error) << "at " << joint.GetAngle();
      error = next;
    }
    EXPECT_TRUE(joint.IsStowed());
    EXPECT_EQ(joint.GetAngle(), c.spec.stowAngle);
    EXPECT_EQ(joint.GetSpeed(), 0.0);
    EXPECT_EQ(joint.GetDirection(), RotaryJoint::HOLD);
    EXPECT_DOUBLE_EQ(joint.GetAnimationState(), c.spec.stowAngle / c.spec.range);
  }
}

TEST(RotaryJointStow, StowingJointIgnoresCommandsButStopIsKept) {
  RotaryJoint joint = JointAt(kShoulder, RotaryJoint::UNSTOWED, 50.0, 0.0);
  joint.StartStowing();
  joint.Increase();
  joint.SetCommand(1.0);
  EXPECT_EQ(joint.GetDirection(), RotaryJoint::HOLD);
  EXPECT_EQ(joint.GetAnalogCommand(), 0.0);
  joint.Step(0.1, 0.0);
  EXPECT_LT(joint.GetAngle(), 50.0);
  EXPECT_EQ(joint.GetDirection(), RotaryJoint::DECREASE);
}

TEST(RotaryJointStow, StowStateFollowsCommands) {
  RotaryJoint joint(kShoulder.stowAngle, kShoulder.range);
  joint.SetCommand(0.0);
  joint.Step(kDt, 0.0);
  EXPECT_TRUE(joint.IsStowed()) << "a zero command is no command";
  joint.StartStowing();
  EXPECT_TRUE(joint.IsStowed()) << "only an unstowed joint starts stowing";
  joint.SetCommand(0.2);
  joint.Step(kDt, 0.0);
  EXPECT_EQ(joint.GetStowState(), RotaryJoint::UNSTOWED);
  joint.SnapToStow();
  EXPECT_TRUE(joint.IsStowed());
  EXPECT_EQ(joint.GetAngle(), kShoulder.stowAngle);
  EXPECT_DOUBLE_EQ(joint.GetAnimationState(), 14.0 / 208.0);
}

// A stowed joint loaded with a speed keeps braking without leaving the stowed state.
TEST(RotaryJointStow, StowedJointWithLoadedSpeedBrakesAndStaysStowed) {
  RotaryJoint joint = JointAt(kShoulder, RotaryJoint::STOWED, 14.0, 1.0);
  for (int i = 0; i < 10; ++i) joint.Step(kDt, 0.0);
  EXPECT_EQ(joint.GetSpeed(), 0.0);
  EXPECT_TRUE(joint.IsStowed());
}

// A joint at rest with no command stays exactly where it is (its speed's sign bit
// included); a command of one frame, a direction command, a stow request or a load that is
// not a number are not taken for rest.
TEST(RotaryJointRateControl, AtRestOnlyWithoutAnyCommand) {
  struct Case {
    const char* name;
    double speed;  // loaded, deg/s
    double analog;
    Command direction;
    double loadFactor;
    double wantSpeed, wantAccel, wantAngle;  // after one step of kDt from 50 deg
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"at rest", 0.0, 0.0, Command::None, 0.5, 0.0, 0.0, 50.0},
      {"at rest with speed -0", -0.0, 0.0, Command::None, 1.0, -0.0, 0.0, 50.0},
      {"one frame's analog command", 0.0, 0.5, Command::None, 0.0, 0.125, 2.5, 50.00625},
      {"a direction command", 0.0, 0.0, Command::Decrease, 0.5, -0.15, -3.0, 49.9925},
      {"a load that is not a number", 0.0, 0.0, Command::None, nan, nan, nan, nan},
  };
  for (const Case& c : cases) {
    RotaryJoint joint = JointAt(kShoulder, RotaryJoint::UNSTOWED, 50.0, c.speed);
    if (c.analog != 0.0) (void)joint.SetCommand(c.analog);
    if (c.direction == Command::Decrease) (void)joint.Decrease();
    (void)joint.Step(kDt, c.loadFactor);
    if (std::isnan(c.wantSpeed)) {
      EXPECT_TRUE(std::isnan(joint.GetSpeed())) << c.name;
      continue;
    }
    EXPECT_DOUBLE_EQ(joint.GetSpeed(), c.wantSpeed) << c.name;
    EXPECT_EQ(std::signbit(joint.GetSpeed()), std::signbit(c.wantSpeed)) << c.name;
    EXPECT_DOUBLE_EQ(joint.GetAcceleration(), c.wantAccel) << c.name;
    EXPECT_DOUBLE_EQ(joint.GetAngle(), c.wantAngle) << c.name;
  }
  // A joint asked to stow from rest moves towards its stow angle.
  RotaryJoint stowing = JointAt(kShoulder, RotaryJoint::UNSTOWED, 50.0, 0.0);
  stowing.StartStowing();
  (void)stowing.Step(kDt, 0.0);
  EXPECT_DOUBLE_EQ(stowing.GetSpeed(), -20.0);
  EXPECT_DOUBLE_EQ(stowing.GetAngle(), 49.0);
}

TEST(RotaryJointScenario, LoadsItsOwnKeyInAnyCaseAndKeepsMissingFields) {
  struct Case {
    const char* line;
    int stowState;
    double angle, speed;
  } cases[] = {
      {"ROOT_ROT 2 45 0", 2, 45.0, 0.0},
      {"root_rot 2 45.5 -1.25", 2, 45.5, -1.25},
      {"ROOT_ROT 1", 1, 0.0, 0.0},
      {"ROOT_ROT 2 30", 2, 30.0, 0.0},
      {"ROOT_ROT", 0, 0.0, 0.0},
      // A number that fails to scan ends the line: later fields keep their values.
      {"ROOT_ROT 2 nan 3", 2, 0.0, 0.0},
      {"ROOT_ROT 2 45 1e999", 2, 45.0, 0.0},
      {"ROOT_ROT 99999999999 45 0", 0, 0.0, 0.0},
      {"ROOT_ROT -99999999999 45 0", 0, 0.0, 0.0},
      // A stow state is 0, 1 or 2; any other fails to scan.
      {"ROOT_ROT 7 45 0", 0, 0.0, 0.0},
      {"ROOT_ROT -1 45 0", 0, 0.0, 0.0},
      {"ROOT_ROTX 2 45 0", 0, 0.0, 0.0},
      {"ROOT 2 45 0", 0, 0.0, 0.0},
      {"SHOULDER_ROT 2 45 0", 0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RotaryJoint joint(kRoot.stowAngle, kRoot.range);
    joint.LoadState(c.line, "ROOT_ROT");
    EXPECT_EQ(joint.GetStowState(), c.stowState);
    EXPECT_EQ(joint.GetAngle(), c.angle);
    EXPECT_EQ(joint.GetSpeed(), c.speed);
    EXPECT_DOUBLE_EQ(joint.GetAnimationState(), c.angle / 360.0);
  }
}

// A loaded angle is shown at once, and snapping back shows the stow angle even though
// the joint was never stepped in between.
TEST(RotaryJointScenario, LoadedAngleIsShownAndSnapToStowShowsTheStowAngle) {
  RotaryJoint joint(kRoot.stowAngle, kRoot.range);
  joint.LoadState("ROOT_ROT 2 45 0", "ROOT_ROT");
  EXPECT_EQ(joint.GetAnimationState(), 0.125);
  joint.SnapToStow();
  EXPECT_EQ(joint.GetAnimationState(), 0.0);
}

}  // namespace
