// End-to-end runs of the built vexa-sim: the bundled demo, and broken inputs that must
// end with the right exit code and a "file:line: what is wrong" message.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/cli_test.h"

namespace {

namespace fs = std::filesystem;
using clitest::CliResult;
using clitest::ReadFile;

// Runs the built simulator from the command line and checks what a user would see: the exit code,
// stdout, stderr and the files left behind. A test writes its scenario and script into the
// fixture's folder dir_, runs the program there with relative names, then reads saves, records and
// traces back from the same folder. Several tests feed one run's output into a second run or a
// second check, so the order of runs and reads matters. The error tests are tables of cases, each
// run under its own trace label.
class VexaSim : public clitest::CliTest {
 protected:
  // Passes no environment setting, so the run uses the default data root; tests that need another
  // one call RunSim directly with VEXA_DATA_ROOT.
  CliResult Run(const std::string& args) const { return RunSim(args); }
};

// Scenario text with the ship list only, so that line numbers are easy to count.
std::string Ships(const std::string& ships) { return "BEGIN_SHIPS\n" + ships + "END_SHIPS\n"; }
const std::string kStation = "STATION:Station\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\nEND\n";
const std::string kCargo = "CARGO1:Cargo\n  RPOS 6778000 6 3\n  RVEL 0 7668.5 0\nEND\n";

TEST_F(VexaSim, DemoRunsAndPrintsItsTimeline) {
  // No scenario is named, so the program falls back to the bundled demo.
  const CliResult r = Run("run --trace trace.jsonl");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Each text is looked for on its own, so the test doesn't pin down the order or the times of
  // these lines.
  for (const char* line :
       {"VEXA1  key J", "control mode: shoulder", "manipulator on-line", "joints moving: shoulder",
        "manipulator stowing", "stow complete", "saved vexa-demo-saved.scn"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << "missing '" << line << "' in\n" << r.out;
  }
  EXPECT_NE(r.out.find(" frames, "), std::string::npos);
  // No --save option was given, so this file has to come from the demo's own save.
  EXPECT_TRUE(fs::exists(dir_ / "vexa-demo-saved.scn"));
  const std::string trace = ReadFile(dir_ / "trace.jsonl");
  EXPECT_NE(trace.find("\"arm\":"), std::string::npos);
  EXPECT_NE(trace.find("\"WM_APP+"), std::string::npos);
}

// A run's input written with --record replays to the same end state: a session becomes a
// test, and the stand-in is deterministic.
TEST_F(VexaSim, RecordedInputReplaysToTheSameState) {
  const CliResult first = Run("run --duration 40 --record rec.vxs --save first.scn --quiet");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string record = ReadFile(dir_ / "rec.vxs");
  // The record must hold real input; otherwise two runs in which nothing was pressed could match
  // and prove nothing about replaying.
  EXPECT_NE(record.find("key J"), std::string::npos) << record;
  EXPECT_NE(record.find("hold NUMPAD_ADD 3"), std::string::npos) << record;

  // An absolute path, because the replay names the demo's scenario itself and takes its input from
  // rec.vxs instead.
  const std::string demo = std::string(VEXA_DEFAULT_DATA_ROOT) + "/scenarios/demo.scn";
  const CliResult replay =
      Run("run '" + demo + "' --script rec.vxs --duration 40 --save replay.scn --quiet");
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  // The saves are compared as whole texts, so both runs must end at the same moment; that is why
  // each is given --duration 40.
  EXPECT_EQ(ReadFile(dir_ / "replay.scn"), ReadFile(dir_ / "first.scn"));
}

TEST_F(VexaSim, ScriptPlaysItsEventsAndTheRunSavesAtTheEnd) {
  Write("a.scn", Ships(kStation + kCargo));
  Write("s.vxs",
        "0.1 key G\n"
        "0.2 print hello %s %n\n"
        "0.5 focus CARGO1\n"
        "0.6 focus NOBODY\n"
        "1.0 save mid.scn\n");
  const CliResult r = Run("run a.scn --script s.vxs --save out.scn --trace t.jsonl");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The key is credited to STATION because the script moves the focus to CARGO1 only at 0.5 s.
  EXPECT_NE(r.out.find("   0.10 s  STATION  key G\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("   0.20 s  hello %s %n\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("saved mid.scn"), std::string::npos);
  EXPECT_NE(r.out.find("   3.00 s  saved out.scn"), std::string::npos)
      << r.out;  // last event + 2 s
  // No --duration is given, so the run lasts 1.0 + 2 = 3 s, which at the default step of 1/60 s
  // makes 180 frames.
  EXPECT_NE(r.out.find("180 frames, 3.00 s simulated"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("warning: s.vxs:4: no vessel named 'NOBODY'"), std::string::npos) << r.err;
  // The two saves are mid.scn from the script and out.scn from --save; the failed focus is counted
  // as a warning and leaves the exit code at 0.
  EXPECT_NE(r.out.find(", 2 vessels, 2 saves, 1 warning\n"), std::string::npos) << r.out;
  // Saved at 1.0 s, after the focus on NOBODY failed at 0.6 s: the earlier focus on CARGO1 must
  // still hold.
  EXPECT_NE(ReadFile(dir_ / "mid.scn").find("Ship CARGO1"), std::string::npos);
  std::istringstream trace(ReadFile(dir_ / "t.jsonl"));
  std::string first;
  std::getline(trace, first);
  // The first frame is stamped with the end of the first step, 1/60 = 0.01666... s, not with 0.
  EXPECT_EQ(first.rfind("{\"t\":0.01666", 0), 0u) << first;
  // Starts at 1 because the getline above has already taken the first frame.
  int frames = 1;
  for (std::string line; std::getline(trace, line);) ++frames;
  EXPECT_EQ(frames, 180);
}

// Ten seconds of the station's orbit: in the Earth's gravity (G M from config/bodies.cfg) it
// falls 1/2 g t^2 = 434 m toward the Earth from the straight line, to within centimetres
// (the next term is g^2 t^4 / 24 r = 5 mm); with --no-gravity it flies the straight line.
TEST_F(VexaSim, NoGravityRunsInFreeSpace) {
  Write("a.scn", Ships(kStation));
  // Runs the scenario and returns the saved position. The flag is glued straight onto --quiet, so
  // it must be empty or begin with a space. Each call overwrites out.scn.
  auto savedRpos = [&](const std::string& flag) {
    const CliResult r = Run("run a.scn --duration 10 --save out.scn --quiet" + flag);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string saved = ReadFile(dir_ / "out.scn");
    // Skips the five characters of "RPOS " to reach the numbers; the scenario has a single vessel,
    // so the first match is the station's.
    std::istringstream rpos(saved.substr(saved.find("RPOS ") + 5));
    double x = 0, y = 0, z = 0;
    rpos >> x >> y >> z;
    return std::vector<double>{x, y, z};
  };
  // g comes to about 8.676 m/s^2 at this radius.
  const double r = 6778000, g = 3.986004418e14 / (r * r), t = 10;
  const std::vector<double> inGravity = savedRpos("");
  EXPECT_NEAR(inGravity[0], r - 0.5 * g * t * t, 0.05);
  // Must stay between the two savedRpos calls: the next one replaces out.scn with the run without
  // gravity.
  EXPECT_NE(ReadFile(dir_ / "out.scn").find("  STATUS Orbiting Earth\n"), std::string::npos);
  // Compared exactly, not within a tolerance: the saved position must read 6778000, 76685, 0 after
  // all the steps.
  EXPECT_EQ(savedRpos(" --no-gravity"), (std::vector<double>{r, 7668.5 * t, 0}));
}

// Vessels created and deleted by a script: the new one starts at a point of the other's
// frame with its attitude; both events reach the record and replay to the same save.
TEST_F(VexaSim, ScriptCreatesAndDeletesVesselsAndRecordsBoth) {
  // The station is turned by 90 degrees so that an offset applied without its attitude would show
  // up as a wrong position.
  Write("a.scn",
        Ships("STATION:Station\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\n  AROT 0 0 90\nEND\n" +
              kCargo));
  Write("s.vxs",
        "0.5 create BOX Cargo near STATION 1 2 3\n"
        "1.0 delete CARGO1\n");
  const CliResult r =
      Run("run a.scn --script s.vxs --save out.scn --record rec.vxs --trace t.jsonl");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("   0.50 s  BOX  created (Cargo) near STATION\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("   1.00 s  CARGO1  deleted\n"), std::string::npos) << r.out;
  const std::string saved = ReadFile(dir_ / "out.scn");
  EXPECT_NE(saved.find("BOX:Cargo"), std::string::npos) << saved;
  // The colon limits the search to the vessel's header line, as in "BOX:Cargo".
  EXPECT_EQ(saved.find("CARGO1:"), std::string::npos) << saved;

  // The first frame after the creation: BOX at STATION + R (1, 2, 3), R = Rz(90 deg).
  std::istringstream trace(ReadFile(dir_ / "t.jsonl"));
  bool seen = false;
  for (std::string line; !seen && std::getline(trace, line);) {
    const nlohmann::json frame = nlohmann::json::parse(line);
    std::map<std::string, nlohmann::json> byName;
    for (const auto& v : frame["vessels"]) byName[v["name"]] = v;
    // Frames before 0.5 s have no BOX yet; the loop ends at the first one that does.
    if (!byName.count("BOX")) continue;
    seen = true;
    const auto& box = byName["BOX"];
    const auto& station = byName["STATION"];
    // The station's turn takes (x, y, z) to (y, -x, z), so (1, 2, 3) becomes (2, -1, 3).
    const double expected[3] = {2, -1, 3};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(box["pos"][i].get<double>() - station["pos"][i].get<double>(), expected[i], 1e-6);
    }
    EXPECT_EQ(box["rot"], station["rot"]);
  }
  // Without this, a trace in which BOX never appears would skip every check in the loop and still
  // pass.
  EXPECT_TRUE(seen);

  const std::string record = ReadFile(dir_ / "rec.vxs");
  EXPECT_NE(record.find("0.500 create BOX Cargo near STATION 1 2 3\n"), std::string::npos)
      << record;
  EXPECT_NE(record.find("1.000 delete CARGO1\n"), std::string::npos) << record;
  // The 3 s equal the first run's length, its last event at 1.0 s plus 2 s, so both saves are
  // taken at the same time.
  const CliResult replay = Run("run a.scn --script rec.vxs --duration 3 --save replay.scn --quiet");
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(ReadFile(dir_ / "replay.scn"), saved);
}

TEST_F(VexaSim, QuietPrintsTheSummaryOnly) {
  Write("a.scn", Ships(kStation));
  Write("s.vxs", "0.1 key G\n");
  // --duration wins over the script's own end at 0.1 + 2 s: 0.5 s in steps of 0.1 s gives 5
  // frames.
  const CliResult r = Run("run a.scn --script s.vxs --duration 0.5 --dt 0.1 --quiet");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // rfind with position 0 matches only at the very start, so nothing may be printed ahead of the
  // summary.
  EXPECT_EQ(r.out.rfind("5 frames, 0.50 s simulated", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("key G"), std::string::npos);
}

TEST_F(VexaSim, BrokenInputsExitWithCodeAndWhere) {
  struct Case {
    const char* name;
    // A std::string so that it can hold zero bytes: the binary case passes its length, 10,
    // explicitly, and splits the literal after \x7f because the hex escape would otherwise swallow
    // the E.
    std::string scenario;  // written as bad.scn when not empty
    std::string script;    // written as bad.vxs when not empty
    std::string args;
    // In this table 3 stands for a bad scenario or script, 2 for a bad command line and 1 for a
    // save that failed at the end of the run.
    int exitCode;
    // Only a part of stderr. Frame counts include the 2 s after the last event: a script ending at
    // 1e4 s with steps of 0.0001 s needs 10002 / 0.0001 = 100020000 frames.
    std::string message;  // expected in stderr
  } cases[] = {
      {"missing file", "", "", "run nothing.scn", 3,
       "error: nothing.scn: cannot open the scenario file: No such file or directory"},
      {"missing script", Ships(kStation), "", "run bad.scn --script none.vxs", 3,
       "none.vxs: cannot open the script"},
      {"malformed line", Ships("STATION:Station\n  RPOS 0 0\nEND\n"), "", "run bad.scn", 3,
       "error: bad.scn:3: RPOS"},
      {"missing END", Ships("STATION:Station\n  RPOS 0 0 0\n"), "", "run bad.scn", 3,
       "bad.scn:2: vessel 'STATION' without END"},
      {"unknown class", Ships("X1:NoSuchClass\nEND\n"), "", "run bad.scn", 3,
       "bad.scn:2: unknown vessel class 'NoSuchClass'"},
      {"bad number", Ships("STATION:Station\n  RPOS 0 zero 0\nEND\n"), "", "run bad.scn", 3,
       "bad.scn:3: RPOS"},
      {"at the body's centre", Ships("STATION:Station\n  RPOS 0 0 0\nEND\n"), "", "run bad.scn", 3,
       "bad.scn:3: vessel 'STATION' orbits Earth at its centre"},
      {"unknown body", Ships("STATION:Station\n  STATUS Orbiting Krypton\nEND\n"), "",
       "run bad.scn", 3, "bad.scn:3: STATUS: unknown body 'Krypton'"},
      {"over-long name", Ships(std::string(300, 'N') + ":Station\nEND\n"), "", "run bad.scn", 3,
       "bad.scn:2: vessel name longer than"},
      {"binary garbage",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       "", "run bad.scn", 3, "bad.scn:1: binary data"},
      {"bad script line", Ships(kStation), "0.5 key G\n1.0 jump\n", "run bad.scn --script bad.vxs",
       3, "bad.vxs:2: unknown verb 'jump'"},
      {"script time going back", Ships(kStation), "2 key G\n1 key G\n",
       "run bad.scn --script bad.vxs", 3, "bad.vxs:2: time 1 s goes back"},
      {"script past the longest run", Ships(kStation), "1 key G\n1e9 print x\n",
       "run bad.scn --script bad.vxs", 3, "bad.vxs:2: the script runs to 1e+09 s"},
      {"create of an unknown class", Ships(kStation), "1 create X NoSuchClass near STATION 0 0 0\n",
       "run bad.scn --script bad.vxs", 3, "bad.vxs:1: unknown vessel class 'NoSuchClass'"},
      {"create under a taken name", Ships(kStation + kCargo),
       "1 create cargo1 Cargo near STATION 0 0 0\n", "run bad.scn --script bad.vxs", 3,
       "bad.vxs:1: a vessel named 'cargo1' exists already"},
      {"create near a deleted vessel", Ships(kStation + kCargo),
       "1 delete CARGO1\n2 create X Cargo near CARGO1 0 0 0\n", "run bad.scn --script bad.vxs", 3,
       "bad.vxs:2: no vessel named 'CARGO1'"},
      {"delete of a missing vessel", Ships(kStation), "1 delete NOBODY\n",
       "run bad.scn --script bad.vxs", 3, "bad.vxs:1: no vessel named 'NOBODY'"},
      {"failed final save", Ships(kStation), "", "run bad.scn --duration 0.1 --save no/such/x.scn",
       1, "error: --save no/such/x.scn: the folder 'no/such' does not exist"},
      {"bad --dt", Ships(kStation), "", "run bad.scn --dt 2", 2, "--dt 2 is out of range"},
      {"--dt too small", Ships(kStation), "", "run bad.scn --dt 1e-5", 2,
       "error: --dt 1e-5 is out of range: the step must be at least 0.0001 s"},
      {"too many frames", Ships(kStation), "", "run bad.scn --dt 1e-4 --duration 20000", 2,
       "makes 200000000 frames, past the limit of 100000000 frames"},
      {"script with too many frames", Ships(kStation), "1e4 print x\n",
       "run bad.scn --script bad.vxs --dt 0.0001", 3,
       "error: bad.vxs:1: the script runs to 10000 s, 100020000 frames of 0.0001 s, past the "
       "limit"},
      {"range shown as given", "", "", "run --duration 86400.001", 2,
       "--duration 86400.001 is out of range"},
      {"run errors point at the run's help", "", "", "run --dt x", 2,
       "error: --dt 'x' is not a number of seconds\nRun 'vexa-sim run --help' for usage."},
      {"bad --duration", "", "", "run --duration -1", 2, "--duration -1 is out of range"},
      {"unknown option", "", "", "run --fast", 2, "error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files go first, so that one left by the previous case can't stand in for a file this
    // case leaves out.
    fs::remove(dir_ / "bad.scn");
    fs::remove(dir_ / "bad.vxs");
    if (!c.scenario.empty()) Write("bad.scn", c.scenario);
    if (!c.script.empty()) Write("bad.vxs", c.script);
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// A thinned trace keeps every Nth frame, or the first frame of each interval, and the last.
TEST_F(VexaSim, TraceThinning) {
  Write("a.scn", Ships(kStation));
  struct Case {
    const char* args;
    // With ten frames of 0.1 s, every third gives 0.3, 0.6 and 0.9, plus the last at 1.0.
    // Intervals of 0.25 s end at 0.25, 0.5, 0.75 and 1.0, and the first frames at or past them are
    // 0.3, 0.5, 0.8 and 1.0. Every hundredth never comes up, which leaves the last frame alone.
    std::vector<double> times;
  } cases[] = {
      {"--trace-every 3", {0.3, 0.6, 0.9, 1.0}},
      {"--trace-interval 0.25", {0.3, 0.5, 0.8, 1.0}},
      {"--trace-every 100", {1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const CliResult r =
        Run(std::string("run a.scn --duration 1 --dt 0.1 --quiet --trace t.jsonl ") + c.args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream trace(ReadFile(dir_ / "t.jsonl"));
    std::vector<double> times;
    for (std::string line; std::getline(trace, line);) {
      // The time is the first field of a frame, so the number after the first colon is it; stod
      // stops at the comma.
      times.push_back(std::stod(line.substr(line.find(':') + 1)));
    }
    // Stops the test on a different count, since the loop below indexes c.times by the positions
    // in times.
    ASSERT_EQ(times.size(), c.times.size()) << ReadFile(dir_ / "t.jsonl");
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.times[i], 1e-9);
  }
}

TEST_F(VexaSim, FoldersAndMissingDataAreNamed) {
  // A folder with a scenario's name: on some platforms opening a directory succeeds and only
  // reading fails, so the message has to name the real cause.
  fs::create_directories(dir_ / "folder.scn");
  Write("a.scn", Ships(kStation));
  struct Case {
    // env is a NAME=value setting for the run; empty keeps the default data root.
    std::string args, env;
    int exitCode;
    std::string message;
  } cases[] = {
      {"run folder.scn", "", 3, "error: folder.scn: is a directory, not a scenario file"},
      {"run a.scn --script folder.scn", "", 3, "error: folder.scn: is a directory, not a script"},
      {"run a.scn", "VEXA_DATA_ROOT=" + (dir_ / "nodata").string(), 3,
       "error: " + (dir_ / "nodata").string() + ": no data here: the folder '" +
           (dir_ / "nodata" / "config" / "vessels").string() + "' is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const CliResult r = RunSim(c.args, c.env);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// The simulator carries on without a mesh it cannot read: a broken mesh is a warning with
// its file and line, and its name is shown with '/' whatever the class file wrote.
TEST_F(VexaSim, ABrokenMeshIsAWarning) {
  // The C++ escape puts a single backslash into the class file, the separator that must come out
  // as '/'.
  Write("data/config/vessels/Box.cfg", "ClassName = Box\nMeshName = Sub\\Box\nMass = 100\n");
  Write("data/config/vessels/Lost.cfg", "ClassName = Lost\nMeshName = Sub\\Gone\n");
  fs::create_directories(dir_ / "data/meshes/Sub");
  Write("data/meshes/Sub/Box.msh", "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n");
  Write("a.scn", Ships("B1:Box\nEND\nL1:Lost\nEND\n"));
  // The data root has no body table: free space.
  const CliResult r =
      RunSim("run a.scn --duration 0.1 --quiet --no-gravity", "VEXA_DATA_ROOT=data");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("warning: data/meshes/Sub/Box.msh:3: GEOM declares"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("mesh 'Sub/Gone' not found"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\\'), std::string::npos) << r.err;
  // One warning for the broken mesh and one for the absent mesh; both vessels still fly.
  EXPECT_NE(r.out.find(", 2 vessels, 0 saves, 2 warnings"), std::string::npos) << r.out;
}

}  // namespace
