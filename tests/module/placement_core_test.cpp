// The arm on its core ship, driven for real by the stand-in: the core attachment point,
// the rail path it travels, the placement angles and the choice of core ship.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "base/vecmat.h"
#include "module/VEXA.h"
#include "module/placement_math.h"
#include "sim/world/attachment.h"
#include "sim/world/vessel.h"
#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

constexpr double kPi = std::numbers::pi;

// The core ship's child points that carry this identifier.
std::vector<const sim::Attachment*> PointsWithId(sim::World& world, const std::string& id) {
  // The pointers are borrowed from the core ship and are good only while it keeps those points.
  // They come in the ship's own order, which the two-arm test relies on when it indexes the
  // result.
  std::vector<const sim::Attachment*> found;
  for (const auto& point : world.FindByName("Core")->Points(false)) {
    if (point->id == id) found.push_back(point.get());
  }
  return found;
}

// Null means that the vessel hangs on nothing; the tests use that as the sign of a free arm.
sim::Vessel* ParentOf(sim::World& world, const char* name) {
  return world.FindByName(name)->Parent();
}

// A tolerance of 0 demands exact equality, which the tests use for rail ends that must be stored
// without any rounding or drift.
void ExpectVectorNear(const VECTOR3& a, const VECTOR3& b, double tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// The rail runs from (0, 4, -10) to (0, 4, 10) with the platform at fraction 0.25, so the arm's
// point belongs at z = -10 + 0.25 * 20 = -5. The (0, 4, -5) expected in several tests comes from
// here.
constexpr const char* kOnCore = "CORE_NAME Core\nCORE_PARAMS 0 4 -10 0 4 10 0.25\n";

TEST(PlacementCore, AttachmentIsFoundAgainAfterSaveAndReload) {
  ArmWorld world(ArmScenario({{"Arm", kOnCore}}));
  world.Step(2);
  ASSERT_EQ(PointsWithId(world.World(), "Arm").size(), 1u);
  EXPECT_EQ(ParentOf(world.World(), "Arm"), world.World().FindByName("Core"));
  // Parked at a quarter of the rail.
  ExpectVectorNear(PointsWithId(world.World(), "Arm")[0]->pos, _V(0, 4, -5), 1e-9, "placed");

  const std::string saved = world.Save();
  // The second save's text is dropped; it is there to show that saving repeatedly neither adds a
  // point nor leaves the arm detached.
  world.Save();
  world.Step(1);
  EXPECT_EQ(PointsWithId(world.World(), "Arm").size(), 1u) << "saving made a second point";
  EXPECT_EQ(ParentOf(world.World(), "Arm"), world.World().FindByName("Core"));

  // The second world is built from the saved text alone, so the place on the rail has to survive
  // the round trip through the scenario.
  ArmWorld reloaded(saved);
  reloaded.Step(2);
  const auto points = PointsWithId(reloaded.World(), "Arm");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(ParentOf(reloaded.World(), "Arm"), reloaded.World().FindByName("Core"));
  ExpectVectorNear(points[0]->pos, _V(0, 4, -5), 1e-9, "reloaded");
}

TEST(PlacementCore, MovingTheAttachmentFromOutsideShiftsTheRail) {
  ArmWorld world(ArmScenario({{"Arm", kOnCore}}));
  world.Step(2);
  VEXA& arm = world.Arm();
  VESSEL* core = oapiGetVesselInterface(arm.CoreShip());
  VECTOR3 pos, dir, rot;
  core->GetAttachmentParams(arm.CoreAttachment(), pos, dir, rot);
  // The point is moved behind the arm's back by 1 m in x. The arm is expected to take the
  // difference as a shift of the whole rail, so both ends gain 1 in x while the platform keeps its
  // place along it.
  core->SetAttachmentParams(arm.CoreAttachment(), pos + _V(1, 0, 0), dir, rot);
  world.Step(1);

  VECTOR3 begin, end;
  arm.GetRail(begin, end);
  ExpectVectorNear(begin, _V(1, 4, -10), 1e-9, "begin");
  ExpectVectorNear(end, _V(1, 4, 10), 1e-9, "end");
  core->GetAttachmentParams(arm.CoreAttachment(), pos, dir, rot);
  ExpectVectorNear(pos, _V(1, 4, -5), 1e-9, "the attachment stays where it was put");
  // Further frames must not add the same 1 m again: once the rail has followed, point and rail
  // agree and there is no difference left to apply.
  world.Step(3);
  arm.GetRail(begin, end);
  ExpectVectorNear(begin, _V(1, 4, -10), 1e-9, "a shift happens once");
}

// The rail is 0.05 m long, and a rail counts as enabled only above 0.05 m, so this one is just too
// short for the platform to travel.
TEST(PlacementCore, ShortRailMovesOnlyWhenShiftedFromOutside) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\nCORE_PARAMS 0 4 0 0 4 0.05 0.5\n"}}));
  world.Step(2);
  VEXA& arm = world.Arm();
  ASSERT_FALSE(arm.IsRailEnabled());
  VECTOR3 begin0, end0;
  arm.GetRail(begin0, end0);
  VESSEL* core = oapiGetVesselInterface(arm.CoreShip());
  VECTOR3 pos, dir, rot;
  core->GetAttachmentParams(arm.CoreAttachment(), pos, dir, rot);
  // The place is taken from the arm's own rail and platform fraction, so the check holds whatever
  // fraction a disabled rail uses.
  ExpectVectorNear(pos, arm.RailPoint(arm.Platform().GetFraction()), 1e-12, "first placement");

  // The shift of 3 m runs along the rail and is sixty times its length, so it can't be mistaken
  // for platform travel.
  core->SetAttachmentParams(arm.CoreAttachment(), pos + _V(0, 0, 3), dir, rot);
  world.Step(1);
  VECTOR3 begin, end;
  arm.GetRail(begin, end);
  ExpectVectorNear(begin, begin0 + _V(0, 0, 3), 1e-9, "begin follows");
  ExpectVectorNear(end, end0 + _V(0, 0, 3), 1e-9, "end follows");
}

