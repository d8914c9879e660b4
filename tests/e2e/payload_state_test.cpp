// What the arm holds, end to end through vexa-sim: a name kept from a load is not a held
// payload, a core ship that comes (again) later grapples nothing, a save leaves the motion
// and the payload as they are, and an arm deleted while holding leaves nothing on its
// payload.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/cli_test.h"
#include "tests/support/hull_mesh.h"
#include "tests/support/scenario_text.h"

namespace {

using nlohmann::json;
using scenariotext::FrameTime;
using scenariotext::KeyText;
using scenariotext::PointOf;
using scenariotext::TraceFrames;
using scenariotext::VesselIn;

std::string Ship(const std::string& name, const std::string& cls, const std::string& rpos,
                 const std::string& lines = "") {
  return name + ":" + cls + "\n  STATUS Orbiting Earth\n  RPOS " + rpos +
         "\n  RVEL 0 0 0\n  AROT 0 0 0\n" + lines + "END\n";
}

// Far out, where the whole scene falls alike. The arm is stowed mid-truss: its end effector
// is at (0, 1.1, 0.274) in the station's frame, and a cargo held there by the saved
// point below sits with its centre 1.484 m above it.
const std::string kStation = Ship("STATION", "Station", "1e9 0 0");
const std::string kGoodPoint =
    "0.00000 -1.48400 0.27400 0.00000 0.00000 1.00000 0.00000 -1.00000 0.00000";

std::string Arm(const std::string& payloadLines) {
  return Ship("VEXA1", "VEXA", "1e9 0 0",
              "  MAIN_STATUS 0\n  JOYSTICK_STATUS 0\n  CORE_NAME STATION\n"
              "  CORE_PARAMS 0 1.1 -28 0 1.1 28 0.5\n" +
                  payloadLines);
}

std::string Scene(const std::string& ships) {
  return "BEGIN_FOCUS\n  Ship VEXA1\nEND_FOCUS\nBEGIN_SHIPS\n" + ships + "END_SHIPS\n";
}

// A cargo held on the arm, as a save writes it.
std::string HeldCargoScene() {
  return Scene(kStation + Arm("  CARGO_NAME CARGO1\n  PL_POINT " + kGoodPoint + "\n") +
               Ship("CARGO1", "Cargo", "1e9 2.584 0", "  ATTACHED 1:0,VEXA1\n"));
}

class PayloadState : public clitest::CliTest {
 protected:
  clitest::CliResult Run(const std::string& scn, const std::string& script,
                         const std::string& options, const std::string& env = "") {
    Write("s.scn", scn);
    Write("s.vxs", script);
    return RunSim("run s.scn --script s.vxs " + options, env);
  }
};

// ---- a load that does not grapple again ---------------------------------------------------

TEST_F(PayloadState, ANameKeptFromALoadIsNoPayloadAndALaterCoreShipGrapplesNothing) {
  struct Case {
    const char* what;
    bool stationAtLoad;
    std::string name, point, cargoShip, script;
  };
  const std::string cargo = Ship("CARGO1", "Cargo", "1e9 9 0");
  // The core ship deleted and made again where it was, with the named vessel 8 m away.
  const std::string again = "2 delete STATION\n3 create STATION Station near VEXA1 0 -1.1 0\n";
  const Case cases[] = {
      {"the core ship's name", true, "STATION", kGoodPoint, cargo, again},
      {"the arm's own name", true, "VEXA1", kGoodPoint, cargo, again},
      {"a vessel created after the load", true, "CARGO1", kGoodPoint, "",
       "1 create CARGO1 Cargo near VEXA1 0 8 0\n" + again},
      {"a point without direction", true, "CARGO1", "0 -1.484 0.274  0 0 0  0 -1 0", cargo, again},
      {"a core ship that comes late", false, "CARGO1", kGoodPoint, cargo,
       "2 create STATION Station near VEXA1 0 -1.1 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string ships = (c.stationAtLoad ? kStation : "") +
                              Arm("  CARGO_NAME " + c.name + "\n  PL_POINT " + c.point + "\n") +
                              c.cargoShip;
    const auto r =
        Run(Scene(ships), c.script + "4 save end.scn\n", "--dt 0.05 --duration 5 --trace t.jsonl");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("holding"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("grappled"), std::string::npos) << r.out;
    int framesHolding = 0;
    for (const std::string& line : TraceFrames(Read("t.jsonl"))) {
      const json payload = VesselIn(json::parse(line), "VEXA1").at("arm").at("payload");
      framesHolding += payload.at("has_payload") != false || payload.at("payload") != nullptr;
    }
    EXPECT_EQ(framesHolding, 0) << "trace frames that report a payload";
    const std::string saved = Read("end.scn");
    EXPECT_EQ(KeyText(saved, "VEXA1", "CARGO_NAME"), c.name) << "the name is kept for a save";
    EXPECT_EQ(KeyText(saved, "CARGO1", "ATTACHED"), std::nullopt) << saved;
  }
}

// ---- saves ----------------------------------------------------------------------------------

// The tug on the arm fires its engine from 45 s to 55 s; a save at 50 s changes nothing.
TEST_F(PayloadState, ASaveInTheMiddleOfABurnLeavesTheMotionAsItIs) {
  const std::string scn =
      clitest::ReadFile(std::string(VEXA_DEFAULT_DATA_ROOT) + "/scenarios/tug_push.scn");
  const std::string burn = "1.0 key G\n45.0 thrust TUG 0 1.0 10\n";
  ASSERT_EQ(Run(scn, burn, "--duration 57 --trace plain.jsonl --save plain.scn").exitCode, 0);
  ASSERT_EQ(
      Run(scn, burn + "50.0 save mid.scn\n", "--duration 57 --trace saved.jsonl --save saved.scn")
          .exitCode,
      0);
  EXPECT_EQ(KeyText(Read("mid.scn"), "VEXA1", "CARGO_NAME"), "TUG");
  const json plain = json::parse(TraceFrames(Read("plain.jsonl")).back());
  const json saved = json::parse(TraceFrames(Read("saved.jsonl")).back());
  for (const char* name : {"STATION", "VEXA1", "TUG"}) {
    for (const char* what : {"pos", "vel", "rot", "avel", "mass", "empty_mass"}) {
      EXPECT_EQ(VesselIn(saved, name).at(what), VesselIn(plain, name).at(what))
          << name << " " << what;
    }
  }
  EXPECT_EQ(Read("saved.scn"), Read("plain.scn"));
}

// A save in the instant the held cargo is deleted holds nothing, and a vessel made later
// under the cargo's name is not pulled onto the arm when that save is loaded.
TEST_F(PayloadState, ASaveInTheInstantThePayloadIsDeletedHoldsNothing) {
  const auto r =
      Run(HeldCargoScene(), "1 delete CARGO1\n1 save gone.scn\n", "--dt 0.05 --duration 2");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string gone = Read("gone.scn");
  EXPECT_EQ(KeyText(gone, "VEXA1", "CARGO_NAME"), std::nullopt) << gone;

  Write("late.vxs", "0.5 create CARGO1 Cargo near VEXA1 0 3.1 0\n1 save late.scn\n");
  const auto again = RunSim("run gone.scn --script late.vxs --dt 0.05 --duration 2");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out.find("holding"), std::string::npos) << again.out;
  EXPECT_EQ(KeyText(Read("late.scn"), "CARGO1", "ATTACHED"), std::nullopt);
}

// ---- an arm deleted while holding -----------------------------------------------------------

TEST_F(PayloadState, AnArmDeletedWhileHoldingLeavesNoPointOnItsPayload) {
  const auto r =
      Run(HeldCargoScene(), "1 delete VEXA1\n", "--dt 0.05 --duration 2 --trace t.jsonl");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> frames = TraceFrames(Read("t.jsonl"));
  ASSERT_NE(PointOf(VesselIn(json::parse(frames.front()), "CARGO1"), "PL_PNT"), nullptr)
      << "held by its point at first";
  const json cargo = VesselIn(json::parse(frames.back()), "CARGO1");
  EXPECT_EQ(PointOf(cargo, "PL_PNT"), nullptr) << cargo.at("points");
  EXPECT_EQ(cargo.at("parent"), nullptr);
}

// ---- a grapple the simulator refuses -------------------------------------------------------

// A tether (never a closest object: its class is a "Dravnet" one) hangs on the end
// effector, so the simulator refuses to hang anything else there. The refusal is told until
// the next grapple attempt or until another object is the closest.
TEST_F(PayloadState, CantAttachStaysUntilTheNextAttemptOrAnotherClosestObject) {
  hulltest::CopyBundledData(dir_ / "data");
  Write("data/config/vessels/DravnetTether.cfg",
        "ClassName = DravnetTether\nMass = 50\n"
        "BEGIN_ATTACHMENT\nP 0 0 0   0 0 1   0 -1 0   HANG\nEND_ATTACHMENT\n");
  std::string arm = Arm("");
  arm.replace(arm.find("MAIN_STATUS 0"), 13, "MAIN_STATUS 2");
  // The cargo's lower face 0.39 m above the end effector.
  const std::string scn = Scene(
      kStation + arm + Ship("TETHER", "DravnetTether", "1e9 1.1 0.274", "  ATTACHED 0:0,VEXA1\n") +
      Ship("CARGO1", "Cargo", "1e9 2.5 0"));
  struct Case {
    const char* what;
    std::string at3;       // what happens at 3 s, before Space again at 4 s
    const char* lineAt35;  // the check message at 3.5 s
    const char* lineAt45;  // and at 4.5 s
    bool grappled;
  };
  const Case cases[] = {
      {"the tether let go", "3 delete TETHER\n", "can't attach", "", true},
      {"another cargo in its place", "3 delete CARGO1\n3 create CARGO2 Cargo near VEXA1 0 1.4 0\n",
       "", "can't attach", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = Run(scn, "1 key SPACE\n" + c.at3 + "4 key SPACE\n",
                       "--dt 0.05 --duration 5 --trace t.jsonl", "VEXA_DATA_ROOT=data");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("can't grapple CARGO1: can't attach"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("grappled") != std::string::npos, c.grappled) << r.out;
    auto linesAt = [&](double t) {
      for (const std::string& f : TraceFrames(Read("t.jsonl"))) {
        if (FrameTime(f) >= t - 1e-9) {
          return VesselIn(json::parse(f), "VEXA1").at("arm").at("payload").at("status_lines");
        }
      }
      return json();
    };
    for (double t : {1.1, 2.0, 2.95}) {
      EXPECT_EQ(linesAt(t)[4], "can't attach") << t;
      EXPECT_EQ(linesAt(t)[3], "can't grapple") << t;
    }
    EXPECT_EQ(linesAt(3.5)[4], c.lineAt35);
    if (!c.grappled) {
      EXPECT_EQ(linesAt(4.5)[4], c.lineAt45);
    }
  }
}

}  // namespace
