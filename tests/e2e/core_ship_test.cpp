// A core ship that vanishes and comes back, or comes only after the arm was loaded, through
// the built vexa-sim as a user would script it: the arm must end on its rail, at its place,
// with its orientation, as if the ship had been there all along (and, in the sanitizer
// build, without a single report).
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/cli_test.h"
#include "tests/support/scenario_text.h"

namespace {

using nlohmann::json;
using scenariotext::KeyText;
using scenariotext::VesselIn;

// A vessel's pose in another's frame: position (m) and rotation (rows), from a trace frame.
struct RelativePose {
  std::array<double, 3> pos{};
  std::array<double, 9> rot{};
};

// R_frame^T (p - p_frame) and R_frame^T R: the vessel as seen from `frame`.
RelativePose PoseIn(const json& frameOf, const json& vessel) {
  auto r = [](const json& v, int i, int j) { return v.at("rot")[i][j].get<double>(); };
  RelativePose p;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) {
      const double d = vessel.at("pos")[k].get<double>() - frameOf.at("pos")[k].get<double>();
      p.pos[i] += r(frameOf, k, i) * d;
    }
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) p.rot[3 * i + j] += r(frameOf, k, i) * r(vessel, k, j);
    }
  }
  return p;
}

void ExpectSamePose(const RelativePose& a, const RelativePose& b, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.pos[i], b.pos[i], 1e-6) << what << " pos " << i;
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a.rot[i], b.rot[i], 1e-9) << what << " rot " << i;
}

// The core ship's point that holds the arm (its id is the arm's name), core ship frame.
std::array<double, 3> ArmPointOnCore(const json& core) {
  for (const json& p : core.at("points")) {
    if (p.at("id") == "VEXA1") return p.at("pos");
  }
  ADD_FAILURE() << "no point VEXA1 on the core ship";
  return {};
}

class CoreShip : public clitest::CliTest {
 protected:
  // The last trace frame at or before t (s).
  json FrameAt(const std::string& trace, double t) const {
    std::istringstream lines(Read(trace));
    json last;
    for (std::string line; std::getline(lines, line);) {
      json frame = json::parse(line);
      if (frame.at("t").get<double>() > t + 1e-9) break;
      last = std::move(frame);
    }
    return last;
  }

  void ExpectCleanRun(const clitest::CliResult& r) const {
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  }
};

std::string Scenario(bool withCore, const std::string& armLines) {
  std::string scn = "BEGIN_FOCUS\n  Ship VEXA1\nEND_FOCUS\nBEGIN_SHIPS\n";
  if (withCore) {
    scn +=
        "STATION:Station\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\n"
        "  AROT 10 20 30\nEND\n";
  }
  scn +=
      "VEXA1:VEXA\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\n"
      "  CORE_NAME STATION\n" +
      armLines + "END\nEND_SHIPS\n";
  return scn;
}

