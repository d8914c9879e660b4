// The arm's scenario block: what is written, what is read back, and that a saved block
// survives a load and a second save unchanged.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sim/input/input.h"
#include "sim/world/vessel.h"
#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

// The arm's own keys from a saved block, in their order (the generic lines vary with
// the stand-in's dynamics and are the simulator's business).
std::vector<std::string> TopLevelLines(const std::vector<std::string>& block) {
  static const char* const kKeys[] = {
      "MAIN_STATUS", "JOYSTICK_STATUS", "JOYSTICK_CFG",  "PLATFORM_MESH", "CORE_NAME",
      "CORE_PARAMS", "ORIENTATION",     "CAMERA_STATUS", "SCALE_FACTOR",  "ARM_POINT"};
  std::vector<std::string> lines;
  for (const std::string& line : block) {
    for (const char* key : kKeys) {
      if (line.rfind(std::string(key) + " ", 0) == 0) lines.push_back(line);
    }
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

struct BlockCase {
  const char* name;
  const char* lines;     // the arm's block as a user wrote it
  const char* expected;  // the arm's own keys as the module writes them
};

const BlockCase kBlocks[] = {
    {"defaults", "CORE_NAME Core\n",
     "MAIN_STATUS 0\nJOYSTICK_STATUS 0\nJOYSTICK_CFG 1\nPLATFORM_MESH 0\nCORE_NAME Core\n"
     "CORE_PARAMS 0.0000 0.0000 -10.0000 0.0000 0.0000 10.0000 0.50000\n"
     "ORIENTATION 0.00000 -1.00000 0.00000 0.00000 0.00000 1.00000\nCAMERA_STATUS 0\n"
     "SCALE_FACTOR 1.0000\n"
     "ARM_POINT 0.00000 0.00000 0.27400 0.00000 0.00000 -0.72600 0.00000 -1.00000 0.27400\n"},
    {"every key set",
     "MAIN_STATUS 2\nJOYSTICK_STATUS 3\nJOYSTICK_CFG 0\nPLATFORM_MESH 2\nCORE_NAME Core\n"
     "CORE_PARAMS 1 2 -30 1 2 30 0.25\nORIENTATION 0 1 0 0 0 -1\nCAMERA_STATUS 2\n"
     "SCALE_FACTOR 2.5\nARM_POINT 0 0 1 0 0 0 0 -1 1\n",
     "MAIN_STATUS 2\nJOYSTICK_STATUS 3\nJOYSTICK_CFG 0\nPLATFORM_MESH 2\nCORE_NAME Core\n"
     "CORE_PARAMS 1.0000 2.0000 -30.0000 1.0000 2.0000 30.0000 0.25000\n"
     "ORIENTATION 0.00000 1.00000 0.00000 0.00000 0.00000 -1.00000\nCAMERA_STATUS 2\n"
     "SCALE_FACTOR 2.5000\n"
     "ARM_POINT 0.00000 0.00000 1.00000 0.00000 0.00000 0.00000 0.00000 -1.00000 1.00000\n"},
    {"keys in other case, with trailing characters",
     "main_status 2\nJoystick_Status 1\ncore_name Core\nscale_factorX 3\ncamera_status 1\n",
     "MAIN_STATUS 2\nJOYSTICK_STATUS 1\nJOYSTICK_CFG 1\nPLATFORM_MESH 0\nCORE_NAME Core\n"
     "CORE_PARAMS 0.0000 0.0000 -10.0000 0.0000 0.0000 10.0000 0.50000\n"
     "ORIENTATION 0.00000 -1.00000 0.00000 0.00000 0.00000 1.00000\nCAMERA_STATUS 1\n"
     "SCALE_FACTOR 1.0000\n"
     "ARM_POINT 0.00000 0.00000 0.27400 0.00000 0.00000 -0.72600 0.00000 -1.00000 0.27400\n"},
    {"numbers missing or unreadable",
     "MAIN_STATUS\nJOYSTICK_CFG x\nCORE_NAME Core\nCORE_PARAMS 4 5\nORIENTATION 1 0 nan 0 1 0\n"
     "SCALE_FACTOR\nARM_POINT 0.5\n",
     "MAIN_STATUS 0\nJOYSTICK_STATUS 0\nJOYSTICK_CFG 1\nPLATFORM_MESH 0\nCORE_NAME Core\n"
     "CORE_PARAMS 4.0000 5.0000 -10.0000 0.0000 0.0000 10.0000 0.50000\n"
     "ORIENTATION 1.00000 0.00000 0.00000 0.00000 0.00000 1.00000\nCAMERA_STATUS 0\n"
     "SCALE_FACTOR 1.0000\n"
     "ARM_POINT 0.00000 0.00000 0.27400 0.00000 0.00000 -0.72600 0.00000 -1.00000 0.27400\n"},
    {"scale clamped low", "CORE_NAME Core\nSCALE_FACTOR 0.01\n", nullptr},
    {"scale clamped high", "CORE_NAME Core\nSCALE_FACTOR 5000\n", nullptr},
    {"core ship that does not exist", "CORE_NAME Nowhere\nMAIN_STATUS 2\n", nullptr},
};

TEST(ArmScenarioBlock, SaveLoadSaveGivesTheSameText) {
  for (const BlockCase& c : kBlocks) {
    SCOPED_TRACE(c.name);
    ArmWorld first(ArmScenario({{"Arm", c.lines}}));
    const std::string saved = first.Save();
    const std::vector<std::string> block = ArmWorld::BlockOf(saved, "Arm");
    if (c.expected) {
      EXPECT_EQ(Join(TopLevelLines(block)), c.expected);
    }

    ArmWorld second(saved);
    EXPECT_EQ(Join(ArmWorld::BlockOf(second.Save(), "Arm")), Join(block));
  }
}

TEST(ArmScenarioBlock, ScaleFactorIsClampedOnReading) {
  struct Case {
    const char* value;
    const char* written;
  } cases[] = {{"0.01", "SCALE_FACTOR 0.1000"},
               {"5000", "SCALE_FACTOR 1000.0000"},
               {"nan", "SCALE_FACTOR 1.0000"},
               {"7.5", "SCALE_FACTOR 7.5000"}};
  for (const Case& c : cases) {
    ArmWorld world(ArmScenario({{"Arm", std::string("CORE_NAME Core\nSCALE_FACTOR ") + c.value}}));
    const std::vector<std::string> lines = TopLevelLines(ArmWorld::BlockOf(world.Save(), "Arm"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.written), lines.end()) << c.value;
  }
}

TEST(ArmScenarioBlock, ALongCoreNameIsCutToTheBufferAndKept) {
  const std::string longName(300, 'n');
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME " + longName + " trailing words"}}, false));
  EXPECT_EQ(std::string(world.Arm().CoreName()), longName.substr(0, 255));
}

TEST(ArmScenarioBlock, MemberLinesReachTheMembersAndTheGenericParser) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\nroot_rot 2 45 0\nELBOW_ROT 2 30 0\n"}}));
  EXPECT_DOUBLE_EQ(world.Arm().Joint(J_ROOT).GetAngle(), 45.0);
  EXPECT_DOUBLE_EQ(world.Arm().Joint(J_ELBOW).GetAngle(), 30.0);
  EXPECT_DOUBLE_EQ(world.Arm().Joint(J_SHOULDER).GetAngle(), 14.0);
}

}  // namespace