// The point's identifier holds the first eight characters of the arm's name, so both arms here
// share "ArmNumbe" and the identifier alone can't tell their points apart. The rails lie at y = 4
// and y = -4 with fractions 0 and 1, so swapped points would show up at once.
TEST(PlacementCore, ArmsWhoseNamesShareEightCharactersEachGetAPoint) {
  ArmWorld world(ArmScenario({{"ArmNumber1", "CORE_NAME Core\nCORE_PARAMS 0 4 -10 0 4 10 0\n"},
                              {"ArmNumber2", "CORE_NAME Core\nCORE_PARAMS 0 -4 -10 0 -4 10 1\n"}}));
  world.Step(2);
  sim::World& w = world.World();
  sim::Vessel* core = w.FindByName("Core");
  EXPECT_EQ(ParentOf(w, "ArmNumber1"), core);
  EXPECT_EQ(ParentOf(w, "ArmNumber2"), core);
  ASSERT_EQ(PointsWithId(w, "ArmNumbe").size(), 2u);
  EXPECT_NE(world.Arm("ArmNumber1").CoreAttachment(), world.Arm("ArmNumber2").CoreAttachment());

  world.Save();
  world.Step(1);
  EXPECT_EQ(PointsWithId(w, "ArmNumbe").size(), 2u);
  EXPECT_EQ(ParentOf(w, "ArmNumber1"), core);
  EXPECT_EQ(ParentOf(w, "ArmNumber2"), core);
  const auto points = PointsWithId(w, "ArmNumbe");
  // The index stands for the arm: the first arm in the scenario is expected to have made the first
  // point.
  ExpectVectorNear(points[0]->pos, _V(0, 4, -10), 1e-9, "first arm keeps its place");
  ExpectVectorNear(points[1]->pos, _V(0, -4, 10), 1e-9, "second arm keeps its place");
}

