// Target-point control on a real arm: the pose comes from the stand-in's animation engine
// (the tracked points), the controller's outputs are read straight after its Step.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "base/vecmat.h"
#include "module/VEXA.h"
#include "tests/support/arm_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
constexpr double kDt = 1.0 / 60.0;  // s

// Rotates v by angle (rad) about the unit axis a: v cos + (a x v) sin + a (a.v)(1 - cos).
VECTOR3 Rotate(const VECTOR3& v, const VECTOR3& a, double angle) {
  return v * std::cos(angle) + crossp(a, v) * std::sin(angle) +
         a * (dotp(a, v) * (1.0 - std::cos(angle)));
}

class IkControllerTest : public ArmFixture {
 protected:
  IkController& Ik() { return arm().Ik(); }
  // One step of the controller on the arm as it is now; its outputs.
  const double* Solve(double dt) {
    events_ = Ik().Step(dt, arm().MakeIkView());
    return Ik().GetOutputs();
  }
  bool Reached() { return Ik().CheckReached(arm().EndEffector()); }
  bool Settled() { return Ik().IsSettled(arm().EndEffector()); }

  ArmEvents events_;  // of the last Solve

  // Puts joints at angles (deg) at once and lets one frame bring the end effector's
  // attachment point and its recorded position up to date.
  void Pose(double shoulder, double elbow, double wristH = 104.0, double wristV = 104.0,
            double root = 0.0) {
    struct Entry {
      int joint;
      const char* key;
      double angle;
    } entries[] = {{J_ROOT, "ROOT_ROT", root},
                   {J_SHOULDER, "SHOULDER_ROT", shoulder},
                   {J_ELBOW, "ELBOW_ROT", elbow},
                   {J_WRIST_H, "WRIST_ROT_H", wristH},
                   {J_WRIST_V, "WRIST_ROT_V", wristV}};
    for (const Entry& e : entries) {
      const std::string line = std::string(e.key) + " 2 " + std::to_string(e.angle) + " 0";
      arm().Joint(e.joint).LoadState(line.c_str(), e.key);
    }
    arm().UpdateGrapplePoint();
    StepWorld(kDt);
  }

  // Sets the target where the end effector would be, seen from `pivot`, turned by `angle`
  // (rad) within the arm's plane (about x) or across it, whichever sense is within reach,
  // and at 0.8 of the end effector's distance from the pivot: the miss angle is the same,
  // the target stays within reach and lies outside the reach tolerance even for the short
  // levers of the wrist (0.9 m: 0.18 m off).
  void TargetTurnedAbout(const VECTOR3& pivot, bool acrossPlane, double angle) {
    const VECTOR3 lever = arm().EndEffector() - pivot;
    const VECTOR3 x = _V(1.0, 0.0, 0.0);
    const VECTOR3 axis = acrossPlane ? unit(crossp(lever, x))
                                     : unit(x - lever * (dotp(x, lever) / dotp(lever, lever)));
    ASSERT_TRUE(Ik().SetTarget(pivot + Rotate(lever, axis, angle) * 0.8) ||
                Ik().SetTarget(pivot + Rotate(lever, axis, -angle) * 0.8));
  }
};

// Root: the angle between the horizontal parts of the heading and the target. The law
// jumps from 0.5 to 0.8 at 10 deg, so the table keeps clear of rounding there.
TEST_F(IkControllerTest, RootRateGrowsWithTheHeadingErrorAndSaturates) {
  struct Case {
    double alphaDeg, expected;
  } cases[] = {{0.2, 0.0},  {5.0, 0.275}, {-5.0, -0.275}, {9.9, 0.05 + 0.45 * 0.99},
               {10.1, 0.8}, {40.0, 0.8},  {-120.0, -0.8}, {179.0, 0.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alphaDeg);
    ASSERT_TRUE(
        Ik().SetTarget(5.0 * _V(std::sin(c.alphaDeg * kDeg), 0.0, std::cos(c.alphaDeg * kDeg))));
    const double* out = Solve(0.0);
    EXPECT_NEAR(out[IkController::OUT_ROOT], c.expected, 1e-5);
  }
}

