// The arm's scenario block: what is written, what is read back, and that a saved block
// survives a load and a second save unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

// The arm's own keys from a saved block, in their order (the generic lines vary with
// the stand-in's dynamics and are the simulator's business).
std::vector<std::string> TopLevelLines(const std::vector<std::string>& block) {
  // The order of this list has no effect on the result: the outer loop below walks the block, so
  // lines come back as the module wrote them, and a change in its writing order fails the text
  // comparison.
  static const char* const kKeys[] = {
      "MAIN_STATUS", "JOYSTICK_STATUS", "JOYSTICK_CFG",  "PLATFORM_MESH", "CORE_NAME",
      "CORE_PARAMS", "ORIENTATION",     "CAMERA_STATUS", "SCALE_FACTOR",  "ARM_POINT"};
  std::vector<std::string> lines;
  for (const std::string& line : block) {
    for (const char* key : kKeys) {
      // rfind with position 0 can match only at the start of the line. The added blank makes the
      // key a whole word, so "SCALE_FACTORX 3" would not pass for SCALE_FACTOR. The match is
      // case-sensitive, so a key saved in lower case would go missing from the result.
      if (line.rfind(std::string(key) + " ", 0) == 0) lines.push_back(line);
    }
  }
  return lines;
}

// Ends every line with a newline, the last one too, so the expected texts must also end in "\n".
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

struct BlockCase {
  const char* name;
  const char* lines;     // the arm's block as a user wrote it
  // Null where only the round trip is checked.
  const char* expected;  // the arm's own keys as the module writes them
};

// ARM_POINT holds three points: the position, the position plus the direction, and the position
// plus the rotation axis. By default that is z 0.274, then 0.274 - 1 = -0.726, then y -1 at z
// 0.274. In the unreadable case, "CORE_PARAMS 4 5" replaces two numbers and keeps the other
// defaults, ORIENTATION takes 1 and 0 and nothing from nan onwards, and an incomplete ARM_POINT is
// dropped whole.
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

// No frame is stepped between load and save, so nothing has moved and the texts can be compared
// exactly.
TEST(ArmScenarioBlock, SaveLoadSaveGivesTheSameText) {
  for (const BlockCase& c : kBlocks) {
    SCOPED_TRACE(c.name);
    ArmWorld first(ArmScenario({{"Arm", c.lines}}));
    const std::string saved = first.Save();
    const std::vector<std::string> block = ArmWorld::BlockOf(saved, "Arm");
    if (c.expected) {
      // EXPECT rather than ASSERT, so the round trip below still runs when this text differs.
      EXPECT_EQ(Join(TopLevelLines(block)), c.expected);
    }

    ArmWorld second(saved);
    // Compares the whole block, generic lines included, not just the keys TopLevelLines picks out.
    EXPECT_EQ(Join(ArmWorld::BlockOf(second.Save(), "Arm")), Join(block));
  }
}

// Limits are 0.1 and 1000: 0.01 is raised to the first and 5000 lowered to the second. A nan is
// not clamped but leaves the default of 1.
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
    // Looks for the complete line, so the four decimals count as well as the value.
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.written), lines.end()) << c.value;
  }
}

// Of the 300 letters, 255 remain. The trailing words lie beyond the cut, so they cannot appear in
// the name.
TEST(ArmScenarioBlock, ALongCoreNameIsCutToTheBufferAndKept) {
  const std::string longName(300, 'n');
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME " + longName + " trailing words"}}, false));
  EXPECT_EQ(std::string(world.Arm().CoreName()), longName.substr(0, 255));
}

// The second number of a joint line is its angle in degrees, and the lower-case key is read too.
// The shoulder has no line here and keeps its starting angle of 14.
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
    // Scale 3 gives 3 * 0.274 = 0.822, while a complete ARM_POINT is taken as written.
    VECTOR3 expected;  // GR_PNT after the first frame, vessel frame, m
  } cases[] = {
      {"CORE_NAME Core\n", {0, 0, 0.274}},
      {"CORE_NAME Core\nSCALE_FACTOR 3\n", {0, 0, 0.822}},
      {"CORE_NAME Core\nARM_POINT 0 0 1 0 0 0 0 -1 1\n", {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    ArmWorld world(ArmScenario({{"Arm", c.lines}}));
    // The grapple point is put in place during the first frame, so it must be read after a step.
    world.Step(1);
    VEXA& arm = world.Arm();
    VECTOR3 pos, dir, rot;
    // Fills all three vectors, though only the position is checked here.
    arm.GetAttachmentParams(arm.GrapplePoint(), pos, dir, rot);
    EXPECT_NEAR(pos.x, c.expected.x, 1e-9);
    EXPECT_NEAR(pos.y, c.expected.y, 1e-9);
    EXPECT_NEAR(pos.z, c.expected.z, 1e-9);
  }
}
