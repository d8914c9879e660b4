// The arm's mechanics end to end through the built vexa-sim: scripted sessions on a
// station, checked in the saved scenarios and the per-frame trace, as a user would see
// them. Scenario and script text are inline; each test runs in its own directory.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/cli_test.h"
#include "tests/support/scenario_text.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using scenariotext::KeyNumbers;
using scenariotext::KeyText;
using scenariotext::VesselIn;

// ---- running vexa-sim ----------------------------------------------------------------

using SimRun = clitest::CliResult;

class ArmSession : public clitest::CliTest {
 protected:
  SimRun Sim(const std::string& args) const { return RunSim(args + " --quiet"); }

  // One JSON object a frame, as text: a long run's trace is parsed only where it is read.
  std::vector<std::string> TraceLines(const std::string& name) const {
    std::vector<std::string> frames;
    std::istringstream lines(Read(name));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) frames.push_back(line);
    }
    return frames;
  }
};

// ---- reading what was saved: scenariotext::KeyText, KeyNumbers ------------------------

const char* const kJointKeys[] = {"ROOT_ROT",    "SHOULDER_ROT", "ELBOW_ROT",
                                  "WRIST_ROT_H", "WRIST_ROT_V",  "WRIST_ROT_R"};
// Stow angles, degrees, in the order of kJointKeys.
const double kStowAngles[] = {0.0, 14.0, 0.0, 104.0, 104.0, 0.0};

// One of a vessel's attachment points in a trace frame.
const json& PointOf(const json& vessel, const std::string& id) {
  for (const json& p : vessel.at("points")) {
    if (p.at("id") == id) return p;
  }
  throw std::runtime_error("no point " + id);
}

// ARM_POINT as GR_PNT's three points: position, position + direction, position + rotation.
std::vector<double> ArmPointOf(const json& grapplePoint) {
  std::vector<double> points;
  const json& pos = grapplePoint.at("pos");
  for (const char* part : {"pos", "dir", "rot"}) {
    for (int i = 0; i < 3; ++i) {
      const double offset =
          std::string(part) == "pos" ? 0.0 : grapplePoint.at(part)[i].get<double>();
      points.push_back(pos[i].get<double>() + offset);
    }
  }
  return points;
}

// The last frame of a trace that ends at or before simulation time t (s). Each frame
// begins with its time: {"t":<seconds>,...
json LastFrameUpTo(const std::vector<std::string>& frames, double t) {
  const std::string prefix = "{\"t\":";
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    if (it->rfind(prefix, 0) != 0) throw std::runtime_error("trace frame without its time first");
    if (std::strtod(it->c_str() + prefix.size(), nullptr) <= t + 1e-9) return json::parse(*it);
  }
  throw std::runtime_error("no trace frame up to t = " + std::to_string(t));
}

// Saved numbers have five decimals: equal within half the last digit.
void ExpectSameArmPoint(const std::vector<double>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), 9u);
  ASSERT_EQ(expected.size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(actual[i], expected[i], 5e-6) << "ARM_POINT " << i;
}

// ---- the sessions ---------------------------------------------------------------------

// A stowed arm on a station, focused, in target-point control.
std::string StationWithArm(const std::string& armLines = "") {
  return "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51983.5\nEND_ENVIRONMENT\n"
         "BEGIN_FOCUS\n  Ship Arm\nEND_FOCUS\n"
         "BEGIN_SHIPS\n"
         "Core:Station\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\nEND\n"
         "Arm:VEXA\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\n"
         "  MAIN_STATUS 0\n  JOYSTICK_STATUS 0\n  CORE_NAME Core\n" +
         armLines + "END\nEND_SHIPS\n";
}

// Shoulder up and root right in shoulder mode, elbow up in elbow mode; every joint has
// braked to rest before the save. Then the stow sequence brings the arm home.
constexpr const char* kMoveSaveStow =
    "0.2  key J                  ; control mode: shoulder\n"
    "0.5  manual pitch 0.8 2.0   ; shoulder up: on-line\n"
    "3.0  manual yaw 0.6 1.5     ; root right\n"
    "5.0  key J                  ; control mode: elbow\n"
    "5.5  manual pitch 0.7 1.5   ; elbow up\n"
    "9.0  save moved.scn\n"
    "9.5  key S                  ; stow\n";