// Bending joints: n = sine of the miss angle seen from the pivot; lin(n) below 0.08, then
// the saturation value. The wrist is solved only with the elbow opened to 0.6 of its range.
TEST_F(IkControllerTest, BendingRatesFollowTheMissAngleFromEachPivot) {
  struct Case {
    const char* name;
    int reference;
    int output;
    bool acrossPlane;  // the target turned across the arm's plane, else within it
    double missDeg, expected;
  } cases[] = {
      {"shoulder dead band", REF_SHOULDER, IkController::OUT_SHOULDER, false, 0.02, 0.0},
      {"shoulder 2 deg", REF_SHOULDER, IkController::OUT_SHOULDER, false, 2.0,
       0.05 + 0.5 * std::sin(2.0 * kDeg) / 0.08},
      {"shoulder saturated", REF_SHOULDER, IkController::OUT_SHOULDER, false, 10.0, 0.8},
      {"elbow 2 deg", REF_ELBOW, IkController::OUT_ELBOW, false, 2.0,
       0.05 + 0.4 * std::sin(2.0 * kDeg) / 0.08},
      {"elbow saturated", REF_ELBOW, IkController::OUT_ELBOW, false, 10.0, 0.7},
      {"horizontal wrist 2 deg", REF_WRIST_H, IkController::OUT_WRIST_H, false, 2.0,
       0.2 + 0.6 * std::sin(2.0 * kDeg) / 0.08},
      {"vertical wrist 2 deg", REF_WRIST_V, IkController::OUT_WRIST_V, true, 2.0,
       0.2 + 0.6 * std::sin(2.0 * kDeg) / 0.08},
      {"vertical wrist saturated", REF_WRIST_V, IkController::OUT_WRIST_V, true, 10.0, 0.8},
  };
  Pose(60.0, 125.0);  // elbow at 0.64 of its range: the wrist is solved
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TargetTurnedAbout(arm().Reference(c.reference), c.acrossPlane, c.missDeg * kDeg);
    const double* out = Solve(0.0);
    EXPECT_NEAR(std::fabs(out[c.output]), c.expected, 1e-4);
  }
}

// The vertical wrist turns about K - V, the axis from its pivot to its up point. Poses by
// their bend in the arm's plane: shoulder - 14 + elbow + horizontal wrist - 104 degrees
// tilts K - V from straight up; at 180 it points straight down.
struct WristPose {
  const char* name;
  double shoulder, elbow, wristH, root;
};

// Wherever K - V is vertical the output has the sign of X(unit(T - V), unit(P - V)) . (K - V),
// X the cross product with its middle component negated, for targets in every direction.
TEST_F(IkControllerTest, VerticalWristKeepsTheCrossProductRuleWhileItsAxisIsVertical) {
  const WristPose poses[] = {
      {"axis down", 64.0, 130.0, 104.0, 0.0},
      {"axis up, over the top", 150.0, 150.0, 178.0, 0.0},
      {"axis down, root turned", 54.0, 120.0, 124.0, 120.0},
  };
  // Each with a part across the axis: a target straight along it is no turn of the wrist.
  const VECTOR3 offsets[] = {{0.4, 0, 0},       {-0.4, 0, 0},       {0, 0, 0.4},
                             {0, 0, -0.4},      {0.3, 0.3, 0.2},    {-0.3, 0.2, -0.3},
                             {0.2, -0.3, -0.3}, {-0.2, -0.2, 0.35}, {0.25, -0.3, 0.1}};
  auto x = [](const VECTOR3& a, const VECTOR3& b) {
    return _V(a.y * b.z - a.z * b.y, a.x * b.z - a.z * b.x, a.x * b.y - a.y * b.x);
  };
  for (const WristPose& p : poses) {
    SCOPED_TRACE(p.name);
    Pose(p.shoulder, p.elbow, p.wristH, 104.0, p.root);
    const VECTOR3 pivot = arm().Reference(REF_WRIST_V);
    const VECTOR3 axis = unit(arm().Reference(REF_WRIST_V_UP) - pivot);
    ASSERT_NEAR(std::fabs(axis.y), 1.0, 1e-9) << "K - V vertical";
    int positive = 0, negative = 0;
    for (const VECTOR3& offset : offsets) {
      SCOPED_TRACE(testing::Message() << offset.x << " " << offset.y << " " << offset.z);
      const VECTOR3 effector = arm().EndEffector();
      ASSERT_TRUE(Ik().SetTarget(effector + offset));
      const double out = Solve(0.0)[IkController::OUT_WRIST_V];
      const VECTOR3 c = x(unit(effector + offset - pivot), unit(effector - pivot));
      if (out == 0.0) continue;  // the target in line with the wrist's lever
      EXPECT_EQ(out > 0.0, dotp(c, axis) > 0.0);
      (out > 0.0 ? positive : negative)++;
    }
    EXPECT_GT(positive, 0) << "targets on both sides of the wrist";
    EXPECT_GT(negative, 0) << "targets on both sides of the wrist";
  }
}

