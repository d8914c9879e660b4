// What vexa-sim makes of users' files, end to end: line ends and byte-order marks, positions
// inside a body or past the stand-in's range, an arm whose core ship went, a mesh number that
// is not finite and a script name no vessel can have.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/cli_test.h"

namespace {

using clitest::CliResult;

class InputFiles : public clitest::CliTest {};

// Joined with the line end given.
std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& l : lines) text += l + end;
  return text;
}

TEST_F(InputFiles, ScriptsAndScenariosReadLfCrLfAndCrAlikeAndSavesKeepThem) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string end;
    bool bom;
  } cases[] = {
      {"LF", "\n", false},     {"CR LF", "\r\n", false},     {"CR", "\r", false},
      {"LF, BOM", "\n", true}, {"CR LF, BOM", "\r\n", true}, {"CR, BOM", "\r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string head = c.bom ? bom : "";
    Write("a.scn",
          head + Lines({"BEGIN_ENVIRONMENT", "  Gravity Off", "END_ENVIRONMENT", "BEGIN_SHIPS",
                        "STATION:Station", "  RPOS 0 0 0", "END", "END_SHIPS"},
                       c.end));
    Write("s.vxs", head + Lines({"# a comment first", "0.5 print one", "1 save mid.scn"}, c.end));
    const CliResult r = RunSim("run a.scn --script s.vxs --duration 2 --save out.scn");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("   0.50 s  one\n   1.00 s  saved mid.scn\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(", 2 saves, 0 warnings"), std::string::npos) << r.out;
    for (const char* saved : {"mid.scn", "out.scn"}) {
      SCOPED_TRACE(saved);
      const std::string text = Read(saved);
      EXPECT_EQ(text.rfind(head + "BEGIN_ENVIRONMENT" + c.end + "  Gravity Off" + c.end, 0), 0u)
          << text;
      EXPECT_NE(text.find(c.end + "STATION:Station" + c.end + "  STATUS Orbiting Earth" + c.end),
                std::string::npos)
          << text;
      EXPECT_EQ(text.find(bom, 1), std::string::npos);
      // No other line end slipped in.
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        ASSERT_EQ(text.compare(i, c.end.size(), c.end), 0) << "at " << i << " in\n" << text;
        i += c.end.size() - 1;
      }
    }
  }
}

// Positions inside the orbited body are refused with their line; during the run a vessel
// that falls to the surface lands there, and one past the stand-in's range is stopped at
// its edge: every save loads again.
TEST_F(InputFiles, NoVesselOrbitsInsideItsBodyOrPastTheStandInsRange) {
  struct Refused {
    const char* rpos;
    const char* message;
  } refused[] = {
      {"6e-320 0 0", "error: a.scn:4: vessel 'C' orbits Earth inside its surface: "},
      {"1000 0 0",
       "error: a.scn:4: vessel 'C' orbits Earth inside its surface: 1000 m from its centre, its "
       "radius is 6371000 m (give a position above the body, or 'STATUS Landed Earth')\n"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.rpos);
    Write("a.scn", std::string("BEGIN_SHIPS\nC:Cargo\n  STATUS Orbiting Earth\n  RPOS ") + c.rpos +
                       "\nEND\nEND_SHIPS\n");
    const CliResult r = RunSim("run a.scn --duration 1 --quiet");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }

  struct Stopped {
    const char* name;
    const char* start;  // RPOS and RVEL
    const char* warning;
    const char* saved;  // STATUS, RPOS and RVEL
  } stopped[] = {
      // 29 km above the ground at 10 km/s down: it hits it after 2.896 s, in the frame that
      // ends at 2.90 s.
      {"falls to the ground", "  RPOS 6400000 0 0\n  RVEL -10000 0 0\n",
       "warning: vessel 'C': reached the surface of Earth at 2.90 s: it stays there, landed\n",
       "  STATUS Landed Earth\n  RPOS 6371000.000 0.000 0.000\n  RVEL 0.0000 0.0000 0.0000\n"},
      // The same fall while it turns at 10 deg/s (not a coasting vessel: the frame takes the
      // full step for it): 29 degrees turned when it lands, and no spin left.
      {"falls to the ground turning", "  RPOS 6400000 0 0\n  RVEL -10000 0 0\n  VROT 10 0 0\n",
       "warning: vessel 'C': reached the surface of Earth at 2.90 s: it stays there, landed\n",
       "  STATUS Landed Earth\n  RPOS 6371000.000 0.000 0.000\n  RVEL 0.0000 0.0000 0.0000\n"
       "  AROT -29.000 0.000 0.000\n  PRPLEVEL"},
      {"flies off at the speed of light", "  RPOS 999999999999999 0 0\n  RVEL 299792458 0 0\n",
       "warning: vessel 'C': went past the stand-in's limit of 1e+15 m from the centre of Earth "
       "at 0.02 s: stopped there\n",
       "  STATUS Orbiting Earth\n  RPOS 1000000000000000.000 0.000 0.000\n"
       "  RVEL 0.0000 0.0000 0.0000\n"},
  };
  for (const Stopped& c : stopped) {
    SCOPED_TRACE(c.name);
    Write("a.scn", std::string("BEGIN_SHIPS\nC:Cargo\n  STATUS Orbiting Earth\n") + c.start +
                       "END\nEND_SHIPS\n");
    const CliResult r = RunSim("run a.scn --duration 10 --quiet --save out.scn");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, c.warning);
    EXPECT_NE(Read("out.scn").find(std::string("C:Cargo\n") + c.saved), std::string::npos)
        << Read("out.scn");
    const CliResult again = RunSim("run out.scn --duration 1 --quiet");
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err, "");
  }
}

