// How long a run lasts without --duration: until the script has ended and the arms have
// come to rest, at most 600 s past the last event; a script's own length and step; and a
// recorded run that replays with --script alone to the same save.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/cli_test.h"

namespace {

using clitest::CliResult;
using clitest::ReadFile;

const std::string kScenarios = std::string(VEXA_DEFAULT_DATA_ROOT) + "/scenarios/";

class RunLength : public clitest::CliTest {
 protected:
  // The summary's frames and simulated seconds.
  static std::pair<long, double> FramesAndTime(const std::string& out) {
    std::smatch m;
    const std::regex summary(R"((\d+) frames?, ([0-9.]+) s simulated)");
    if (!std::regex_search(out, m, summary)) return {-1, -1};
    return {std::stol(m[1]), std::stod(m[2])};
  }

  // The time of the timeline's last line.
  static double LastLineTime(const std::string& out) {
    std::istringstream in(out);
    double last = -1;
    for (std::string line; std::getline(in, line);) {
      double t = 0;
      char unit = 0;
      if (std::istringstream(line) >> t >> unit && unit == 's') last = t;
    }
    return last;
  }
};

// Each bundled scenario with its script runs to the end of what its description says it
// shows, and stops soon after its arms do.
TEST_F(RunLength, BundledScenariosRunUntilTheirArmsAreDone) {
  struct Case {
    const char* name;
    std::vector<const char*> lines;  // the timeline's last word on what the scenario shows
  } cases[] = {
      {"demo", {"VEXA1  target reached after", "VEXA1  stow complete"}},
      {"scaled_arm",
       {"BIG_ARM  target reached after",
        "BIG_ARM  joints stopped: shoulder 103.6 deg, elbow 26.3 deg"}},
      {"rail_truss", {"RAIL_ARM  platform parked"}},
      {"two_arms", {"ARM_AFT  platform parked", "ARM_FORE  platform parked"}},
      {"sideways_arm", {"SIDE_ARM  stow complete"}},
      {"dialog_controls", {"DIALOG_ARM  stow complete"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = kScenarios + c.name;
    const CliResult r = RunSim("run '" + base + ".scn' --script '" + base + ".vxs'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* line : c.lines) {
      EXPECT_NE(r.out.find(line), std::string::npos) << "missing '" << line << "' in\n" << r.out;
    }
    const double end = FramesAndTime(r.out).second;
    const double lastLine = LastLineTime(r.out);
    EXPECT_GE(end, lastLine) << r.out;
    EXPECT_LE(end, lastLine + 2.0) << "the run went on long after its arms came to rest\n" << r.out;
  }
}

// A platform sent to park 1000 m away would take 11 minutes: the run waits 600 s past the
// last event and says what was still moving.
TEST_F(RunLength, TheWaitForTheArmsEndsWithAWord) {
  Write("a.scn",
        "BEGIN_ENVIRONMENT\n  Gravity Off\nEND_ENVIRONMENT\n"
        "BEGIN_FOCUS\n  Ship ARM\nEND_FOCUS\n"
        "BEGIN_SHIPS\n"
        "STATION:Station\nEND\n"
        "ARM:VEXA\n"
        "  JOYSTICK_STATUS 1\n"
        "  CORE_NAME STATION\n"
        "  CORE_PARAMS 0 1.1 0 0 1.1 2000 0.5\n"
        "  LIN_PARAMS 2 0 0\n"
        "END\n"
        "END_SHIPS\n");
  Write("s.vxs", "0.5 key P\n");
  const CliResult r = RunSim("run a.scn --script s.vxs --dt 0.1 --quiet");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(FramesAndTime(r.out), (std::pair<long, double>{6005, 600.5})) << r.out;
  EXPECT_NE(r.err.find("warning: the run stops 600 s after the script's last event with the "
                       "platform of ARM still moving (give --duration for a longer run)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find(", 1 warning"), std::string::npos) << r.out;
}

// The least a run lasts: 2 s past the last event (holds included), 10 s without a script,
// and up to the last picture asked for; a script's own length and step, which the command
// line overrides.
TEST_F(RunLength, ScriptAndCommandLineSetTheLength) {
  Write("a.scn",
        "BEGIN_SHIPS\nSTATION:Station\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\nEND\nEND_SHIPS\n");
  struct Case {
    const char* script;  // empty: none
    const char* args;
    long frames;
    double seconds;
  } cases[] = {
      {"1 key G\n", "", 180, 3.0},
      {"1 hold KP_ADD 4\n2 key G\n", "", 420, 7.0},
      {"", "", 600, 10.0},
      {"", "--hud-png h.png --at 15", 900, 15.0},
      {"0 duration 3\n0 dt 0.1\n1 key G\n", "", 30, 3.0},
      {"0 duration 3\n0 dt 0.1\n1 key G\n", "--duration 2", 20, 2.0},
      {"0 duration 3\n0 dt 0.1\n1 key G\n", "--dt 0.05", 60, 3.0},
      {"0 dt 1/30\n5 print x\n", "", 210, 7.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script) + c.args);
    std::string args = "run a.scn --quiet ";
    if (*c.script != '\0') {
      Write("s.vxs", c.script);
      args += "--script s.vxs ";
    }
    const CliResult r = RunSim(args + c.args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto [frames, seconds] = FramesAndTime(r.out);
    EXPECT_EQ(frames, c.frames) << r.out;
    EXPECT_NEAR(seconds, c.seconds, 1e-9) << r.out;
  }
}

TEST_F(RunLength, AScriptsSettingOutOfRangeIsAnErrorAtItsLine) {
  Write("a.scn", "BEGIN_SHIPS\nSTATION:Station\n  RPOS 6778000 0 0\nEND\nEND_SHIPS\n");
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"0 dt 2\n", "error: s.vxs:1: dt 2 is out of range: the step must be at least 0.0001 s"},
      {"0 duration 90000\n", "error: s.vxs:1: duration 90000 is out of range"},
      {"0 duration 20000\n0 dt 0.0001\n",
       "error: s.vxs:2: the run of 20000 s at a step of 0.0001 s makes 200000000 frames, past "
       "the limit of 100000000 frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Write("s.vxs", c.script);
    const CliResult r = RunSim("run a.scn --script s.vxs");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// --record writes the run's length and step at the top, and each input at a time that a
// replay plays in the same frame, whatever the step: the script alone repeats the run to
// the last digit of the save. Times that are no frame's start (1.01 s at 1/60 s) were once
// written rounded into the next frame.
TEST_F(RunLength, ARecordedRunReplaysWithTheScriptAlone) {
  Write("s.vxs",
        "1.01  key J\n"
        "1.01  manual pitch 0.7 1.337\n"
        "2.2   key J\n"
        "2.21  manual pitch 0.5 1\n"
        "3.333 dialog VEXA1 hold IDC_ROOT_INCREASE 1.7\n"
        "4.4   hold NUMPAD_ADD 1.05\n");
  const std::string demo = kScenarios + "demo.scn";
  struct Case {
    const char* args;
    const char* step;  // as the record writes it
  } cases[] = {{"", "1/60"}, {" --dt 0.0125", "1/80"}, {" --dt 0.0003", "0.0003"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const CliResult first = RunSim(
        "run '" + demo + "' --script s.vxs --record rec.vxs --save first.scn --quiet" + c.args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string record = ReadFile(dir_ / "rec.vxs");
    EXPECT_EQ(record.rfind("0 duration ", 0), 0u) << record;
    EXPECT_NE(record.find(std::string("\n0 dt ") + c.step + "\n"), std::string::npos) << record;
    const CliResult replay =
        RunSim("run '" + demo + "' --script rec.vxs --save replay.scn --quiet");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(FramesAndTime(replay.out), FramesAndTime(first.out));
    EXPECT_EQ(ReadFile(dir_ / "replay.scn"), ReadFile(dir_ / "first.scn")) << record;
  }

  // The bundled demo, recorded and replayed with nothing but the record.
  const CliResult demoRun = RunSim("run --record rec.vxs --save first.scn --quiet");
  ASSERT_EQ(demoRun.exitCode, 0) << demoRun.err;
  EXPECT_EQ(ReadFile(dir_ / "rec.vxs").rfind("0 duration 102\n0 dt 1/60\n1.000 key J\n", 0), 0u);
  const CliResult replay = RunSim("run --script rec.vxs --save replay.scn --quiet");
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(ReadFile(dir_ / "replay.scn"), ReadFile(dir_ / "first.scn"));
}

}  // namespace