// ARM_POINT is where the grapple point starts after a load. A block without it takes the
// loaded pose's grapple frame (scaled), not the mesh-unit point of the unscaled model.
TEST(ArmScenarioBlock, WithoutArmPointTheGrapplePointStartsOnTheLoadedPose) {
  struct Case {
    const char* lines;
    VECTOR3 expected;  // GR_PNT after the first frame, vessel frame, m
  } cases[] = {
      {"CORE_NAME Core\n", {0, 0, 0.274}},
      {"CORE_NAME Core\nSCALE_FACTOR 3\n", {0, 0, 0.822}},
      {"CORE_NAME Core\nARM_POINT 0 0 1 0 0 0 0 -1 1\n", {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    ArmWorld world(ArmScenario({{"Arm", c.lines}}));
    world.Step(1);
    VEXA& arm = world.Arm();
    VECTOR3 pos, dir, rot;
    arm.GetAttachmentParams(arm.GrapplePoint(), pos, dir, rot);
    EXPECT_NEAR(pos.x, c.expected.x, 1e-9);
    EXPECT_NEAR(pos.y, c.expected.y, 1e-9);
    EXPECT_NEAR(pos.z, c.expected.z, 1e-9);
  }
}

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

// A scenario with one arm "Arm" and stations of the given names (which may hold blanks).
std::string ScenarioWithStations(const std::vector<std::string>& stations, const std::string& arm) {
  std::string scn = ArmScenario({{"Arm", arm}}, false);
  std::string ships;
  for (const std::string& name : stations) {
    ships += name +
             ":Station\n  STATUS Orbiting Earth\n  RPOS 7000000.000 0.000 0.000\n"
             "  RVEL 0.0000 0.0000 0.0000\n  AROT 0.000 0.000 0.000\nEND\n";
  }
  const std::string begin = "BEGIN_SHIPS\n";
  scn.insert(scn.find(begin) + begin.size(), ships);
  return scn;
}

std::vector<double> NumbersAfterKey(const std::string& line) {
  std::istringstream in(line.substr(line.find(' ') + 1));
  std::vector<double> numbers;
  for (double v; in >> v;) numbers.push_back(v);
  return numbers;
}

// Two saved blocks are the same text line by line, except that ARM_POINT may differ in
// its last digit (the grapple point is set from the rounded numbers and read back).
void ExpectSameBlock(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  ASSERT_EQ(a.size(), b.size()) << Join(a) << "---\n" << Join(b);
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].rfind("ARM_POINT ", 0) == 0 && b[i].rfind("ARM_POINT ", 0) == 0) {
      const std::vector<double> x = NumbersAfterKey(a[i]), y = NumbersAfterKey(b[i]);
      ASSERT_EQ(x.size(), 9u) << a[i];
      ASSERT_EQ(y.size(), 9u) << b[i];
      for (size_t k = 0; k < x.size(); ++k)
        EXPECT_NEAR(x[k], y[k], 1.5e-5) << a[i] << " / " << b[i];
    } else {
      EXPECT_EQ(a[i], b[i]);
    }
  }
}