TEST_F(ArmSession, ManualMoveSavedReloadedAndSavedAgainKeepsJointsAndGrapplePoint) {
  Write("station.scn", StationWithArm());
  Write("session.vxs", kMoveSaveStow);
  const SimRun first =
      Sim("run station.scn --script session.vxs --duration 9.2 --trace first.jsonl");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string moved = Read("moved.scn");
  ASSERT_EQ(KeyText(moved, "Arm", "MAIN_STATUS"), "2");
  ASSERT_EQ(KeyText(moved, "Arm", "JOYSTICK_STATUS"), "2");
  for (int j : {0, 1, 2}) {
    const std::vector<double> line = KeyNumbers(moved, "Arm", kJointKeys[j]);
    ASSERT_EQ(line.size(), 3u) << kJointKeys[j];
    EXPECT_EQ(line[0], 2) << kJointKeys[j] << " unstowed";
    EXPECT_GT(line[1], kStowAngles[j] + 1.0) << kJointKeys[j] << " moved up";
    EXPECT_EQ(line[2], 0.0) << kJointKeys[j] << " at rest";
  }

  // The trace carries GR_PNT in the arm's points; in the frame of the save it is ARM_POINT.
  const json atSave = LastFrameUpTo(TraceLines("first.jsonl"), 9.0);
  const json& grapple = PointOf(VesselIn(atSave, "Arm"), "GR_PNT");
  EXPECT_EQ(grapple.at("to_parent"), false);
  ExpectSameArmPoint(KeyNumbers(moved, "Arm", "ARM_POINT"), ArmPointOf(grapple));
  // ... and it has left the stowed end effector, (0, 0, 0.274) m.
  const json& pos = grapple.at("pos");
  EXPECT_GT(std::hypot(pos[0].get<double>(), pos[1].get<double>(), pos[2].get<double>() - 0.274),
            0.2);

  const SimRun second = Sim("run moved.scn --duration 0.5 --save again.scn --trace second.jsonl");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const std::string again = Read("again.scn");
  for (const char* key : kJointKeys)
    EXPECT_EQ(KeyText(again, "Arm", key), KeyText(moved, "Arm", key)) << key;
  EXPECT_EQ(KeyText(again, "Arm", "ARM_POINT"), KeyText(moved, "Arm", "ARM_POINT"));
  // From its first frame on, the reloaded arm's GR_PNT is where the file put it.
  const std::vector<std::string> secondTrace = TraceLines("second.jsonl");
  ASSERT_FALSE(secondTrace.empty());
  for (const std::string* frame : {&secondTrace.front(), &secondTrace.back()}) {
    ExpectSameArmPoint(KeyNumbers(moved, "Arm", "ARM_POINT"),
                       ArmPointOf(PointOf(VesselIn(json::parse(*frame), "Arm"), "GR_PNT")));
  }
}

TEST_F(ArmSession, StowCompletesWithEveryJointHome) {
  Write("station.scn", StationWithArm());
  Write("session.vxs", kMoveSaveStow);
  const SimRun run = Sim("run station.scn --script session.vxs --duration 40 --save stowed.scn");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string stowed = Read("stowed.scn");
  EXPECT_EQ(KeyText(stowed, "Arm", "MAIN_STATUS"), "0");
  for (int j = 0; j < 6; ++j) {
    const std::vector<double> line = KeyNumbers(stowed, "Arm", kJointKeys[j]);
    ASSERT_EQ(line.size(), 3u) << kJointKeys[j];
    EXPECT_EQ(line[0], 0) << kJointKeys[j] << " stowed";
    EXPECT_EQ(line[1], kStowAngles[j]) << kJointKeys[j];
    EXPECT_EQ(line[2], 0.0) << kJointKeys[j];
  }
  // Home again, the grapple point is the modelled end effector: at (0, 0, 0.274) m,
  // pointing along -z, its rotation along -y.
  ExpectSameArmPoint(KeyNumbers(stowed, "Arm", "ARM_POINT"),
                     {0, 0, 0.274, 0, 0, 0.274 - 1, 0, -1, 0.274});

  // Reloaded and saved again, the stowed arm is the same.
  const SimRun reload = Sim("run stowed.scn --duration 0.5 --save again.scn");
  ASSERT_EQ(reload.exitCode, 0) << reload.err;
  const std::string again = Read("again.scn");
  for (const char* key : {"MAIN_STATUS", "ARM_POINT"}) {
    EXPECT_EQ(KeyText(again, "Arm", key), KeyText(stowed, "Arm", key)) << key;
  }
  for (const char* key : kJointKeys) {
    EXPECT_EQ(KeyText(again, "Arm", key), KeyText(stowed, "Arm", key)) << key;
  }
}