// A target turned about K - V from the end effector, seen from the wrist's pivot, asks for
// a turn in that sense, however far the axis tilts from vertical.
TEST_F(IkControllerTest, VerticalWristTurnsTowardsTheTargetAboutItsTiltedAxis) {
  const WristPose poses[] = {
      {"axis down", 64.0, 130.0, 104.0, 0.0},
      {"tilted 45 deg from down", 19.0, 130.0, 104.0, 0.0},
      {"axis level", 14.0, 130.0, 64.0, 0.0},
      {"tilted 45 deg from up", 14.0, 130.0, 19.0, 0.0},
      {"tilted 60 deg, root turned", 30.0, 160.0, 128.0, 250.0},
  };
  for (const WristPose& p : poses) {
    Pose(p.shoulder, p.elbow, p.wristH, 104.0, p.root);
    const VECTOR3 pivot = arm().Reference(REF_WRIST_V);
    const VECTOR3 axis = unit(arm().Reference(REF_WRIST_V_UP) - pivot);
    const VECTOR3 lever = arm().EndEffector() - pivot;
    for (double turnDeg : {5.0, -5.0}) {
      SCOPED_TRACE(testing::Message() << p.name << ", turned " << turnDeg << " deg");
      ASSERT_TRUE(Ik().SetTarget(pivot + Rotate(lever, axis, turnDeg * kDeg) * 0.8));
      const double out = Solve(0.0)[IkController::OUT_WRIST_V];
      EXPECT_NEAR(out, turnDeg > 0.0 ? 0.8 : -0.8, 1e-12);
    }
  }
}

// Elbow below 0.6 of its range: no wrist outputs, and the wrist straightens to 104 deg
// by itself, also while the target is being moved.
TEST_F(IkControllerTest, FoldedElbowReturnsTheWristToStraight) {
  Pose(60.0, 0.5 * 195.0, 130.0, 80.0);
  ASSERT_TRUE(Ik().SetTarget(arm().EndEffector() + _V(1.0, 1.0, 1.0)));
  arm().DriveTargetAxis(IkController::AZIMUTH, +1);
  StepWorld(kDt);
  const double* out = Ik().GetOutputs();
  EXPECT_EQ(out[IkController::OUT_WRIST_H], 0.0);
  EXPECT_EQ(out[IkController::OUT_WRIST_V], 0.0);
  EXPECT_EQ(arm().Joint(J_WRIST_H).GetStowState(), RotaryJoint::STOWING);
  EXPECT_EQ(arm().Joint(J_WRIST_V).GetStowState(), RotaryJoint::STOWING);
  for (int i = 0; i < 200; ++i) StepWorld(kDt);  // the elbow stays below 0.6 meanwhile
  EXPECT_EQ(arm().Joint(J_WRIST_H).GetAngle(), 104.0);
  EXPECT_EQ(arm().Joint(J_WRIST_V).GetAngle(), 104.0);
  EXPECT_NE(Ik().GetState(IkController::AZIMUTH), 0.0) << "the target kept moving";
}

TEST_F(IkControllerTest, SetTargetRefusesPointsOutOfReach) {
  struct Case {
    const char* name;
    VECTOR3 pos;
    bool accepted;
    double reach;
  } cases[] = {
      {"too near", {0.0, 0.0, 0.2}, false, 0.0},
      {"on the base circle", {0.0, 0.0, 0.274}, true, 0.0},
      {"just inside the slack", {0.0, 0.0, 0.274 - 1e-5}, true, 1e-5 / 12.2},
      {"full span", {0.0, 12.474, 0.0}, true, 1.0},
      {"beyond the span", {12.5, 0.0, 0.0}, false, 0.0},
      {"not a number", {std::nan(""), 0.0, 1.0}, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Ik().SetTarget(_V(3.0, 2.0, 4.0)));
    const double before[3] = {Ik().GetState(0), Ik().GetState(1), Ik().GetState(2)};
    EXPECT_EQ(Ik().SetTarget(c.pos), c.accepted);
    if (c.accepted) {
      // A reach just below 0 is taken as its absolute value: the point lands that much
      // beyond the base circle, in the direction asked for.
      EXPECT_NEAR(Ik().GetState(IkController::REACH), c.reach, 1e-9);
      const VECTOR3 landing = unit(c.pos) * (0.274 + 12.2 * c.reach);
      EXPECT_NEAR(length(*arm().TargetPoint() - landing), 0.0, 1e-6);
    } else {
      for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(Ik().GetState(axis), before[axis]);
    }
  }
}

