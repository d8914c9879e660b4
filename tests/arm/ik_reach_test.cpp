// Target-point control end to end: a target is set on an arm that is on-line in control
// mode 0, the stand-in steps the world, the rate law turns the joints through the
// animation engine, and the end effector (GR_PNT, as the host holds it) arrives on the
// target in bounded simulated time while the target marker turns green.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "module/VEXA.h"
#include "sim/input/input.h"
#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr int kFramesPerSecond = 60;

// Unit direction in the vessel frame from azimuth (deg, from +z towards +x) and elevation
// (deg above the x-z plane).
VECTOR3 Direction(double azimuthDeg, double elevationDeg) {
  const double a = azimuthDeg * kDeg, e = elevationDeg * kDeg;
  return _V(std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e));
}

// One arm on the core ship at the given scale, on-line in target-point control.
class TargetArm {
 public:
  explicit TargetArm(double scale)
      : world_(ArmScenario({{"Arm", "CORE_NAME Core\nJOYSTICK_STATUS 0\nSCALE_FACTOR " +
                                        std::to_string(scale) + "\n"}})) {
    world_.Step(1);
    Arm().SetOnline();
  }

  VEXA& Arm() { return world_.Arm(); }
  ArmWorld& World() { return world_; }

  // GR_PNT's position as the host holds it, vessel frame.
  VECTOR3 EndEffector() {
    VECTOR3 pos, dir, rot;
    Arm().GetAttachmentParams(Arm().GrapplePoint(), pos, dir, rot);
    return pos;
  }

  // The colour of the arm's beacon, as the stand-in would draw it.
  bool MarkerGreen() {
    const BEACONLIGHTSPEC* marker = world_.World().FindByName("Arm")->Beacons().at(0);
    return marker->active && marker->col->y > marker->col->x;
  }

  // Steps until the marker is green, at most maxSeconds; returns the seconds it took, or
  // a negative value when it never turned green.
  double StepUntilReached(double maxSeconds) {
    const int maxFrames = static_cast<int>(maxSeconds * kFramesPerSecond);
    for (int frame = 1; frame <= maxFrames; ++frame) {
      world_.Step(1);
      if (MarkerGreen()) return static_cast<double>(frame) / kFramesPerSecond;
    }
    return -1.0;
  }

 private:
  ArmWorld world_;
};

struct ReachCase {
  const char* name;
  double scale;
  double azimuthDeg, elevationDeg;
  double distance;   // m at scale 1, from the vessel's origin
  double withinS;    // simulated seconds the arm may take
  bool wristSolved;  // the elbow opens past 0.6 of its range, so the wrist bends too
};

// Measured times from the stowed pose are about 80 % of these bounds: the root turns at
// up to 4 deg/s (the short way round), the shoulder and elbow at 4 and 3.5 deg/s.
const ReachCase kReachable[] = {
    {"ahead, low and near", 1.0, 0.0, -45.0, 3.0, 13.0, false},
    {"ahead, level, nearly stretched", 1.0, 0.0, 0.0, 12.0, 80.0, true},
    {"right, up and mid-way", 1.0, 60.0, 20.0, 7.0, 37.0, false},
    {"behind-left, up and far", 1.0, 200.0, 20.0, 11.0, 90.0, false},
    {"left, below and mid-way", 1.0, 300.0, -45.0, 7.0, 28.0, false},
    {"scale 3: ahead, level and far", 3.0, 0.0, -10.0, 11.0, 61.0, false},
    {"scale 3: right, steep and near", 3.0, 60.0, 60.0, 3.0, 43.0, false},
    {"scale 3: right, nearly stretched", 3.0, 90.0, 10.0, 12.2, 94.0, true},
};

TEST(IkReach, EndEffectorArrivesOnReachableTargetsAndStaysThere) {
  for (const ReachCase& c : kReachable) {
    SCOPED_TRACE(c.name);
    TargetArm arm(c.scale);
    const VECTOR3 target = Direction(c.azimuthDeg, c.elevationDeg) * (c.distance * c.scale);
    ASSERT_TRUE(arm.Arm().Ik().SetTarget(target));
    const double tolerance = arm.Arm().Ik().GetReachTolerance();

    const double took = arm.StepUntilReached(c.withinS);
    EXPECT_GT(took, 0.0) << "still " << length(arm.EndEffector() - target) << " m off after "
                         << c.withinS << " s";
    EXPECT_LT(length(arm.EndEffector() - target), tolerance);
    EXPECT_EQ(arm.Arm().Joint(J_WRIST_H).GetAngle() != 104.0, c.wristSolved);

    // On the target every output is 0 and the joints brake to rest without drifting off.
    arm.World().Step(3 * kFramesPerSecond);
    EXPECT_TRUE(arm.MarkerGreen());
    EXPECT_LT(length(arm.EndEffector() - target), tolerance);
    for (int j = 0; j < J_COUNT; ++j) EXPECT_EQ(arm.Arm().Joint(j).GetSpeed(), 0.0) << j;
    EXPECT_EQ(arm.Arm().GetMainStatus(), MAIN_ONLINE);
  }
}