// The first arm leaves for a ship that does not exist and its point falls free; saving
// re-attaches the second arm, which then finds that point first. It sits where the first
// arm left it, which is no shift of the second arm's rail from outside.
TEST(PlacementCore, AdoptingAnotherArmsFreePointLeavesTheRailAsItWas) {
  ArmWorld world(ArmScenario({{"ArmNumber1", "CORE_NAME Core\nCORE_PARAMS 0 4 -10 0 4 10 0\n"},
                              {"ArmNumber2", "CORE_NAME Core\nCORE_PARAMS 0 -4 -10 0 -4 10 1\n"}}));
  world.Step(2);
  sim::World& w = world.World();
  VEXA& second = world.Arm("ArmNumber2");
  // The handle is kept so that the test can prove the arm really changed points; without that
  // change the rail checks below would show nothing.
  const ATTACHMENTHANDLE ownPoint = second.CoreAttachment();
  world.Arm("ArmNumber1").SetCore("Missing");
  ASSERT_EQ(ParentOf(w, "ArmNumber1"), nullptr);

  world.Save();
  ASSERT_NE(second.CoreAttachment(), ownPoint) << "the free point comes first";
  world.Step(2);
  VECTOR3 begin, end;
  // The adopted point lies at (0, 4, -10), while this arm belongs at (0, -4, 10). Taken as a shift
  // from outside, the difference of (0, 8, -20) would move the rail's begin to (0, 4, -30).
  second.GetRail(begin, end);
  ExpectVectorNear(begin, _V(0, -4, -10), 1e-9, "rail begin");
  ExpectVectorNear(end, _V(0, -4, 10), 1e-9, "rail end");
  EXPECT_EQ(ParentOf(w, "ArmNumber2"), w.FindByName("Core"));
  VECTOR3 pos, dir, rot;
  w.FindByName("Core")->Interface()->GetAttachmentParams(second.CoreAttachment(), pos, dir, rot);
  // The point is brought to the rail and not the rail to the point: fraction 1 puts it at the far
  // end.
  ExpectVectorNear(pos, _V(0, -4, 10), 1e-9, "placed at the end of its own rail");
}

// The call returns false when it had to change a value, yet it still stores the limited one.
// Fractions are held to 0..1 and coordinates to +-99999.99, and a NaN becomes 0 in either.
TEST(PlacementCore, SetRailLimitsWhatItIsGiven) {
  struct Case {
    VECTOR3 begin, end;
    double fraction;
    // Without an end, the given one is ignored and the begin is stored for both: (7, 7, 7) turns
    // into (1, 2, 3). That is not a correction, so the call returns true.
    bool hasEnd;
    bool ok;
    VECTOR3 storedBegin, storedEnd;
    double storedFraction;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {{0, 2, -5}, {0, 2, 5}, 0.5, true, true, {0, 2, -5}, {0, 2, 5}, 0.5},
      {{0, 2, -5}, {0, 2, 5}, 1.5, true, false, {0, 2, -5}, {0, 2, 5}, 1.0},
      {{0, 2, -5}, {0, 2, 5}, -0.1, true, false, {0, 2, -5}, {0, 2, 5}, 0.0},
      {{-200000, 2, 0}, {0, 2, 5}, 0.5, true, false, {-99999.99, 2, 0}, {0, 2, 5}, 0.5},
      {{0, 2, 0}, {0, 300000, 5}, 0.5, true, false, {0, 2, 0}, {0, 99999.99, 5}, 0.5},
      {{1, 2, 3}, {7, 7, 7}, 0.5, false, true, {1, 2, 3}, {1, 2, 3}, 0.5},
      {{1, 2, 3}, {7, 7, 7}, nan, true, false, {1, 2, 3}, {7, 7, 7}, 0.0},
      {{nan, 2, 3}, {7, 7, 7}, 0.5, true, false, {0, 2, 3}, {7, 7, 7}, 0.5},
  };
  ArmWorld world(ArmScenario({{"Arm", kOnCore}}));
  world.Step(1);
  VEXA& arm = world.Arm();
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.begin.x) + " " + std::to_string(c.end.y) + " " +
                             std::to_string(c.fraction);
    // The call writes the limited values back through its arguments, so it gets copies and the
    // table stays as it is.
    VECTOR3 begin = c.begin, end = c.end;
    EXPECT_EQ(arm.SetRail(begin, end, c.fraction, c.hasEnd), c.ok) << what;
    ExpectVectorNear(begin, c.storedBegin, 0, what + ": limited begin written back");
    VECTOR3 storedBegin, storedEnd;
    arm.GetRail(storedBegin, storedEnd);
    ExpectVectorNear(storedBegin, c.storedBegin, 0, what + ": begin");
    ExpectVectorNear(storedEnd, c.storedEnd, 0, what + ": end");
    EXPECT_EQ(arm.GetParkingFraction(), c.storedFraction) << what;
    // The length is that of the stored ends, so the case without an end has length 0 and must
    // leave the rail disabled.
    EXPECT_EQ(arm.IsRailEnabled(), length(c.storedEnd - c.storedBegin) > 0.05) << what;
  }
}