// The core ship goes while a joint turns, or while the arm stows: the frozen arm keeps its
// speeds, but nothing moves it; the run ends 2 s after the script, and says why the arm waits.
TEST_F(InputFiles, AnArmWhoseCoreShipWentIsAtRest) {
  Write("a.scn",
        "BEGIN_ENVIRONMENT\n  Gravity Off\nEND_ENVIRONMENT\nBEGIN_FOCUS\n  Ship VEXA1\n"
        "END_FOCUS\nBEGIN_SHIPS\nSTATION:Station\n  RPOS 0 0 0\nEND\nVEXA1:VEXA\n  RPOS 0 0 0\n"
        "  CORE_NAME STATION\n  JOYSTICK_STATUS 1\nEND\nEND_SHIPS\n");
  struct Case {
    const char* name;
    const char* script;
    const char* end;  // the last timeline line and the summary
  } cases[] = {
      {"a joint turns", "0.2 manual pitch 1 3.0\n1.0 delete STATION\n",
       "   5.20 s  VEXA1  waits for its core ship STATION: the run does not wait for it\n"
       "312 frames, 5.20 s simulated in "},
      {"a stow runs", "0.2 manual pitch 1 4.0\n4.5 key S\n5.0 delete STATION\n",
       "   7.00 s  VEXA1  waits for its core ship STATION: the run does not wait for it\n"
       "420 frames, 7.00 s simulated in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("s.vxs", c.script);
    const CliResult r = RunSim("run a.scn --script s.vxs");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("  VEXA1  core ship STATION missing\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.end), std::string::npos) << r.out;
  }
}

TEST_F(InputFiles, ANumberThatIsNotFiniteAndANameNoVesselCanHaveAreToldAsSuch) {
  Write("data/config/vessels/Box.cfg", "ClassName = Box\nMeshName = Box\nMass = 100\n");
  Write("data/meshes/Box.msh", "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\nnan 1 0\n1 0 0\n0 1 2\n");
  Write("a.scn", "BEGIN_SHIPS\nB1:Box\nEND\nEND_SHIPS\n");
  const CliResult mesh =
      RunSim("run a.scn --duration 0.1 --quiet --no-gravity", "VEXA_DATA_ROOT=data");
  EXPECT_EQ(mesh.exitCode, 0) << mesh.err;
  EXPECT_NE(mesh.err.find("warning: data/meshes/Box.msh:5: vertex number 'nan' is not finite\n"),
            std::string::npos)
      << mesh.err;

  Write("a.scn",
        "BEGIN_ENVIRONMENT\n  Gravity Off\nEND_ENVIRONMENT\nBEGIN_SHIPS\nSTATION:Station\n"
        "  RPOS 0 0 0\nEND\nEND_SHIPS\n");
  const std::string name(256, 'N');
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"create " + name + " Cargo near STATION 0 5 0",
       "name of the new vessel is 256 characters long, past the 255 a vessel's name may have"},
      {"create \"" + name + "\" Cargo near STATION 0 5 0",
       "name of the new vessel is 256 characters long"},
      {"focus " + name, "vessel name is 256 characters long"},
      {"thrust " + name + " 0 1 5", "vessel name is 256 characters long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 8));
    Write("s.vxs", "0.5 print started\n2 " + c.line + "\n");
    const CliResult r = RunSim("run a.scn --script s.vxs --duration 86400");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("error: s.vxs:2: " + c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("started"), std::string::npos) << r.out;
  }
}

}  // namespace
