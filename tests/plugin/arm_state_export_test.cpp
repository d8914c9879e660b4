// The module's read-only export: what it writes of an arm, that reading changes nothing
// (not even where a save would have attached the arm), and how the stand-in finds it in a
// built-in module and in the shared object.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "app/trace/world_view.h"
#include "host/arm_record.h"
#include "plugin/exports.h"
#include "sim/engine/module_registry.h"
#include "sim/world/vessel.h"
#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

VexaArmRecord Read(const VEXA& arm) {
  VexaArmRecord r{};
  EXPECT_TRUE(vexaReadArmState(&arm, &r, sizeof r));
  return r;
}

TEST(ArmStateExport, WritesWhatTheArmHolds) {
  ArmWorld world(ArmScenario(
      {{"Arm", "CORE_NAME Core\nJOYSTICK_STATUS 1\nCORE_PARAMS 0 1 -10 0 1 10 0.25\n"}}));
  VEXA& arm = world.Arm();
  arm.DriveJoint(J_SHOULDER, +1);
  arm.DrivePlatform(+1);
  world.Step(60);

  const VexaArmRecord r = Read(arm);
  EXPECT_EQ(r.size, sizeof(VexaArmRecord));
  EXPECT_EQ(r.mainStatus, MAIN_ONLINE);
  EXPECT_EQ(r.controlMode, CTRL_SHOULDER);
  EXPECT_STREQ(r.coreName, "Core");
  EXPECT_EQ(r.coreFound, 1);
  EXPECT_EQ(r.coreAttached, 1);
  EXPECT_DOUBLE_EQ(r.scaleFactor, 1.0);
  for (int j = 0; j < J_COUNT; ++j) {
    EXPECT_EQ(r.joints[j].stow, arm.Joint(j).GetStowState()) << j;
    EXPECT_EQ(r.joints[j].angle, arm.Joint(j).GetAngle()) << j;
    EXPECT_EQ(r.joints[j].speed, arm.Joint(j).GetSpeed()) << j;
  }
  EXPECT_GT(r.joints[J_SHOULDER].angle, 14.0);
  EXPECT_EQ(r.platform.position, arm.Platform().GetPosition());
  EXPECT_GT(r.platform.position, 5.0);  // a quarter of the way, then forward
  EXPECT_DOUBLE_EQ(r.platform.length, 20.0);
  EXPECT_EQ(r.armPoint[2], arm.GetArmPoint()[0].z);
  EXPECT_EQ(r.target.pos[2], arm.GetTargetPoint().z);
  EXPECT_EQ(r.target.markerActive, 0) << "no marker outside target-point control";
  EXPECT_EQ(r.payload.hasPayload, 0);
  EXPECT_STREQ(r.payload.closestName, "");
}

// Each joint's travel as the joint keeps it, and the end that stopped a joint in the last
// step; a record from a module that ends before the travel tells none.
// A core name as long as the record holds, and one longer: cut to the record's room and
// terminated, nothing after the end.
TEST(ArmStateExport, CutsTheCoreNameToTheRecordsRoom) {
  const std::string fits(VEXA_NAME_SIZE - 1, 'c');
  const std::string longer = std::string(VEXA_NAME_SIZE + 40, 'd');
  for (const std::string& name : {fits, longer}) {
    ArmWorld world(ArmScenario({{"Arm", "CORE_NAME " + name + "\n"}}));
    const VexaArmRecord r = Read(world.Arm());
    EXPECT_EQ(std::string(r.coreName), name.substr(0, VEXA_NAME_SIZE - 1));
    EXPECT_EQ(r.coreName[VEXA_NAME_SIZE - 1], '\0');
  }
  ArmWorld none(ArmScenario({{"Arm", ""}}));
  const VexaArmRecord r = Read(none.Arm());
  EXPECT_EQ(r.coreName[0], '\0');
  EXPECT_EQ(r.coreName[1], '\0');
}

