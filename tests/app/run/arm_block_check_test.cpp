// vexa-sim tells what an arm will make of its scenario block: a value limited, replaced or
// left unread, a core ship that is not there or is the arm itself, a line nobody reads.
// Each warning names its line, counts in the summary, and says what the save then shows.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/cli_test.h"

namespace {

using clitest::CliResult;
using clitest::ReadFile;

// Adds nothing to CliTest: the scenario files, the runs and the directory come from the base, and
// the class only gives these tests a suite name.
class ArmBlockWarnings : public clitest::CliTest {};

// The arm's block starts at line 6; its lines of a case start at line 11.
std::string Scenario(const std::string& armLines) {
  return "BEGIN_SHIPS\n"
         "STATION:Station\n"
         "  RPOS 6778000 0 0\n"
         "  RVEL 0 7668.5 0\n"
         "END\n"
         "ARM:VEXA\n"
         "  RPOS 6778000 0 0\n"
         "  RVEL 0 7668.5 0\n"
         "  CORE_NAME STATION\n"
         "  CORE_PARAMS 0 1.1 -28 0 1.1 28 0.5\n" +
         armLines + "END\nEND_SHIPS\n";
}

TEST_F(ArmBlockWarnings, EachNamesItsLineAndWhatTheArmMakesOfIt) {
  struct Case {
    const char* lines;
    // Matched as part of the error text, so a case may give only the start of a long warning.
    // Without a text the run must count no warnings.
    const char* warning;
    const char* saved;  // in the saved block; empty: not checked
  } cases[] = {
      {"  SCALE_FACTOR -1\n", "a.scn:11: SCALE_FACTOR -1 is below 0.1: limited to 0.1",
       "SCALE_FACTOR 0.1000"},
      {"  SCALE_FACTOR 5000\n", "a.scn:11: SCALE_FACTOR 5000 is above 1000: limited to 1000",
       "SCALE_FACTOR 1000.0000"},
      {"  SCALE_FACTOR 3\n  scale_factor nan\n",
       "a.scn:12: SCALE_FACTOR: 'nan' is not a finite number, so the line is not read (the "
       "scale stays 3)",
       "SCALE_FACTOR 3.0000"},
      {"  CORE_PARAMS 0 1.1 nan 0 1.1 28 0.5\n",
       "a.scn:11: CORE_PARAMS: 'nan', the rail begin z, is not a finite number, so it and the "
       "numbers after it are not read; the rail runs from (0, 1.1, -28) to (0, 1.1, 28), "
       "parking at 0.5",
       "CORE_PARAMS 0.0000 1.1000 -28.0000 0.0000 1.1000 28.0000 0.50000"},
      {"  CORE_PARAMS 0 2 -5 inf 1 1 1\n",
       "a.scn:11: CORE_PARAMS: 'inf', the rail end x, is not a finite number",
       "CORE_PARAMS 0.0000 2.0000 -5.0000 0.0000 1.1000 28.0000 0.50000"},
      {"  CORE_PARAMS 0 1 -3\n",
       "a.scn:11: CORE_PARAMS holds 3 of its 7 numbers; the rail runs from (0, 1, -3) to (0, 1.1, "
       "28), parking at 0.5",
       "CORE_PARAMS 0.0000 1.0000 -3.0000 0.0000 1.1000 28.0000 0.50000"},
      {"  CORE_PARAMS 0 1.1 -28 0 1.1 28 1.5\n",
       "a.scn:11: CORE_PARAMS: parking fraction 1.5 is outside 0 to 1: limited to 1",
       "CORE_PARAMS 0.0000 1.1000 -28.0000 0.0000 1.1000 28.0000 1.00000"},
      {"  ORIENTATION 0 -1 0 0 1e400 1\n",
       "a.scn:11: ORIENTATION: '1e400', the rotation y, is too large for a number, so it and the "
       "numbers after it are not read; the arm attaches along (0, -1, 0) with rotation (0, 0, 1)",
       "ORIENTATION 0.00000 -1.00000 0.00000 0.00000 0.00000 1.00000"},
      {"  PLATFORM_MESH 9\n",
       "a.scn:11: PLATFORM_MESH 9 is outside 0 to 5 (0 none, 1 to 5 a platform): no platform is "
       "shown (0)",
       "PLATFORM_MESH 0"},
      {"  MAIN_STATUS 7\n", "a.scn:11: MAIN_STATUS 7 is outside 0 to 2", "MAIN_STATUS 7"},
      {"  JOYSTICK_STATUS two\n",
       "a.scn:11: JOYSTICK_STATUS: 'two' is not a number, so the line is not read "
       "(JOYSTICK_STATUS stays 0)",
       "JOYSTICK_STATUS 0"},
      {"  CORE_NAME NOBODY HERE\n",
       "a.scn:11: core ship 'NOBODY HERE' is not in the scenario: the arm waits where it is",
       "CORE_NAME NOBODY HERE"},
      {"  CORE_NAME STATION ALPHA\n", "", "CORE_NAME STATION ALPHA"},  // its first word names one
      {"  CORE_NAME arm\n", "a.scn:11: CORE_NAME names the arm 'ARM' itself", ""},
      {"  ARM_POINT 1 2 3\n",
       "a.scn:11: ARM_POINT holds 3 of its 9 numbers: it counts only with all nine numbers, so "
       "the line is not read",
       ""},
      {"  LIN_PARAMS 7 1 0\n",
       "a.scn:11: LIN_PARAMS: park state 7 is outside 0 to 2 (0 parked, 1 parking, 2 away), so "
       "the line is not read",
       "LIN_PARAMS 0 28.0000 0.0000"},
      {"  LIN_PARAMS 2 99 0\n",
       "a.scn:11: LIN_PARAMS: position 99 m is off the rail (0 to 56 m): the platform is put at "
       "its end in the first step",
       "LIN_PARAMS 2 56.0000 0.0000"},
      {"  LIN_PARAMS 2 5 0\n  CORE_PARAMS 0 1.1 -28 0 1.1 28 0.25\n",
       "a.scn:11: LIN_PARAMS comes before CORE_PARAMS (line 12), which puts the platform on its "
       "parking place again: this line has no effect",
       "LIN_PARAMS 0 14.0000 0.0000"},
      {"  SCALE_FACTR 3\n",
       "a.scn:11: unknown line 'SCALE_FACTR 3' in the block of arm 'ARM': neither the arm nor "
       "the simulator reads it, and a save leaves it out",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Write("a.scn", Scenario(c.lines));
    // The run has to take at least one step, because a platform placed off the rail is only put at
    // its end in the first one: LIN_PARAMS 2 99 0 is saved as 56.0000.
    const CliResult r = RunSim("run a.scn --duration 0.05 --save out.scn --quiet");
    // A warning does not fail the run, so the exit code stays 0 in each case.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A std::string, because "warning: " could not be joined to a plain character pointer with +.
    const std::string warning = c.warning;
    if (warning.empty()) {
      // The space before the 0 keeps a count such as 10 from matching.
      EXPECT_NE(r.out.find(" 0 warnings"), std::string::npos) << r.out << r.err;
    } else {
      EXPECT_NE(r.err.find("warning: " + warning), std::string::npos) << r.err;
      // The comma and the line end pin the count to exactly one, so a case that sets off a second
      // warning fails here even when its own text is found.
      EXPECT_NE(r.out.find(", 1 warning\n"), std::string::npos) << r.out << r.err;
    }
    // The save comes from the state after the run, so it shows what the arm holds and not what the
    // file said. LIN_PARAMS 2 5 0 followed by a parking fraction of 0.25 gives 0.25 * 56 =
    // 14.0000, parked.
    const std::string saved = ReadFile(dir_ / "out.scn");
    EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
  }
}

// What a save writes reads back without a word: the checks know every line of the arm.
TEST_F(ArmBlockWarnings, ASavedScenarioReadsBackWithoutWarnings) {
  // No scenario is named, so this runs the demo, and 25 s gives the arm time to leave its starting
  // state before it is saved.
  const CliResult first = RunSim("run --duration 25 --save first.scn --quiet");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const CliResult again = RunSim("run first.scn --duration 0.05 --quiet");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find(", 0 warnings\n"), std::string::npos) << again.out << again.err;
  // Stricter than the count above: nothing at all may reach the error stream.
  EXPECT_EQ(again.err, "");
}

}  // namespace