// The line of a saved block that begins with key (and a blank), or "" when none does.
std::string LineWithKey(const std::vector<std::string>& block, const std::string& key) {
  for (const std::string& line : block) {
    if (line.rfind(key + " ", 0) == 0) return line;
  }
  return "";
}

struct RoundTripCase {
  const char* name;
  std::vector<std::string> stations;
  const char* lines;               // the arm's block as a user wrote it
  const char* parent;              // the vessel the arm hangs from once loaded, or null
  std::vector<std::string> saved;  // lines the saves write (ARM_POINT to its last digit)
};

const RoundTripCase kRoundTrips[] = {
    // ARM_POINT is a pose only as a whole; anything less starts on the loaded pose.
    {"bare ARM_POINT at scale 3",
     {"Core"},
     "CORE_NAME Core\nSCALE_FACTOR 3\nARM_POINT\n",
     "Core",
     {"ARM_POINT 0.00000 0.00000 0.82200 0.00000 0.00000 -0.17800 0.00000 -1.00000 0.82200"}},
    {"ARM_POINT of three numbers",
     {"Core"},
     "CORE_NAME Core\nSCALE_FACTOR 3\nARM_POINT 0 0 5\n",
     "Core",
     {"ARM_POINT 0.00000 0.00000 0.82200 0.00000 0.00000 -0.17800 0.00000 -1.00000 0.82200"}},
    {"ARM_POINT with a word for its last number",
     {"Core"},
     "CORE_NAME Core\nARM_POINT 0 0 1 0 0 0 0 -1 x\n",
     "Core",
     {"ARM_POINT 0.00000 0.00000 0.27400 0.00000 0.00000 -0.72600 0.00000 -1.00000 0.27400"}},
    {"ARM_POINT whole",
     {"Core"},
     "CORE_NAME Core\nARM_POINT 0 0 1 0 0 0 0 -1 1\n",
     "Core",
     {"ARM_POINT 0.00000 0.00000 1.00000 0.00000 0.00000 0.00000 0.00000 -1.00000 1.00000"}},
    {"ARM_POINT whole, then one cut short",
     {"Core"},
     "CORE_NAME Core\nARM_POINT 0 0 1 0 0 0 0 -1 1\nARM_POINT 5 5\n",
     "Core",
     {"ARM_POINT 0.00000 0.00000 1.00000 0.00000 0.00000 0.00000 0.00000 -1.00000 1.00000"}},

    // CORE_NAME is the whole rest of the line; the first word serves when no vessel has
    // the whole name; either way the whole name is written back.
    {"name with a blank",
     {"MY", "MY STATION"},
     "CORE_NAME MY STATION\n",
     "MY STATION",
     {"CORE_NAME MY STATION"}},
    {"name with a blank, only its first word a vessel",
     {"MY"},
     "CORE_NAME MY STATION\n",
     "MY",
     {"CORE_NAME MY STATION"}},
    {"name with a blank, no such vessel",
     {"Core"},
     "CORE_NAME MY STATION\n",
     nullptr,
     {"CORE_NAME MY STATION"}},
    {"name with trailing text",
     {"Core"},
     "CORE_NAME   Core ; the station\n",
     "Core",
     {"CORE_NAME Core ; the station"}},

    // The parking fraction is limited to the rail.
    {"parking fraction above 1",
     {"Core"},
     "CORE_NAME Core\nCORE_PARAMS 0 1.1 -28 0 1.1 28 1.5\n",
     "Core",
     {"CORE_PARAMS 0.0000 1.1000 -28.0000 0.0000 1.1000 28.0000 1.00000",
      "LIN_PARAMS 0 56.0000 0.0000"}},
    {"parking fraction below 0",
     {"Core"},
     "CORE_NAME Core\nCORE_PARAMS 0 1.1 -28 0 1.1 28 -0.5\n",
     "Core",
     {"CORE_PARAMS 0.0000 1.1000 -28.0000 0.0000 1.1000 28.0000 0.00000",
      "LIN_PARAMS 0 0.0000 0.0000"}},
    {"parking fraction within the rail",
     {"Core"},
     "CORE_NAME Core\nCORE_PARAMS 0 1.1 -28 0 1.1 28 0.25\n",
     "Core",
     {"CORE_PARAMS 0.0000 1.1000 -28.0000 0.0000 1.1000 28.0000 0.25000",
      "LIN_PARAMS 0 14.0000 0.0000"}},

    // A stowed arm in target-point control, as a save writes it, comes back as it was.
    {"stowed target-point arm",
     {"Core"},
     "MAIN_STATUS 0\nJOYSTICK_STATUS 0\nCORE_NAME Core\n"
     "ARM_POINT 0.00000 0.00000 0.27400 0.00000 0.00000 -0.72600 0.00000 -1.00000 0.27400\n"
     "IK_PARAMS 1 0.00000 0.00000 0.000\n",
     "Core",
     {"IK_PARAMS 1 0.00000 0.00000 0.000"}},
    {"target-point arm on-line at a pose",
     {"Core"},
     "MAIN_STATUS 2\nJOYSTICK_STATUS 0\nCORE_NAME Core\nROOT_ROT 2 30 0\nSHOULDER_ROT 2 40 0\n"
     "ELBOW_ROT 2 100 0\n",
     "Core",
     {"MAIN_STATUS 2", "ROOT_ROT 2 30.0000 0.0000", "ELBOW_ROT 2 100.0000 0.0000"}},
    {"shoulder-mode arm with a target a whole turn round",
     {"Core"},
     "JOYSTICK_STATUS 1\nCORE_NAME Core\nIK_PARAMS 1 1.00000 0.00000 0.000\n",
     "Core",
     {"IK_PARAMS 1 1.00000 0.00000 0.000"}},
};