TEST(PlacementCore, SetRailMovesTheAttachmentAtOnce) {
  ArmWorld world(ArmScenario({{"Arm", kOnCore}}));
  world.Step(1);
  VEXA& arm = world.Arm();
  const double fraction = arm.Platform().GetFraction();
  VECTOR3 begin = _V(2, 6, 0), end = _V(2, 6, 8);
  ASSERT_TRUE(arm.SetRail(begin, end, 0.25, true));
  VECTOR3 pos, dir, rot;
  // No frame runs between SetRail and this reading, so the point must have been moved by the call
  // itself.
  oapiGetVesselInterface(arm.CoreShip())->GetAttachmentParams(arm.CoreAttachment(), pos, dir, rot);
  // The platform's present fraction decides the place, not the parking fraction 0.25 passed in.
  // The new rail begins at z = 0 and is 8 m long, so z is simply 8 times that fraction.
  const double expectedZ = 8.0 * arm.Platform().GetFraction();
  EXPECT_NEAR(pos.x, 2, 1e-9);
  EXPECT_NEAR(pos.y, 6, 1e-9);
  EXPECT_NEAR(pos.z, expectedZ, 1e-9) << "platform fraction before " << fraction;
}

TEST(PlacementCore, PlacementAnglesTurnTheArmOnItsPoint) {
  ArmWorld world(ArmScenario({{"Arm", kOnCore}}));
  world.Step(1);
  VEXA& arm = world.Arm();
  struct Case {
    VECTOR3 angles;
    bool ok;
  };
  // The last case lies beyond pi and is refused as out of range, whereas -pi still counts as in
  // range.
  const Case cases[] = {{{kPi / 2, 0, 0}, true},
                        {{0.3, -0.4, 1.2}, true},
                        {{0, 0, -kPi}, true},
                        {{0, 4.0, 0}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(arm.SetPlacementAngles(c.angles), c.ok);
    world.Step(1);
    // The arm hangs from the core ship as the angles say: arm frame -> core frame = R.
    MATRIX3 armRot, coreRot;
    arm.GetRotationMatrix(armRot);
    oapiGetVesselInterface(arm.CoreShip())->GetRotationMatrix(coreRot);
    // A rotation's transpose is its inverse, so this goes from the arm's frame to the global frame
    // and from there into the core ship's, which takes the ship's own attitude out of the result.
    const MATRIX3 armToCore = vecmat::Multiply(vecmat::Transpose(coreRot), armRot);
    // The matrix is built from the angles as given, even for the case that returns false: 4.0 rad
    // must still turn the arm by 4.0 rad.
    const MATRIX3 expected = placement::PlacementMatrix(c.angles);
    const double* got = &armToCore.m11;
    const double* want = &expected.m11;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << c.angles.y << " entry " << i;

    // Angles out of range are kept, but read back fresh from the attitudes.
    VECTOR3 read;
    arm.GetPlacementAngles(read);
    EXPECT_TRUE(placement::AnglesInRange(read));
    // Matrices are compared instead of angles because different angles can describe the same
    // attitude: 4.0 rad about one axis equals 4.0 - 2 pi, about -2.28 rad.
    const MATRIX3 fromRead = placement::PlacementMatrix(read);
    const double* r = &fromRead.m11;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(r[i], want[i], 1e-6) << "read back, entry " << i;
  }
}

TEST(PlacementCore, AnglesThatAreNoNumbersKeepTheArmWhereItIs) {
  ArmWorld world(ArmScenario({{"Arm", kOnCore}}));
  world.Step(1);
  VEXA& arm = world.Arm();
  // Starting from 0.2 and not from zero makes it visible if the refused call reset the angles
  // instead of keeping them.
  ASSERT_TRUE(arm.SetPlacementAngles(_V(0.2, 0, 0)));
  world.Step(1);
  MATRIX3 before, after;
  arm.GetRotationMatrix(before);
  EXPECT_FALSE(arm.SetPlacementAngles(_V(std::nan(""), 0, 0)));
  world.Step(1);
  arm.GetRotationMatrix(after);
  const double* b = &before.m11;
  const double* a = &after.m11;
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << "entry " << i;
  VECTOR3 read;
  arm.GetPlacementAngles(read);
  EXPECT_NEAR(read.x, 0.2, 1e-9);
}

// The scenario gives the attitude only as ORIENTATION vectors, so the angles have to be worked out
// from how the arm hangs. The y and z angles must come out as exact zeros, without rounding
// residue.
TEST(PlacementCore, UnsetAnglesAreDerivedFromTheAttitudes) {
  ArmWorld world(ArmScenario({{"Arm", std::string(kOnCore) + "ORIENTATION 0.00000 0.00000 -1.00000 "
                                                             "0.00000 -1.00000 0.00000\n"}}));
  world.Step(1);
  VECTOR3 angles;
  world.Arm().GetPlacementAngles(angles);
  EXPECT_NEAR(angles.x, kPi / 2, 1e-9);
  EXPECT_EQ(angles.y, 0.0);
  EXPECT_EQ(angles.z, 0.0);
}

// Needs an arm whose core ship exists. Because the result is relative to that ship, two readings
// can be compared even if the ship has turned in between.
MATRIX3 ArmToCore(VEXA& arm) {
  MATRIX3 armRot, coreRot;
  arm.GetRotationMatrix(armRot);
  oapiGetVesselInterface(arm.CoreShip())->GetRotationMatrix(coreRot);
  return vecmat::Multiply(vecmat::Transpose(coreRot), armRot);
}

// Every axis-aligned ORIENTATION (MAINPNT direction along one of the six axes, rotation
// along one of the four perpendicular to it): reading the placement angles and setting
// them again, as the editor's placement page does, leaves the arm as it hung.
TEST(PlacementCore, ReadingAndSettingTheAnglesKeepsEveryAxisAlignedArmInPlace) {
  const VECTOR3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const VECTOR3& dir : axes) {
    for (const VECTOR3& rot : axes) {
      // Parallel and opposite pairs are no valid orientation. Of the 36 pairs this leaves 6 * 4 =
      // 24, and the comparison with 0.0 is exact because the entries are 0, 1 or -1.
      if (dotp(dir, rot) != 0.0) continue;
      char orientation[96];
      std::snprintf(orientation, sizeof orientation, "ORIENTATION %g %g %g %g %g %g\n", dir.x,
                    dir.y, dir.z, rot.x, rot.y, rot.z);
      SCOPED_TRACE(orientation);
      // Each orientation gets its own world, so the arm's attitude comes from loading and not from
      // angles set for the previous pair.
      ArmWorld world(ArmScenario({{"Arm", std::string(kOnCore) + orientation}}));
      world.Step(1);
      VEXA& arm = world.Arm();
      const MATRIX3 hung = ArmToCore(arm);

      VECTOR3 angles;
      arm.GetPlacementAngles(angles);
      // A true result also shows that the angles read back are in the range that the setter
      // accepts.
      EXPECT_TRUE(arm.SetPlacementAngles(angles));
      world.Step(1);
      const MATRIX3 after = ArmToCore(arm);
      const double* a = &after.m11;
      const double* b = &hung.m11;
      for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << "entry " << i;
    }
  }
}