// A target that the joints' limits keep out of reach is not detected: the joints run to
// their limits and the marker stays red.
TEST(IkReach, TargetBeyondTheShouldersLimitLeavesTheMarkerRed) {
  TargetArm arm(1.0);
  ASSERT_TRUE(arm.Arm().Ik().SetTarget(Direction(0.0, -45.0) * 11.0));
  EXPECT_LT(arm.StepUntilReached(90.0), 0.0);
  EXPECT_EQ(arm.Arm().Joint(J_SHOULDER).GetAngle(), 0.0) << "at its lower limit";
  EXPECT_FALSE(arm.MarkerGreen());
}

TEST(IkReach, SetTargetRefusesPointsTooNearOrTooFarAtEveryScale) {
  struct Case {
    double distance;  // in units of the scale
    bool accepted;
  } cases[] = {{0.2, false},   {0.274, true},  {5.0, true},
               {12.474, true}, {12.48, false}, {13.0, false}};
  for (double scale : {1.0, 3.0}) {
    TargetArm arm(scale);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << c.distance << " x s");
      const VECTOR3 before = *arm.Arm().TargetPoint();
      const VECTOR3 asked = Direction(30.0, 10.0) * (c.distance * scale);
      EXPECT_EQ(arm.Arm().Ik().SetTarget(asked), c.accepted);
      const VECTOR3 now = *arm.Arm().TargetPoint();
      EXPECT_LT(length(now - (c.accepted ? asked : before)), 1e-6 * scale);
    }
  }
}

// With the elbow below 0.6 of its range the wrist is not solved: both wrist joints go
// back to 104 deg by themselves, while the rate law keeps driving the other joints.
TEST(IkReach, FoldedElbowStraightensTheWristWhileTheArmReaches) {
  for (double scale : {1.0, 3.0}) {
    SCOPED_TRACE(scale);
    ArmWorld world(ArmScenario({{"Arm",
                                 "CORE_NAME Core\nJOYSTICK_STATUS 0\nMAIN_STATUS 2\n"
                                 "ELBOW_ROT 2 40.0 0\nWRIST_ROT_H 2 130.0 0\n"
                                 "WRIST_ROT_V 2 80.0 0\nSCALE_FACTOR " +
                                     std::to_string(scale) + "\n"}}));
    VEXA& arm = world.Arm();
    world.Step(1);
    ASSERT_TRUE(arm.Ik().SetTarget(Direction(20.0, 10.0) * (8.0 * scale)));
    world.Step(10 * kFramesPerSecond);
    ASSERT_LT(arm.Joint(J_ELBOW).GetFraction(), 0.6);
    EXPECT_GT(arm.Joint(J_ELBOW).GetAngle(), 40.0) << "the elbow follows the target";
    EXPECT_EQ(arm.Joint(J_WRIST_H).GetAngle(), 104.0);
    EXPECT_EQ(arm.Joint(J_WRIST_V).GetAngle(), 104.0);
    EXPECT_EQ(arm.Ik().GetOutputs()[IkController::OUT_WRIST_H], 0.0);
    EXPECT_EQ(arm.Ik().GetOutputs()[IkController::OUT_WRIST_V], 0.0);
  }
}

// The operator's commands move the target (pitch: elevation, yaw: azimuth, numpad +:
// reach), and the joints follow it there once it stops.
TEST(IkReach, TargetMovedByTheOperatorIsReached) {
  TargetArm arm(1.0);
  sim::World& world = arm.World().World();
  const double now = world.SimTime();
  world.GetInput().SetManualLevel(THGROUP_ATT_PITCHUP, 0.5, 3.0, now);
  world.GetInput().SetManualLevel(THGROUP_ATT_YAWRIGHT, 0.5, 3.0, now);
  world.GetInput().HoldKey(sim::KeyChord{OAPI_KEY_ADD, {}}, 5.0, now);
  arm.World().Step(8 * kFramesPerSecond);  // the commands end and the target brakes
  IkController& ik = arm.Arm().Ik();
  ASSERT_EQ(ik.GetSpeed(IkController::AZIMUTH), 0.0);
  ASSERT_EQ(ik.GetSpeed(IkController::REACH), 0.0);
  EXPECT_GT(ik.GetState(IkController::ELEVATION), 0.0);
  EXPECT_GT(ik.GetState(IkController::AZIMUTH), 0.0);
  EXPECT_GT(ik.GetState(IkController::REACH), 0.1);
  const VECTOR3 target = *arm.Arm().TargetPoint();
  EXPECT_GT(target.x, 0.0) << "yaw right moves the target to +x";
  EXPECT_GT(target.y, 0.0) << "pitch up raises it";

  EXPECT_GT(arm.StepUntilReached(40.0), 0.0);
  EXPECT_LT(length(arm.EndEffector() - target), ik.GetReachTolerance());
}

}  // namespace