// The target point goes where it is set, in every octant and straight above the base.
TEST_F(IkControllerTest, TargetPointLandsWhereItIsSet) {
  const VECTOR3 points[] = {{3, 2, 4},  {-3, 2, 4}, {3, -2, -4}, {-3, -2, -4},
                            {0, 0, -6}, {6, 0, 0},  {0, 5, 0},   {0, -5, 0}};
  for (const VECTOR3& p : points) {
    SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
    ASSERT_TRUE(Ik().SetTarget(p));
    EXPECT_NEAR(length(*arm().TargetPoint() - p), 0.0, 1e-5);
  }
}

// Azimuth and elevation are fractions of a turn in [0, 1): straight ahead is 0, not a
// whole turn, and a point a hair below the horizon is not -0 (saved as "-0.00000").
TEST_F(IkControllerTest, TargetAnglesStayWithinOneTurn) {
  struct Case {
    VECTOR3 pos;
    double azimuth, elevation;
  } cases[] = {
      {{0, 0, 5}, 0.0, 0.0},       {{0, 0, 0.274}, 0.0, 0.0}, {{5, 0, 0}, 0.25, 0.0},
      {{0, 0, -5}, 0.5, 0.0},      {{-5, 0, 0}, 0.75, 0.0},   {{0, 5, 5}, 0.0, 0.125},
      {{0, -1e-300, 5}, 0.0, 0.0}, {{0, -5, 5}, 0.0, 0.875},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pos.x << " " << c.pos.y << " " << c.pos.z);
    ASSERT_TRUE(Ik().SetTarget(c.pos));
    const double azimuth = Ik().GetState(IkController::AZIMUTH);
    const double elevation = Ik().GetState(IkController::ELEVATION);
    EXPECT_NEAR(azimuth, c.azimuth, 1e-12);
    EXPECT_NEAR(elevation, c.elevation, 1e-12);
    for (double state : {azimuth, elevation}) {
      EXPECT_FALSE(std::signbit(state));
      EXPECT_LT(state, 1.0);
    }
  }
}

// An end effector out of the target's reach, as a pose taken by hand may leave it: the
// target starts as near it as it can be, in its direction, and the arm holds still until
// the operator moves the target; a new target from elsewhere ends the wait too.
TEST_F(IkControllerTest, EndEffectorOutOfReachHoldsTheArmUntilTheTargetIsMoved) {
  struct OutOfReach {
    const char* name;
    double shoulder, elbow;
    double reach;  // the target's reach state it starts at
    bool green;    // the end effector within the reach tolerance of that target
  } poses[] = {{"stretched beyond full reach", 62.0, 180.0, 1.0, false},
               {"folded nearer than the base circle", 0.0, 0.0, 0.0, true}};
  struct Move {
    const char* name;
    void (*apply)(IkController&);
    bool endsTheWait;
  } moves[] = {
      {"azimuth button", [](IkController& ik) { ik.SetAxisButton(IkController::AZIMUTH, -1); },
       true},
      {"reach button", [](IkController& ik) { ik.SetAxisButton(IkController::REACH, +1); }, true},
      {"azimuth command", [](IkController& ik) { ik.SetAzimuthCommand(0.3); }, true},
      {"elevation command", [](IkController& ik) { ik.SetElevationCommand(-0.2); }, true},
      {"reach command", [](IkController& ik) { ik.SetReachCommand(-1.0); }, true},
      {"a target set", [](IkController& ik) { ik.SetTarget(_V(2.0, 3.0, 4.0)); }, true},
      {"zero commands",
       [](IkController& ik) {
         ik.SetAzimuthCommand(0.0);
         ik.SetElevationCommand(0.0);
         ik.SetReachCommand(0.0);
       },
       false},
      {"a button released", [](IkController& ik) { ik.ReleaseAxisButton(IkController::REACH); },
       false},
  };
  for (const OutOfReach& p : poses) {
    Pose(p.shoulder, p.elbow);
    const VECTOR3 effector = arm().EndEffector();
    for (const Move& m : moves) {
      SCOPED_TRACE(testing::Message() << p.name << ", then " << m.name);
      ASSERT_TRUE(Ik().SetTarget(_V(3.0, 2.0, 4.0)));
      ASSERT_FALSE(Ik().SetTarget(effector)) << "out of reach";
      Ik().StartOnEndEffector(effector);
      EXPECT_TRUE(Ik().IsHolding());
      EXPECT_EQ(Ik().GetState(IkController::REACH), p.reach);
      const VECTOR3 target = *arm().TargetPoint();
      // The target's animations turn by angles held as floats.
      EXPECT_NEAR(length(unit(target) - unit(effector)), 0.0, 1e-6) << "in its direction";
      EXPECT_NEAR(length(target), 0.274 + 12.2 * p.reach, 1e-6);

      const double* out = Solve(kDt);
      for (int i = 0; i < IkController::OUT_COUNT; ++i) EXPECT_EQ(out[i], 0.0) << i;
      EXPECT_EQ(Ik().GetMarker().col->x, p.green ? 0.1 : 1.0) << "the marker tells the truth";

      m.apply(Ik());
      EXPECT_EQ(Ik().IsHolding(), !m.endsTheWait);
      Ik().ReleaseAxisButton(IkController::AZIMUTH);
      Ik().ReleaseAxisButton(IkController::REACH);
    }
  }
}