TEST(ArmStateExport, TellsEachJointsTravelAndTheEndThatStoppedIt) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\nJOYSTICK_STATUS 1\n"}}));
  VEXA& arm = world.Arm();
  world.Step(1);
  struct Travel {
    int continuous;
    double upper;
  };
  // root, shoulder, elbow, horizontal wrist, vertical wrist, wrist roll
  const Travel expected[J_COUNT] = {{1, 360.0}, {0, 208.0}, {0, 195.0},
                                    {0, 208.0}, {0, 208.0}, {1, 360.0}};
  const VexaArmRecord r = Read(arm);
  for (int j = 0; j < J_COUNT; ++j) {
    EXPECT_EQ(r.travel[j].continuous, expected[j].continuous) << j;
    EXPECT_EQ(r.travel[j].lower, 0.0) << j;
    EXPECT_EQ(r.travel[j].upper, expected[j].upper) << j;
    EXPECT_EQ(r.travel[j].stopped, 0) << j;
  }

  // The shoulder, loaded turning down at 3 deg/s a thousandth of a degree above 0, runs
  // into its end in the first step.
  ArmWorld turning(ArmScenario(
      {{"Arm", "CORE_NAME Core\nMAIN_STATUS 2\nJOYSTICK_STATUS 1\nSHOULDER_ROT 2 0.001 -3\n"}}));
  turning.Step(1);
  const VexaArmRecord atEnd = Read(turning.Arm());
  EXPECT_EQ(atEnd.joints[J_SHOULDER].angle, 0.0);
  EXPECT_EQ(atEnd.travel[J_SHOULDER].stopped, -1);
  EXPECT_EQ(atEnd.travel[J_ELBOW].stopped, 0);
  const app::ArmState state = app::ArmStateFromRecord(atEnd);
  EXPECT_TRUE(state.travelKnown);
  EXPECT_EQ(state.travel[J_SHOULDER].stopped, -1);
  EXPECT_EQ(state.travel[J_SHOULDER].upper, 208.0);
  EXPECT_TRUE(state.travel[J_ROOT].continuous);
  // Stopped there, nothing pushes it on: the next step leaves it clear.
  turning.Step(1);
  EXPECT_EQ(Read(turning.Arm()).travel[J_SHOULDER].stopped, 0);
  EXPECT_EQ(Read(turning.Arm()).joints[J_SHOULDER].angle, 0.0);

  // An older module's record ends with the payload (its size says so; the rest is zero).
  VexaArmRecord older{};
  ASSERT_TRUE(vexaReadArmState(&turning.Arm(), &older, offsetof(VexaArmRecord, travel)));
  older.size = offsetof(VexaArmRecord, travel);
  const app::ArmState fromOlder = app::ArmStateFromRecord(older);
  EXPECT_FALSE(fromOlder.travelKnown);
  EXPECT_EQ(fromOlder.mainStatus, MAIN_ONLINE);
  EXPECT_EQ(fromOlder.travel[J_SHOULDER].upper, 0.0);
}

// A core ship that appears between two frames: a save would attach the arm to it now;
// a read leaves the arm where it is and says what the arm last saw.
TEST(ArmStateExport, ReadingChangesNothing) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Later\n"}}, false));
  world.Step(2);
  VEXA& arm = world.Arm();
  world.CreateVessel("Later", "Station");
  const sim::Vessel& vessel = *world.World().FindByName("Arm");
  for (int i = 0; i < 10; ++i) {
    const VexaArmRecord r = Read(arm);
    EXPECT_EQ(r.coreFound, 0);
    EXPECT_EQ(r.coreAttached, 0);
  }
  EXPECT_EQ(vessel.Parent(), nullptr);
  world.Save();
  EXPECT_EQ(vessel.Parent(), world.World().FindByName("Later")) << "as a save does";
}

TEST(ArmStateExport, RefusesWhatIsNotALiveArmAndKeepsToTheGivenSize) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\nMAIN_STATUS 2\n"}}));
  world.Step(1);
  VexaArmRecord r;
  std::memset(&r, 0xAB, sizeof r);
  const VexaArmRecord untouched = r;
  EXPECT_FALSE(vexaReadArmState(nullptr, &r, sizeof r));
  EXPECT_FALSE(vexaReadArmState(oapiGetVesselInterface(world.World().FindByName("Core")->Handle()),
                                &r, sizeof r));
  EXPECT_FALSE(vexaReadArmState(&world.Arm(), nullptr, sizeof r));
  EXPECT_EQ(std::memcmp(&r, &untouched, sizeof r), 0);

  // A reader that knows the record only up to the main status gets just that much.
  const unsigned known = offsetof(VexaArmRecord, controlMode);
  ASSERT_TRUE(vexaReadArmState(&world.Arm(), &r, known));
  EXPECT_EQ(r.size, sizeof(VexaArmRecord));
  EXPECT_EQ(r.mainStatus, MAIN_ONLINE);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&r) + known,
                        reinterpret_cast<const char*>(&untouched) + known, sizeof r - known),
            0);
}

