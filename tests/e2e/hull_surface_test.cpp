// A hull of long sparse triangles, end to end through vexa-sim: an end effector 0.29 m
// below the middle of a face is 0.29 m from the hull, may grapple it, and G takes it to
// the face's nearest point, though the three nearest vertices are 3.6 m away at the far
// corners.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/cli_test.h"
#include "tests/support/hull_mesh.h"
#include "tests/support/scenario_text.h"

namespace {

using nlohmann::json;
using scenariotext::TraceFrames;
using scenariotext::VesselIn;

std::string Ship(const std::string& name, const std::string& cls, const std::string& rpos,
                 const std::string& lines = "") {
  return name + ":" + cls + "\n  STATUS Orbiting Earth\n  RPOS " + rpos +
         "\n  RVEL 0 0 0\n  AROT 0 0 0\n" + lines + "END\n";
}

class HullSurface : public clitest::CliTest {};

TEST_F(HullSurface, AnEndEffectorOverTheMiddleOfALongFaceIsMeasuredToThatFace) {
  hulltest::CopyBundledData(dir_ / "data");
  // 9.1 m long, 4.2 m across the faces: a long-duration exposure satellite's shape.
  Write("data/meshes/Hull.msh", hulltest::MeshText(hulltest::PrismHull(9.1, 2.1)));
  Write("data/config/vessels/Hull.cfg",
        "ClassName = Hull\nMeshName = Hull\nMass = 9700\nSize = 5\n");
  // The arm on-line in its stowed pose: the end effector at (0, 1.1, 0.274) in the
  // station's frame. The hull's lower face 0.29 m above it, the end effector 1 m off the
  // middle of the face towards +x.
  const std::string scn = "BEGIN_FOCUS\n  Ship VEXA1\nEND_FOCUS\nBEGIN_SHIPS\n" +
                          Ship("STATION", "Station", "1e9 0 0") +
                          Ship("VEXA1", "VEXA", "1e9 0 0",
                               "  MAIN_STATUS 2\n  JOYSTICK_STATUS 0\n  CORE_NAME STATION\n"
                               "  CORE_PARAMS 0 1.1 -28 0 1.1 28 0.5\n") +
                          Ship("HULL", "Hull", "999999999 3.49 0.274") + "END_SHIPS\n";
  Write("s.scn", scn);
  for (const char* key : {"SPACE", "G"}) {
    SCOPED_TRACE(key);
    Write("s.vxs", std::string("1 key ") + key + "\n");
    const auto r = RunSim("run s.scn --script s.vxs --dt 0.05 --duration 20 --trace t.jsonl",
                          "VEXA_DATA_ROOT=data");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("closest object HULL at 0.29 m"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("grappled HULL (9700 kg)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("too far"), std::string::npos) << r.out;

    const json first = json::parse(TraceFrames(Read("t.jsonl")).front());
    const json payload = VesselIn(first, "VEXA1").at("arm").at("payload");
    const json& closest = payload.at("closest");
    // The face's vertices are single precision: -2.1f is 9.5e-8 m nearer the axis.
    EXPECT_NEAR(closest.at("distance").get<double>(), 0.29, 2e-7);
    // Straight above the end effector, in the arm's frame.
    EXPECT_NEAR(closest.at("point")[0].get<double>(), 0.0, 1e-6);
    EXPECT_NEAR(closest.at("point")[1].get<double>(), 0.29, 1e-6);
    EXPECT_NEAR(closest.at("point")[2].get<double>(), 0.274, 1e-6);
    EXPECT_EQ(payload.at("status_lines")[2], "distance 0.29 m");
    EXPECT_EQ(payload.at("status_lines")[4], "");
  }
}

}  // namespace