// Axis motion: k, m, b per axis; azimuth and elevation wrap, reach is clamped.
TEST_F(IkControllerTest, AxesAccelerateWrapAndClamp) {
  arm().DriveTargetAxis(IkController::AZIMUTH, +1);
  for (int i = 0; i < 200; ++i) Solve(kDt);  // 0.02 /s^2 for 3 s: at 0.06 /s
  EXPECT_DOUBLE_EQ(Ik().GetSpeed(IkController::AZIMUTH), 0.06);
  Ik().LoadState("IK_PARAMS 1 0.99 0 0", "IK_PARAMS");
  Solve(0.5);
  EXPECT_NEAR(Ik().GetState(IkController::AZIMUTH), 0.02, 1e-12);
  Ik().ReleaseAxisButton(IkController::AZIMUTH);
  int steps = 0;
  while (Ik().GetSpeed(IkController::AZIMUTH) != 0.0 && steps < 1000) {
    Solve(kDt);
    ++steps;
  }
  EXPECT_NEAR(steps, 60, 1) << "0.06 /s at 0.06 /s^2 stops within 1 s";

  Ik().LoadState("IK_PARAMS 1 0 0 0.999", "IK_PARAMS");
  Ik().SetReachCommand(1.0);
  for (int i = 0; i < 300; ++i) Solve(kDt);
  EXPECT_EQ(Ik().GetState(IkController::REACH), 1.0);
  EXPECT_DOUBLE_EQ(Ik().GetSpeed(IkController::REACH), 0.05);
  Ik().SetReachCommand(0.0);
  while (Ik().GetSpeed(IkController::REACH) != 0.0 && steps < 2000) {
    Solve(kDt);
    ++steps;
    ASSERT_EQ(Ik().GetState(IkController::REACH), 1.0) << "the stored speed decays first";
  }
  Ik().SetReachCommand(-1.0);
  Solve(kDt);
  EXPECT_LT(Ik().GetState(IkController::REACH), 1.0);
}