// ---- manual control: which pair turns the root ----------------------------------------

struct ManualCase {
  const char* name;
  int joystickCfg;  // 1 yaw style, 0 banking style
  const char* group;
  int rootSense;  // +1 the root turns up, -1 down (through 360), 0 not at all
};

const ManualCase kManualCases[] = {
    {"yaw style: yaw right turns the root up", 1, "yawright", +1},
    {"yaw style: yaw left turns it down", 1, "yawleft", -1},
    {"yaw style: bank right does nothing", 1, "bankright", 0},
    {"banking style: bank right turns the root up", 0, "bankright", +1},
    {"banking style: bank left turns it down", 0, "bankleft", -1},
    {"banking style: yaw right does nothing", 0, "yawright", 0},
};

// The level is held for 1.5 s: at 0.6 x 5 deg/s^2 the root reaches its top rate of
// 0.6 x 5 deg/s after 1 s, and is saved turning at it; the end of the run finds it braked.
TEST_F(ArmSession, ManualLeftRightPairTurnsTheRootInShoulderMode) {
  for (const ManualCase& c : kManualCases) {
    SCOPED_TRACE(c.name);
    Write("station.scn", StationWithArm("  JOYSTICK_STATUS 1\n  JOYSTICK_CFG " +
                                        std::to_string(c.joystickCfg) + "\n"));
    Write("manual.vxs", std::string("0.2 manual ") + c.group + " 0.6 1.5\n1.5 save turning.scn\n");
    const SimRun run = Sim("run station.scn --script manual.vxs --duration 2.5 --save out.scn");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string turning = Read("turning.scn");
    const std::string saved = Read("out.scn");
    ASSERT_EQ(KeyText(saved, "Arm", "JOYSTICK_STATUS"), "1");
    const std::vector<double> rootTurning = KeyNumbers(turning, "Arm", "ROOT_ROT");
    const std::vector<double> root = KeyNumbers(saved, "Arm", "ROOT_ROT");
    ASSERT_EQ(rootTurning.size(), 3u);
    ASSERT_EQ(root.size(), 3u);
    EXPECT_EQ(rootTurning[2], 3.0 * c.rootSense) << "deg/s while the level is held";
    EXPECT_EQ(root[2], 0.0) << "braked once the level is released";
    switch (c.rootSense) {
      case +1:
        EXPECT_GT(root[1], 1.0);
        EXPECT_LT(root[1], 180.0);
        break;
      case -1:  // the root turns continuously: down from 0 is up from 360
        EXPECT_GT(root[1], 180.0);
        EXPECT_LT(root[1], 359.0);
        break;
      default:
        EXPECT_EQ(root[1], 0.0);
        EXPECT_EQ(KeyText(saved, "Arm", "MAIN_STATUS"), "0") << "no command, still stowed";
        break;
    }
    // Shoulder mode gives the left/right pair to the root only: nothing else turns.
    for (int j = 1; j < 6; ++j) {
      EXPECT_EQ(KeyNumbers(saved, "Arm", kJointKeys[j])[1], kStowAngles[j]) << kJointKeys[j];
    }
  }
}

}  // namespace