TEST(PlacementCore, NoCoreShipLeavesAnglesZeroAndNothingPlaced) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Nowhere\n"}}));
  world.Step(2);
  VEXA& arm = world.Arm();
  // The nines show that the call really writes zeros; an untouched vector would fail the check.
  VECTOR3 angles{9, 9, 9};
  arm.GetPlacementAngles(angles);
  EXPECT_TRUE(vecmat::Equal(angles, _V(0, 0, 0)));
  EXPECT_EQ(arm.CoreAttachment(), nullptr);
  EXPECT_EQ(ParentOf(world.World(), "Arm"), nullptr);
  EXPECT_TRUE(PointsWithId(world.World(), "Arm").empty());
}

TEST(PlacementCore, SetCoreMovesTheArmToAnotherShip) {
  ArmWorld world(ArmScenario({{"Arm", kOnCore}}));
  world.Step(1);
  world.CreateVessel("Dock2", "Station");
  VEXA& arm = world.Arm();
  // A nonzero angle is set first so that its reset to zero on the new ship can be seen.
  arm.SetPlacementAngles(_V(0.5, 0, 0));

  arm.SetCore("Dock2");
  world.Step(1);
  sim::World& w = world.World();
  EXPECT_STREQ(arm.CoreName(), "Dock2");
  EXPECT_EQ(ParentOf(w, "Arm"), w.FindByName("Dock2"));
  ASSERT_EQ(PointsWithId(w, "Arm").size(), 1u) << "the old point stays on the old ship";
  // The old point stays but is free, with no peer, which is what allows it to be taken up again on
  // the return.
  EXPECT_EQ(PointsWithId(w, "Arm")[0]->peer, nullptr);
  VECTOR3 angles;
  arm.GetPlacementAngles(angles);
  EXPECT_TRUE(vecmat::Equal(angles, _V(0, 0, 0)));

  // Back again: the old point is found, not a second one made.
  arm.SetCore("Core");
  world.Step(1);
  EXPECT_EQ(ParentOf(w, "Arm"), w.FindByName("Core"));
  EXPECT_EQ(PointsWithId(w, "Arm").size(), 1u);

  // A name that names nothing leaves the arm free with that name.
  arm.SetCore("Nobody");
  world.Step(1);
  EXPECT_EQ(ParentOf(w, "Arm"), nullptr);
  EXPECT_STREQ(arm.CoreName(), "Nobody");
}