// IK_PARAMS "<show> <azimuth> <elevation> <reach>": the first number that fails to scan
// (missing, not finite, or an integer too large for an int) ends the line, and it and
// every later field keep what the line before set (1 0.1 0.2 0.3).
TEST_F(IkControllerTest, LoadsItsLineUpToTheFirstNumberThatFailsToScan) {
  struct Case {
    const char* line;
    int show;
    double azimuth, elevation, reach;
  } cases[] = {
      {"IK_PARAMS 0 0.25 0.5 0.75", 0, 0.25, 0.5, 0.75},
      {"ik_params 0 0.25", 0, 0.25, 0.2, 0.3},
      {"IK_PARAMS 0 0.25 nan 0.75", 0, 0.25, 0.2, 0.3},
      {"IK_PARAMS 0 inf 0.5 0.75", 0, 0.1, 0.2, 0.3},
      {"IK_PARAMS 99999999999 0.25 0.5 0.75", 1, 0.1, 0.2, 0.3},
      {"IK_PARAM 0 0.25 0.5 0.75", 1, 0.1, 0.2, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Ik().LoadState("IK_PARAMS 1 0.1 0.2 0.3", "IK_PARAMS");
    Ik().LoadState(c.line, "IK_PARAMS");
    EXPECT_EQ(Ik().GetShowTarget(), c.show);
    EXPECT_EQ(Ik().GetState(IkController::AZIMUTH), c.azimuth);
    EXPECT_EQ(Ik().GetState(IkController::ELEVATION), c.elevation);
    EXPECT_EQ(Ik().GetState(IkController::REACH), c.reach);
  }
}

TEST_F(IkControllerTest, ReachedWithinTheToleranceAndSettledOnlyAtRest) {
  struct Case {
    double offset;  // m
    bool reached;
  } cases[] = {{0.09, true}, {0.11, false}};
  Pose(60.0, 125.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    ASSERT_TRUE(Ik().SetTarget(arm().EndEffector() + _V(0.0, c.offset, 0.0)));
    const double* out = Solve(kDt);
    EXPECT_EQ(Reached(), c.reached);
    const VECTOR3 colour = *Ik().GetMarker().col;
    EXPECT_EQ(colour.x, c.reached ? 0.1 : 1.0) << "green when reached, else red";
    double sum = 0.0;
    for (int i = 0; i < IkController::OUT_COUNT; ++i) sum += std::fabs(out[i]);
    EXPECT_EQ(sum == 0.0, c.reached);
    EXPECT_EQ(Settled(), c.reached);
  }
  Ik().SetReachCommand(1.0);
  Solve(kDt);
  EXPECT_FALSE(Settled()) << "a moving target is not settled on";
}

// Target commands wake a stowed arm; a zero command does not.
TEST_F(IkControllerTest, TargetCommandsPutTheArmOnline) {
  ASSERT_EQ(arm().GetMainStatus(), MAIN_STOWED);
  EXPECT_FALSE(Ik().SetAzimuthCommand(0.0).wentOnline);
  EXPECT_TRUE(Ik().SetElevationCommand(-0.3).wentOnline);
  EXPECT_TRUE(Ik().SetAxisButton(IkController::REACH, +1).wentOnline);
  // Through the vessel, what the controller says takes effect.
  arm().DriveTargetAxis(IkController::AZIMUTH, 0);
  EXPECT_EQ(arm().GetMainStatus(), MAIN_STOWED);
  arm().DriveTargetAxis(IkController::AZIMUTH, -1);
  EXPECT_EQ(arm().GetMainStatus(), MAIN_ONLINE);
}

TEST_F(IkControllerTest, MarkerAndScaleConstants) {
  Ik().SetScale(1000.0);
  EXPECT_DOUBLE_EQ(Ik().GetReachTolerance(), 58.0);
  EXPECT_DOUBLE_EQ(Ik().GetMarker().size, 150.0);
  Ik().SetScale(1.0);
  EXPECT_DOUBLE_EQ(Ik().GetReachTolerance(), 0.1);
  const BEACONLIGHTSPEC& marker = Ik().GetMarker();
  EXPECT_EQ(marker.pos, arm().TargetPoint());
  EXPECT_EQ(marker.period, 1.0);
  EXPECT_EQ(marker.duration, 0.7);
  EXPECT_TRUE(marker.active);
  Ik().SetShowTarget(0);
  EXPECT_FALSE(Ik().GetMarker().active);
}

// Closed loop: the rate law turns the joints until the end effector is on the target.
TEST_F(IkControllerTest, EndEffectorConvergesOnAReachableTarget) {
  Pose(60.0, 125.0);
  const VECTOR3 goal = arm().EndEffector() + _V(1.0, -0.5, 0.8);
  ASSERT_TRUE(Ik().SetTarget(goal));
  arm().SetOnline();
  for (int i = 0; i < 60 * 120 && !Reached(); ++i) StepWorld(kDt);
  EXPECT_TRUE(Reached()) << "still " << length(Ik().GetOffset()) << " m off";
}

}  // namespace