// A reader that skips the display lines gets them empty and every other part as a reader
// that does not; one built before the skipped parts (a size that ends before them) gets
// every line, and the export leaves what lies past its size alone.
TEST(ArmStateExport, LeavesOutTheDisplayLinesOnlyWhenAskedTo) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\nMAIN_STATUS 2\n"}}));
  world.Step(1);
  const VexaArmRecord all = Read(world.Arm());
  EXPECT_EQ(all.skipped, 0u);
  EXPECT_STREQ(all.payload.statusLines[0], "no close objects");

  VexaArmRecord some;
  std::memset(&some, 0xAB, sizeof some);
  some.skipped = VEXA_SKIP_STATUS_DISPLAY;
  ASSERT_TRUE(vexaReadArmState(&world.Arm(), &some, sizeof some));
  EXPECT_EQ(some.skipped, VEXA_SKIP_STATUS_DISPLAY) << "the reader's choice is kept";
  for (int i = 0; i < VEXA_STATUS_LINES; ++i) EXPECT_STREQ(some.payload.statusLines[i], "");
  // Written over what the record held: each text ends where it should.
  EXPECT_STREQ(some.coreName, "Core");
  EXPECT_STREQ(some.payload.closestName, "");
  EXPECT_STREQ(some.payload.payloadName, "");
  app::ArmState expected = app::ArmStateFromRecord(all);
  for (int i = 0; i < VEXA_STATUS_LINES - 1; ++i) expected.payload.statusLines[i].clear();
  EXPECT_TRUE(app::ArmStateFromRecord(some) == expected) << "every other part as before";

  VexaArmRecord older;
  std::memset(&older, 0xCD, sizeof older);
  older.skipped = VEXA_SKIP_STATUS_DISPLAY;
  const unsigned known = offsetof(VexaArmRecord, skipped);
  ASSERT_TRUE(vexaReadArmState(&world.Arm(), &older, known));
  EXPECT_STREQ(older.payload.statusLines[0], "no close objects");
  EXPECT_EQ(older.skipped, VEXA_SKIP_STATUS_DISPLAY) << "past the given size";

  // Through the command line's reader: the state holds no display line once it skips them.
  const sim::Vessel& vessel = *world.World().FindByName("Arm");
  app::ArmReader reader;
  app::ArmState state;
  ASSERT_TRUE(reader.Read(vessel, state));
  EXPECT_EQ(state.payload.statusLines[0], "no close objects");
  reader.Skip(VEXA_SKIP_STATUS_DISPLAY);
  ASSERT_TRUE(reader.Read(vessel, state));
  EXPECT_EQ(state.payload.statusLines[0], "");
  EXPECT_EQ(state.mainStatus, MAIN_ONLINE);
  EXPECT_EQ(state.coreName, "Core");
}

// The command line finds the export by name, in the shared object as in the built-in copy.
TEST(ArmStateExport, FoundByNameInTheSharedObjectAndTheBuiltInModule) {
  for (ArmWorld::Module kind : {ArmWorld::Module::SharedObject, ArmWorld::Module::Linked}) {
    ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\nJOYSTICK_STATUS 2\n"}}), kind);
    world.Step(1);
    const sim::Vessel& arm = *world.World().FindByName("Arm");
    EXPECT_NE(arm.Module()->Symbol(app::kReadArmStateExport), nullptr);
    EXPECT_EQ(arm.Module()->Symbol("noSuchExport"), nullptr);
    const std::optional<app::ArmState> state = app::ReadArmState(arm);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->controlMode, 2);
    EXPECT_EQ(state->coreName, "Core");
    EXPECT_TRUE(state->coreAttached);
    EXPECT_FALSE(app::ReadArmState(*world.World().FindByName("Core")));
  }
}

}  // namespace
