// The bundled scenarios, run by the built vexa-sim as a user would start them: each one
// loads and runs to the end without a warning, and shows what its description promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/cli_test.h"

namespace {

namespace fs = std::filesystem;

const fs::path kScenarios = fs::path(VEXA_DEFAULT_DATA_ROOT) / "scenarios";

using clitest::ReadFile;
using RunResult = clitest::CliResult;

class BundledScenarios : public clitest::CliTest {
 protected:
  // vexa-sim run on a bundled scenario, with the script of the same name when there is one,
  // in the test's own directory (saves land there).
  RunResult RunScenario(const fs::path& scn, const std::string& extra = "") {
    fs::path script = scn;
    script.replace_extension(".vxs");
    std::string args = "run '" + scn.string() + "'";
    if (fs::exists(script)) args += " --script '" + script.string() + "'";
    return RunSim(args + " " + extra);
  }

  // The last frame of a trace: the vessel of that name.
  nlohmann::json LastFrameVessel(const std::string& trace, const std::string& name) {
    std::istringstream lines(ReadFile(dir_ / trace));
    std::string last;
    for (std::string line; std::getline(lines, line);) last = line;
    const nlohmann::json frame = nlohmann::json::parse(last);
    for (const nlohmann::json& v : frame["vessels"]) {
      if (v["name"] == name) return v;
    }
    ADD_FAILURE() << "no vessel " << name << " in the trace";
    return {};
  }
};

std::vector<fs::path> BundledScenarioFiles() {
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(kScenarios)) {
    if (e.path().extension() == ".scn") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(BundledScenarios, EveryOneLoadsAndRunsWithoutAWarning) {
  const std::vector<fs::path> files = BundledScenarioFiles();
  ASSERT_GE(files.size(), 5u) << "the demo and the four examples";
  for (const fs::path& scn : files) {
    if (scn.filename() == "demo.scn") continue;  // run by the next test
    SCOPED_TRACE(scn.filename().string());
    const std::string text = ReadFile(scn);
    EXPECT_NE(text.find("BEGIN_DESC"), std::string::npos) << "says what it shows";
    const RunResult r = RunScenario(scn);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("warning:"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(", 0 warnings"), std::string::npos) << r.out;
  }
}

// The demo shows the rail, target-point control and a grapple besides the manual moves
// and the stow.
TEST_F(BundledScenarios, DemoDrivesTheRailAndReachesItsTarget) {
  const fs::path demo = kScenarios / "demo.scn";
  ASSERT_NE(ReadFile(demo).find("BEGIN_DESC"), std::string::npos);
  const RunResult r = RunScenario(demo);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning:"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find(", 0 warnings"), std::string::npos) << r.out;
  for (const char* line :
       {"hold NUMPAD_ADD for 3 s", "platform moving", "platform stopped at", "key P",
        "platform parked", "control mode: target point", "manual pitchup 0.5 for 3 s",
        "target reached after", "stow complete", "saved vexa-demo-saved.scn"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << "missing '" << line << "' in\n" << r.out;
  }
  // Target reached after the operator's moves, before the arm goes for the cargo; the
  // cargo grappled, carried (its target reached too) and released before the stow.
  const size_t reached = r.out.find("target reached after");
  const size_t approach = r.out.find("key G");
  const size_t grappled = r.out.find("grappled CARGO1 (850 kg)");
  const size_t carried = r.out.find("target reached after", approach);
  const size_t released = r.out.find("released CARGO1");
  EXPECT_LT(reached, approach) << r.out;
  EXPECT_LT(approach, grappled) << r.out;
  EXPECT_LT(grappled, carried) << r.out;
  EXPECT_LT(carried, released) << r.out;
  EXPECT_LT(released, r.out.find("key S\n")) << r.out;
  EXPECT_NE(r.out.find("core ship STATION mass 250850 kg"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("102.00 s simulated"), std::string::npos) << "under two minutes: " << r.out;
}

// The sideways arm stands out from the truss's starboard face: its up axis is the
// station's +x, its heading still along the truss.
TEST_F(BundledScenarios, SidewaysArmStandsOutToStarboard) {
  const RunResult r =
      RunScenario(kScenarios / "sideways_arm.scn", "--trace t.jsonl --duration 0.5");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json arm = LastFrameVessel("t.jsonl", "SIDE_ARM");
  const nlohmann::json station = LastFrameVessel("t.jsonl", "STATION");
  const nlohmann::json& rot = arm["rot"];  // rows: vessel frame to global frame
  EXPECT_NEAR(rot[0][1].get<double>(), 1.0, 1e-9) << "up is +x: " << rot;
  EXPECT_NEAR(rot[2][2].get<double>(), 1.0, 1e-9) << "heading along the truss: " << rot;
  EXPECT_NEAR(arm["pos"][0].get<double>() - station["pos"][0].get<double>(), 1.1, 1e-6);
  EXPECT_EQ(arm["parent"], "STATION");
}

}  // namespace