// The core ship deleted, then an editor command or a save before the next frame: none may
// use what the arm kept of the ship (the sanitizer build reports any such use); when the
// ship is created again, the next frame puts the arm back at its place on its rail.
TEST(PlacementCore, CommandsBetweenADeletionAndTheNextFrameUseNothingOfTheGoneShip) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because none of the lambdas captures anything; the world
    // is passed in.
    void (*command)(ArmWorld&);
  } cases[] = {
      {"save", [](ArmWorld& w) { w.Save(); }},
      {"park at once", [](ArmWorld& w) { w.Arm().ParkPlatformNow(); }},
      {"placement angles",
       [](ArmWorld& w) {
         VECTOR3 angles{9, 9, 9};
         w.Arm().GetPlacementAngles(angles);
         EXPECT_TRUE(vecmat::Equal(angles, _V(0, 0, 0)));
       }},
      {"rail",
       [](ArmWorld& w) {
         // This is the same rail and fraction as in the scenario, so the place expected after the
         // ship's return is the same for every command.
         VECTOR3 begin{0, 4, -10}, end{0, 4, 10};
         w.Arm().SetRail(begin, end, 0.25, true);
       }},
      {"core ship chosen again", [](ArmWorld& w) { w.Arm().SetCore("Core"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArmWorld world(ArmScenario({{"Arm", kOnCore}}));
    world.Step(2);
    world.DeleteVessel("Core");
    c.command(world);
    // Checked before the ship is created again: the command itself must not have hung the arm on
    // anything.
    EXPECT_EQ(ParentOf(world.World(), "Arm"), nullptr);
    // The new ship shares only the name with the deleted one, so the arm has to find it by name
    // and make its point there afresh.
    world.CreateVessel("Core", "Station");
    world.Step(1);
    EXPECT_EQ(ParentOf(world.World(), "Arm"), world.World().FindByName("Core"));
    ASSERT_EQ(PointsWithId(world.World(), "Arm").size(), 1u);
    ExpectVectorNear(PointsWithId(world.World(), "Arm")[0]->pos, _V(0, 4, -5), 1e-9, "its place");
    VECTOR3 begin, end;
    world.Arm().GetRail(begin, end);
    // The ends must match exactly: the difference between the new point and the rail must not be
    // taken as a shift from outside.
    ExpectVectorNear(begin, _V(0, 4, -10), 0, "rail begin");
    ExpectVectorNear(end, _V(0, 4, 10), 0, "rail end");
  }
}

TEST(PlacementCore, SetCoreCutsALongNameAndKeepsItTerminated) {
  ArmWorld world(ArmScenario({{"Arm", kOnCore}}));
  world.Step(1);
  const std::string longName(400, 'x');
  world.Arm().SetCore(longName.c_str());
  // The string is built up to the terminating zero, so a missing terminator would show as a wrong
  // length. Of the 400 characters 255 remain, and a null name counts as an empty one.
  EXPECT_EQ(std::string(world.Arm().CoreName()), longName.substr(0, 255));
  world.Arm().SetCore(nullptr);
  EXPECT_STREQ(world.Arm().CoreName(), "");
}

}  // namespace