// The core ship is deleted, and a second later created again elsewhere under the same
// name: once with the arm saved in the very instant the ship went (before any frame), once
// with no save in between (the arm's next steps then meet the new ship first).
TEST_F(CoreShip, DeletedAndCreatedAgainTakesTheArmBackOnItsRail) {
  struct Case {
    const char* name;
    const char* atDeletion;  // script lines at 4.0 s, after the deletion
  } cases[] = {
      {"saved in the instant the ship went", "4.0 save gone.scn\n"},
      {"no save in between", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("a.scn", Scenario(true, "  JOYSTICK_STATUS 1\n  CORE_PARAMS 0 1.1 -28 0 1.1 28 0.5\n"));
    Write("s.vxs", std::string("0.2 hold NUMPAD_ADD 1.0     ; the platform along the rail\n"
                               "0.2 manual pitch 1 1.0      ; the shoulder up\n"
                               "4.0 save before.scn\n"
                               "4.0 delete STATION\n") +
                       c.atDeletion +
                       "5.0 create STATION Station near VEXA1 3 -7 2\n"
                       "5.5 save back.scn\n"
                       "5.5 hold NUMPAD_SUBTRACT 0.5 ; and on along the rail\n"
                       "7.0 save moved.scn\n");
    const clitest::CliResult r = RunSim("run a.scn --script s.vxs --duration 7.5 --trace t.jsonl");
    ExpectCleanRun(r);
    EXPECT_NE(r.out.find("   4.02 s  VEXA1  core ship STATION missing\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("   5.02 s  VEXA1  core ship STATION back, attached\n"), std::string::npos)
        << r.out;

    const std::string before = Read("before.scn"), back = Read("back.scn");
    if (*c.atDeletion) {
      const std::string gone = Read("gone.scn");
      EXPECT_EQ(gone.find("STATION:Station"), std::string::npos);
      EXPECT_EQ(KeyText(gone, "VEXA1", "CORE_NAME"), "STATION");
    }
    ASSERT_NE(KeyText(before, "VEXA1", "LIN_PARAMS"), "0 28.0000 0.0000") << "the platform moved";
    for (const char* key : {"CORE_PARAMS", "LIN_PARAMS", "ORIENTATION", "SHOULDER_ROT"}) {
      ASSERT_TRUE(KeyText(before, "VEXA1", key)) << key;
      EXPECT_EQ(KeyText(back, "VEXA1", key), KeyText(before, "VEXA1", key)) << key;
    }
    const std::string moved = Read("moved.scn");
    EXPECT_EQ(KeyText(moved, "VEXA1", "CORE_PARAMS"), KeyText(before, "VEXA1", "CORE_PARAMS"));
    EXPECT_NE(KeyText(moved, "VEXA1", "LIN_PARAMS"), KeyText(before, "VEXA1", "LIN_PARAMS"));

    const json ahead = FrameAt("t.jsonl", 4.0), after = FrameAt("t.jsonl", 5.4);
    const json& arm = VesselIn(after, "VEXA1");
    EXPECT_EQ(arm.at("parent"), "STATION");
    EXPECT_EQ(arm.at("arm").at("core_attached"), true);
    EXPECT_EQ(ArmPointOnCore(VesselIn(after, "STATION")),
              ArmPointOnCore(VesselIn(ahead, "STATION")));
    ExpectSamePose(PoseIn(VesselIn(after, "STATION"), arm),
                   PoseIn(VesselIn(ahead, "STATION"), VesselIn(ahead, "VEXA1")), "the arm");
    EXPECT_EQ(VesselIn(FrameAt("t.jsonl", 7.5), "VEXA1").at("parent"), "STATION");
  }
}

// The ship the arm names comes only after the load: the arm attaches to it as it would
// have at load, with its loaded orientation (on its side), on its rail at its parking place.
TEST_F(CoreShip, AppearingAfterLoadTakesTheArmAsAtLoad) {
  const std::string arm = "  ORIENTATION 1 0 0 0 0 1\n  CORE_PARAMS 0 2 -5 0 2 5 0.3\n";
  Write("late.scn", Scenario(false, arm));
  Write("there.scn", Scenario(true, arm));
  Write("late.vxs", "1.0 create STATION Station near VEXA1 4 9 -1\n2.0 save saved.scn\n");
  const clitest::CliResult late =
      RunSim("run late.scn --script late.vxs --duration 2.5 --trace late.jsonl");
  ExpectCleanRun(late);
  EXPECT_NE(late.out.find("   0.02 s  VEXA1  core ship STATION missing\n"), std::string::npos)
      << late.out;
  EXPECT_NE(late.out.find("   1.02 s  VEXA1  core ship STATION found, attached\n"),
            std::string::npos)
      << late.out;
  const clitest::CliResult there = RunSim("run there.scn --duration 2.5 --trace there.jsonl");
  ExpectCleanRun(there);

  EXPECT_EQ(KeyText(Read("saved.scn"), "VEXA1", "ORIENTATION"),
            "1.00000 0.00000 0.00000 0.00000 0.00000 1.00000");
  const json a = FrameAt("late.jsonl", 2.5), b = FrameAt("there.jsonl", 2.5);
  EXPECT_EQ(VesselIn(a, "VEXA1").at("parent"), "STATION");
  const std::array<double, 3> railPoint{0, 2, -2};  // 0.3 of the way from z -5 to z 5
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(ArmPointOnCore(VesselIn(a, "STATION"))[i], railPoint[i], 1e-12);
  ExpectSamePose(PoseIn(VesselIn(a, "STATION"), VesselIn(a, "VEXA1")),
                 PoseIn(VesselIn(b, "STATION"), VesselIn(b, "VEXA1")), "the arm");
}

}  // namespace