// Load, one frame, save; load that, one frame, save again: both saves write the expected
// lines, and the second is the first apart from the last digit of ARM_POINT.
TEST(ArmScenarioBlock, BlocksLoadAsWrittenAndSaveTheSameTwice) {
  for (const RoundTripCase& c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    ArmWorld first(ScenarioWithStations(c.stations, c.lines));
    first.Step(1);
    sim::Vessel* parent = first.World().FindByName("Arm")->Parent();
    if (c.parent) {
      ASSERT_NE(parent, nullptr);
      EXPECT_EQ(parent->Name(), c.parent);
    } else {
      EXPECT_EQ(parent, nullptr);
    }
    const std::string saved = first.Save();
    const std::vector<std::string> block = ArmWorld::BlockOf(saved, "Arm");

    ArmWorld second(saved);
    second.Step(1);
    const std::vector<std::string> again = ArmWorld::BlockOf(second.Save(), "Arm");
    ExpectSameBlock(block, again);
    for (const std::string& expected : c.saved) {
      const std::string key = expected.substr(0, expected.find(' '));
      ExpectSameBlock({LineWithKey(again, key)}, {expected});
    }
  }
}

// A parking fraction above 1 once sent the platform towards a point beyond the rail's
// end, where it stopped for good in the parking state: now it parks at the end.
TEST(ArmScenarioBlock, APlatformLoadedWithAFractionBeyondTheRailStillParks) {
  ArmWorld world(ScenarioWithStations(
      {"Core"}, "CORE_NAME Core\nJOYSTICK_STATUS 1\nCORE_PARAMS 0 1.1 -28 0 1.1 28 1.5\n"));
  world.Step(1);
  sim::Input& input = world.World().GetInput();
  input.HoldKey(sim::KeyChord{OAPI_KEY_SUBTRACT, {}}, 6.0, world.World().SimTime());
  world.Step(8 * 60);
  LinearJoint& platform = world.Arm().Platform();
  ASSERT_LT(platform.GetFraction(), 0.9) << "driven away from the end";

  input.PressKey(sim::KeyChord{OAPI_KEY_P, {}}, world.World().SimTime());
  for (int frame = 0; frame < 60 * 60 && platform.GetParkState() != LinearJoint::PARKED; ++frame) {
    world.Step(1);
  }
  EXPECT_EQ(platform.GetParkState(), LinearJoint::PARKED);
  EXPECT_DOUBLE_EQ(platform.GetFraction(), 1.0);
}

}  // namespace
