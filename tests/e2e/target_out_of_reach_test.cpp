// Target-point control taken up with the end effector out of the target's reach, through
// the built vexa-sim: loaded in control mode 0, or switched to it with key J. The target
// goes as near the end effector as it can be, in its direction, and the arm stays where it
// is (the target the scenario had saved would have set it off by itself) until the
// operator moves the target; then it follows the target as ever.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/cli_test.h"

namespace {

using nlohmann::json;

std::string StationWithArm(const std::string& armLines) {
  return "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51983.5\nEND_ENVIRONMENT\n"
         "BEGIN_FOCUS\n  Ship Arm\nEND_FOCUS\n"
         "BEGIN_SHIPS\n"
         "Core:Station\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\nEND\n"
         "Arm:VEXA\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\n"
         "  CORE_NAME Core\n  MAIN_STATUS 2\n" +
         armLines + "END\nEND_SHIPS\n";
}

// A target the scenario saved, to the right, up and mid-way out: the one the arm would
// set off for if the end effector's position were refused.
constexpr const char* kSavedTarget = "  IK_PARAMS 1 0.75000 0.05000 0.500\n";

const json& ArmIn(const json& frame) {
  for (const json& v : frame.at("vessels")) {
    if (v.at("name") == "Arm") return v;
  }
  throw std::runtime_error("no arm in the trace frame");
}

const json& GrapplePointOf(const json& vessel) {
  for (const json& p : vessel.at("points")) {
    if (p.at("id") == "GR_PNT") return p;
  }
  throw std::runtime_error("no GR_PNT");
}

double Length(const json& v) {
  return std::hypot(v[0].get<double>(), v[1].get<double>(), v[2].get<double>());
}

json LastFrame(const std::string& trace) {
  std::istringstream lines(trace);
  std::string last;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) last = line;
  }
  return json::parse(last);
}

struct OutOfReachCase {
  const char* name;
  const char* armLines;  // the pose and control mode as loaded
  const char* takeUp;    // script that takes up target-point control ("" when loaded in it)
  double reach;          // the target's reach state from then on
  bool green;            // the end effector within the reach tolerance of that target
  const char* move;      // the operator's first move of the target, a second into the reload
};

const OutOfReachCase kCases[] = {
    {"loaded in control mode 0, stretched beyond full reach",
     "  JOYSTICK_STATUS 0\n  SHOULDER_ROT 2 62.0 0\n  ELBOW_ROT 2 180.0 0\n", "", 1.0, false,
     "1.0 hold KP_SUBTRACT 1.0\n"},
    {"switched to control mode 0 with key J, stretched beyond full reach",
     "  JOYSTICK_STATUS 3\n  SHOULDER_ROT 2 62.0 0\n  ELBOW_ROT 2 180.0 0\n", "1.0 key J\n", 1.0,
     false, "1.0 manual pitch -0.5 1.0\n"},
    {"loaded in control mode 0, folded nearer than the base circle",
     "  JOYSTICK_STATUS 0\n  SHOULDER_ROT 2 0.0 0\n  ELBOW_ROT 2 0.0 0\n", "", 0.0, true,
     "1.0 hold KP_ADD 3.0\n"},
};

class TargetOutOfReach : public clitest::CliTest {};

TEST_F(TargetOutOfReach, ArmHoldsStillUntilTheOperatorMovesTheTarget) {
  for (const OutOfReachCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Write("arm.scn", StationWithArm(std::string(c.armLines) + kSavedTarget));
    Write("take_up.vxs", c.takeUp);
    const clitest::CliResult held =
        RunSim("run arm.scn --script take_up.vxs --duration 5 --trace held.jsonl --save held.scn");
    ASSERT_EQ(held.exitCode, 0) << held.err;
    EXPECT_EQ(held.out.find(" moving"), std::string::npos) << "no joint moved:\n" << held.out;
    EXPECT_NE(held.out.find("control mode: target point"), std::string::npos) << held.out;

    const json arm = ArmIn(LastFrame(Read("held.jsonl")));
    for (const auto& [key, joint] : arm.at("arm").at("joints").items()) {
      EXPECT_EQ(joint.at("speed").get<double>(), 0.0) << key;
    }
    EXPECT_EQ(arm.at("arm").at("target").at("reach").get<double>(), c.reach);
    const json& effector = GrapplePointOf(arm).at("pos");
    const json& marker = arm.at("beacons").at(0);
    const json& target = marker.at("pos");
    const double distance = Length(target);
    EXPECT_NEAR(distance, 0.274 + 12.2 * c.reach, 1e-6);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(target[i].get<double>() / distance, effector[i].get<double>() / Length(effector),
                  1e-6)
          << "on the end effector's direction, axis " << i;
    }
    EXPECT_EQ(marker.at("col")[0].get<double>(), c.green ? 0.1 : 1.0) << marker;

    // Loaded again, the arm waits as before; the operator's move sets it going.
    Write("move.vxs", c.move);
    const clitest::CliResult moved =
        RunSim("run held.scn --script move.vxs --duration 40 --save moved.scn");
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    const size_t firstMotion = moved.out.find(" moving");
    ASSERT_NE(firstMotion, std::string::npos) << moved.out;
    EXPECT_GT(firstMotion, moved.out.find(" 1.00 s ")) << "only after the operator's move:\n"
                                                       << moved.out;
    EXPECT_NE(moved.out.find("target reached after"), std::string::npos) << moved.out;
  }
}

}  // namespace
