// Scenario files: a load and a save give back the user's text; broken files are refused
#include <numbers>
// with their file and line; a failed save leaves the old file whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "sim/base/diagnostics.h"
#include "sim/files/scenario_document.h"
#include "sim/world/vessel.h"
#include "tests/support/sim_fixture.h"

namespace {

using simtest::SimHarness;

// Canonical text, as the stand-in writes it: a save of its load must give it back. In free
// space, so that motion over a minute is easy to state.
constexpr const char* kScenario =
    "BEGIN_DESC\n"
    "Berthing practice; the tug holds the box at its nose.\n"
    "  Ünïcödé ☂ text; and semicolons ; stay.\n"
    "END_DESC\n"
    "\n"
    "BEGIN_ENVIRONMENT\n"
    "  System Sol\n"
    "  Date MJD 51983.5000000000\n"
    "  Gravity Off\n"
    "END_ENVIRONMENT\n"
    "\n"
    "BEGIN_FOCUS\n"
    "  Ship Tug1\n"
    "END_FOCUS\n"
    "\n"
    "BEGIN_CAMERA\n"
    "  TARGET Tug1\n"
    "  MODE Cockpit\n"
    "  FOV 50.00\n"
    "  BEGIN_PRESET\n"
    "    Cockpit:Tug1 50.00\n"
    "  END_PRESET\n"
    "END_CAMERA\n"
    "\n"
    "BEGIN_MFD Left\n"
    "  TYPE Orbit\n"
    "  REF Earth\n"
    "END_MFD\n"
    "\n"
    "BEGIN_SHIPS\n"
    "ISS:Station\n"
    "  STATUS Orbiting Earth\n"
    "  RPOS 100.000 -20.500 3000.250\n"
    "  RVEL 0.0000 0.0000 1.5000\n"
    "  AROT 10.000 -20.000 30.000\n"
    "  VROT 0.0000 0.5000 0.0000\n"
    "  AFCMODE 7\n"
    "  DOCKINFO 1:0,Tug1\n"
    "  IDS 0:588 100\n"
    "  NAVFREQ 0 0\n"
    "END\n"
    "Tug1:Tug\n"
    "  STATUS Orbiting Earth\n"
    "  RPOS 0.000 0.000 0.000\n"
    "  RVEL 0.0000 0.0000 0.0000\n"
    "  AROT 0.000 0.000 0.000\n"
    "  RCSMODE 2\n"
    "  PRPLEVEL 0:0.750000\n"
    "  THLEVEL 1:0.250000 3:-0.500000\n"
    "  DOCKINFO 0:1,ISS\n"
    "  XPDR 12\n"
    "END\n"
    "Box:Cargo\n"
    "  STATUS Orbiting Earth\n"
    "  RPOS 0.000 0.000 4.300\n"
    "  RVEL 0.0000 0.0000 0.0000\n"
    "  AROT 90.000 0.000 0.000\n"
    "  ATTACHED 0:0,Tug1\n"
    "  PRPLEVEL 0:1.000000\n"
    "END\n"
    "END_SHIPS\n"
    "\n"
    "BEGIN_ExtMFD\n"
    "  Some plug-in state; kept\n"
    "END\n";

// The second harness starts from an empty world, so nothing left over from the first load can help
// it. The first check does not stop the test, so if the two texts differ, the second part still
// shows whether the writer's own text stays the same from one save to the next.
TEST(SimScenario, SaveOfALoadGivesBackTheText) {
  SimHarness h;
  h.Load(kScenario);
  std::string saved = h.Save();
  EXPECT_EQ(saved, kScenario);

  SimHarness again;
  again.Load(saved);
  EXPECT_EQ(again.Save(), saved);
}

// Looks at the world itself, because a loader that only kept the text and gave it back would pass
// the round trip above.
TEST(SimScenario, LoadSetsStateLinksAndFocus) {
  SimHarness h;
  h.Load(kScenario);
  sim::World& w = h.World();
  // Stops here on a wrong count, since the lookups by name below rely on these vessels being
  // there.
  ASSERT_EQ(w.VesselCount(), 3u);
  EXPECT_EQ(w.Focus(), &h.Vessel("Tug1"));
  // The link comes from the Box's own line "ATTACHED 0:0,Tug1": the child names its parent.
  EXPECT_EQ(h.Vessel("Box").Parent(), &h.Vessel("Tug1"));
  // Both sides of the docking are checked. ISS says "1:0,Tug1" and Tug1 says "0:1,ISS", so dock 1
  // of ISS holds dock 0 of the tug, and each dock must answer with the other vessel's handle.
  EXPECT_EQ(h.Vessel("ISS").Interface()->DockingStatus(1), h.Vessel("Tug1").Handle());
  EXPECT_EQ(h.Vessel("Tug1").Interface()->DockingStatus(0), h.Vessel("ISS").Handle());
  EXPECT_DOUBLE_EQ(h.Vessel("Tug1").Propellant()[0].level, 0.75);
  // The file gives thruster 3 the level -0.500000, so a negative level must survive the load and
  // not be cut to zero.
  EXPECT_DOUBLE_EQ(h.Vessel("Tug1").ThrusterAt(3)->level, -0.5);
  VECTOR3 pos = h.Vessel("ISS").GlobalPos();
  EXPECT_DOUBLE_EQ(pos.z, 3000.25);
  // The file holds degrees per second and the world radians per second: 0.5 becomes about
  // 0.0087266. The conversion may round, hence the tolerance.
  EXPECT_NEAR(h.Vessel("ISS").AngularVel().y, 0.5 * std::numbers::pi / 180, 1e-12);
  EXPECT_TRUE(w.CameraInternal());
}

// Gravity is off in this scenario, so a vessel under no force moves in a straight line and the
// saved position can be worked out by hand.
TEST(SimScenario, SaveAfterStepsUpdatesDateFocusAndMotionOnly) {
  SimHarness h;
  h.Load(kScenario);
  // The file gave the focus to Tug1. Moving it to the Box proves that the save writes the present
  // focus and not the block it once read.
  h.World().SetFocus(&h.Vessel("Box"));
  // Sixty steps of one second make one minute, which is 60 / 86400 = 0.0006944444 of a day on the
  // MJD date.
  h.Step(60, 1.0);
  std::string saved = h.Save();
  // The searched text runs from the indent to the line end, so a date with more or fewer decimals
  // does not match.
  EXPECT_NE(saved.find("  Date MJD 51983.5006944444\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("  Ship Box\n"), std::string::npos);
  // ISS moves at 1.5 m/s along z: 3000.250 + 60 * 1.5 = 3090.250, while x and y stay as they were.
  EXPECT_NE(saved.find("  RPOS 100.000 -20.500 3090.250\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Ünïcödé ☂ text; and semicolons ; stay."), std::string::npos);
  // The simulator has no use for this block, yet it must come out unchanged even when other parts
  // of the file are written anew.
  EXPECT_NE(saved.find("BEGIN_ExtMFD\n  Some plug-in state; kept\nEND\n"), std::string::npos);
}

// Compares the whole file, so a single line written with a bare "\n" among the "\r\n" ones fails
// the test.
TEST(SimScenario, CrlfFilesKeepTheirLineEnds) {
  std::string text = kScenario;
  std::string crlf;
  for (char c : text) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
  SimHarness h;
  h.Load(crlf);
  EXPECT_EQ(h.Save(), crlf);
}

// One refused file, with the place and the words its error must give.
struct BrokenCase {
  // Also becomes the last part of the test's name, so it must be unique in the list and made of
  // letters and digits only.
  const char* name;
  // A std::string and not a C string, since one case holds a zero byte and another is put together
  // at run time.
  std::string ships;  // the BEGIN_SHIPS block and what follows
  int line;           // in the whole file; the two lines of kHead come first
  // Only a part of the error text; it is searched for, not compared whole.
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kHead = "BEGIN_ENVIRONMENT\nEND_ENVIRONMENT\n";

class SimScenarioBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(SimScenarioBroken, IsRefusedWithFileAndLine) {
  const BrokenCase& c = GetParam();
  SimHarness h;
  // Caught by hand because the checks need the exception's contents, which EXPECT_THROW does not
  // hand over.
  try {
    h.Load(std::string(kHead) + c.ships, "broken.scn");
    // FAIL returns from the test, so the vessel count below is checked only after a refusal.
    FAIL() << "accepted";
  } catch (const sim::InputError& e) {
    EXPECT_EQ(e.Where().line, c.line) << e.what();
    EXPECT_NE(std::string(e.what()).find("broken.scn:" + std::to_string(c.line) + ": "),
              std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
  // In UnknownClass the vessel A is sound and only B, two lines later, is wrong; still neither may
  // exist afterwards.
  EXPECT_EQ(h.World().VesselCount(), 0u) << "a refused file creates no vessel";
}

// A block that is never closed is reported at the line that opens it, a bad value at its own line.
// DuplicateName shows that names differing only in case clash. Without a STATUS line a vessel
// belongs to Earth, and without RPOS it sits at the centre, so AtTheCentreWithoutAPosition is
// reported at the vessel's first line, while AtTheBodysCentre points to the RPOS line. The NulByte
// text is passed with a length because a C string would end at its zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimScenarioBroken,
    ::testing::Values(
        BrokenCase{"MissingEnd", "BEGIN_SHIPS\nA:Cargo\n  RPOS 0 0 0\nEND_SHIPS\n", 4,
                   "without END"},
        BrokenCase{"MissingEndShips", "BEGIN_SHIPS\nA:Cargo\nEND\n", 3, "without END_SHIPS"},
        BrokenCase{"EmptyName", "BEGIN_SHIPS\n  :Cargo\nEND\nEND_SHIPS\n", 4, "without a name"},
        BrokenCase{"LongName", "BEGIN_SHIPS\n" + std::string(256, 'n') + ":Cargo\nEND\nEND_SHIPS\n",
                   4, "longer than 255"},
        BrokenCase{"UnknownClass", "BEGIN_SHIPS\nA:Cargo\nEND\nB:NoSuchClass\nEND\nEND_SHIPS\n", 6,
                   "unknown vessel class 'NoSuchClass'"},
        BrokenCase{"NulByte",
                   std::string("BEGIN_SHIPS\nA:Cargo\n  RPOS 0 0\0 0\nEND\nEND_SHIPS\n", 44), 5,
                   "binary"},
        BrokenCase{"InvalidUtf8", "BEGIN_SHIPS\nA:Cargo\n  XPDR \xff\xfe\nEND\nEND_SHIPS\n", 5,
                   "binary"},
        BrokenCase{"BadNumber",
                   "BEGIN_SHIPS\nA:Cargo\n  STATUS Orbiting Earth\n  RPOS 1 x 3\nEND\nEND_SHIPS\n",
                   6, "RPOS: expected three numbers"},
        BrokenCase{"BadLevel", "BEGIN_SHIPS\nA:Cargo\n  PRPLEVEL 0:full\nEND\nEND_SHIPS\n", 5,
                   "PRPLEVEL: expected 'id:level'"},
        BrokenCase{"NotANumber", "BEGIN_SHIPS\nA:Cargo\n  RVEL 0 nan 0\nEND\nEND_SHIPS\n", 5,
                   "RVEL: expected three numbers, got '0 nan 0' ('nan' is not a finite number)"},
        BrokenCase{"Infinite", "BEGIN_SHIPS\nA:Cargo\n  AROT inf 0 0\nEND\nEND_SHIPS\n", 5,
                   "'inf' is not a finite number"},
        BrokenCase{"PastTheDoubles", "BEGIN_SHIPS\nA:Cargo\n  RPOS 1e400 0 0\nEND\nEND_SHIPS\n", 5,
                   "'1e400' is too large for a number"},
        BrokenCase{"LevelNotFinite", "BEGIN_SHIPS\nA:Tug\n  THLEVEL 0:nan\nEND\nEND_SHIPS\n", 5,
                   "THLEVEL: expected 'id:level'"},
        BrokenCase{"DateNotFinite",
                   "BEGIN_SHIPS\nA:Cargo\nEND\nEND_SHIPS\nBEGIN_ENVIRONMENT\n  Date MJD nan\n"
                   "END_ENVIRONMENT\n",
                   8, "Date: 'nan' is not a finite number"},
        BrokenCase{"DuplicateName", "BEGIN_SHIPS\nA:Cargo\nEND\na:Tug\nEND\nEND_SHIPS\n", 6,
                   "second vessel named 'a'"},
        BrokenCase{
            "UnknownBody",
            "BEGIN_SHIPS\nA:Cargo\n  RPOS 7e6 0 0\n  STATUS Orbiting Vulcan\nEND\nEND_SHIPS\n", 6,
            "STATUS: unknown body 'Vulcan'"},
        BrokenCase{"StatusWithoutBody", "BEGIN_SHIPS\nA:Cargo\n  STATUS Orbiting\nEND\nEND_SHIPS\n",
                   5, "STATUS: expected 'Orbiting BODY' or 'Landed BODY'"},
        BrokenCase{"StatusNeitherOrbitingNorLanded",
                   "BEGIN_SHIPS\nA:Cargo\n  STATUS Drifting Earth\nEND\nEND_SHIPS\n", 5,
                   "STATUS: expected 'Orbiting BODY' or 'Landed BODY'"},
        BrokenCase{"AtTheBodysCentre",
                   "BEGIN_SHIPS\nA:Cargo\n  STATUS Orbiting Moon\n  RPOS 0 0 0\n  RVEL 0 1 0\n"
                   "END\nEND_SHIPS\n",
                   6, "vessel 'A' orbits Moon at its centre"},
        BrokenCase{"AtTheCentreWithoutAPosition",
                   "BEGIN_SHIPS\nA:Cargo\nEND\nB:Cargo\n  RVEL 0 1 0\nEND\nEND_SHIPS\n", 4,
                   "vessel 'A' orbits Earth at its centre"},
        BrokenCase{"BadGravitySetting",
                   "BEGIN_ENVIRONMENT\n  Gravity maybe\nEND_ENVIRONMENT\n"
                   "BEGIN_SHIPS\nA:Cargo\n  RPOS 7e6 0 0\nEND\nEND_SHIPS\n",
                   4, "Gravity: expected 'Gravity On' or 'Gravity Off'"},
        BrokenCase{"TwoShipLists",
                   "BEGIN_SHIPS\nA:Cargo\nEND\nEND_SHIPS\nBEGIN_SHIPS\nB:Cargo\nEND\nEND_SHIPS\n",
                   7, "a second BEGIN_SHIPS block"},
        BrokenCase{"UnclosedBlock",
                   "BEGIN_MFD Left\n  TYPE Orbit\nBEGIN_SHIPS\nA:Cargo\nEND\nEND_SHIPS\n", 3,
                   "without END_MFD"}),
    [](const auto& info) { return std::string(info.param.name); });

// Values the stand-in cannot carry are limited with a warning, and every number is saved
// whole (no cut to a fixed buffer).
TEST(SimScenario, ValuesPastTheLimitsAreLimitedWithAWarning) {
  // The limit holds for the length of the vector, and its direction is kept. Three rates of 1e308
  // have the length 1.73205e+308, though squaring one of them already overflows a double. Cut to
  // 36000 deg/s, each becomes 36000 / 1.73205 = 20784.6097. For RVEL the warning names the length,
  // 1e+300, while the saved y keeps its minus sign.
  struct Case {
    const char* line;
    const char* warning;
    const char* saved;
  } cases[] = {
      {"RPOS 1e70 0 0", "RPOS: 1e+70 m is past the stand-in's limit of 1e+15 m",
       "RPOS 1000000000000000.000 0.000 0.000"},
      {"RVEL 0 -1e300 0", "RVEL: 1e+300 m/s is past", "RVEL 0.0000 -299792458.0000 0.0000"},
      {"VROT 1e308 1e308 1e308", "VROT: 1.73205e+308 deg/s is past",
       "VROT 20784.6097 20784.6097 20784.6097"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new world for each case, since warnings gather in the world and the count below must be
    // exactly one.
    SimHarness h;
    // In free space, where a vessel may rest at the origin.
    h.Load(
        std::string("BEGIN_ENVIRONMENT\n  Gravity Off\nEND_ENVIRONMENT\nBEGIN_SHIPS\nA:Cargo\n  ") +
            c.line + "\nEND\nEND_SHIPS\n",
        "big.scn");
    const auto& warnings = h.World().Warnings().Items();
    ASSERT_EQ(warnings.size(), 1u);
    // The vessel's line is the sixth: three lines of environment, BEGIN_SHIPS and "A:Cargo" come
    // before it.
    EXPECT_NE(warnings[0].Text().find(std::string("big.scn:6: ") + c.warning), std::string::npos)
        << warnings[0].Text();
    EXPECT_NE(h.Save().find(c.saved), std::string::npos) << h.Save();
  }
}

TEST(SimScenario, FailedSaveLeavesTheOldFileWhole) {
  SimHarness h;
  h.Load(kScenario);
  // A folder of its own, so that the count of files at the end sees nothing but the target and
  // what the save may have left.
  const std::filesystem::path dir = h.Temp() / "out";
  std::filesystem::create_directories(dir);
  const std::filesystem::path target = dir / "keep.scn";
  simtest::WriteFile(target, "OLD CONTENT\n");

  // Writes beyond 16 bytes fail (as on a full disk), for root too.
  struct rlimit old {};
  // The limit belongs to the whole process, so the old one is kept to be put back for the tests
  // that follow.
  getrlimit(RLIMIT_FSIZE, &old);
  // By default SIGXFSZ ends the process. When it is ignored, the write fails with an error
  // instead, which is what the save has to handle.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  // Copying the old limits keeps the hard one. Only the soft limit is lowered, and that may be
  // raised again without special rights.
  struct rlimit tiny = old;
  tiny.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &tiny);
  bool failed = false;
  try {
    h.World().SaveScenario(target);
  } catch (const sim::InputError& e) {
    // A flag, not a FAIL in the try block: returning early would leave the tiny limit in force.
    failed = true;
    // The error must name the file the user asked for, not one used on the way.
    EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
  }
  // Lifted before the remaining checks, because the limit would also hit a test report written to
  // a file.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(failed);
  EXPECT_EQ(simtest::ReadFile(target), "OLD CONTENT\n");
  size_t files = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

// The two targets fail in different ways: one parent folder does not exist, the other is an
// ordinary file.
TEST(SimScenario, SaveIntoAMissingOrBogusFolderIsAnError) {
  SimHarness h;
  h.Load(kScenario);
  simtest::WriteFile(h.Temp() / "plain-file", "x");
  for (const std::filesystem::path& target :
       {h.Temp() / "no-such-folder" / "a.scn", h.Temp() / "plain-file" / "a.scn"}) {
    // Only sim::InputError passes; a std::filesystem error that escapes from the save fails the
    // test.
    EXPECT_THROW(h.World().SaveScenario(target), sim::InputError) << target;
    // A path below an ordinary file counts as not existing and does not throw here. For the first
    // target this also shows that the save does not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(target));
  }
}

// A vessel reads its block line by line: a line of any length comes to it whole, and a
// generic vessel's line it does not know is saved as it stands.
TEST(SimScenario, KeyLinesOfAnyLengthComeBackWhole) {
  // The values lie on both sides of 128 and far beyond it; the key and its space add 15 characters
  // to each.
  for (size_t length : {1u, 126u, 127u, 128u, 129u, 300u, 5000u}) {
    SCOPED_TRACE(length);
    const std::string kept = "MYPLUGIN_STATE " + std::string(length, 'x');
    SimHarness h(simtest::FreeSpaceWorldDef());
    // RPOS follows the long line on purpose: if the reader split that line or lost its place, the
    // position would come out wrong.
    h.Load("BEGIN_SHIPS\nFirst:Cargo\n  " + kept + "\n  RPOS 1 2 3\nEND\nEND_SHIPS\n");
    EXPECT_EQ(h.Vessel("First").GlobalPos().z, 3.0);
    // One entry, without the indent: the line was neither cut in pieces nor joined with its
    // neighbour.
    ASSERT_EQ(h.Vessel("First").Generic().keptLines, std::vector<std::string>{kept});
    // In the file the line stood before RPOS, but the save puts it last, just ahead of END.
    EXPECT_NE(h.Save().find("\n  " + kept + "\nEND\n"), std::string::npos);
  }
}

TEST(SimScenario, FocusDefaultsToTheFirstVessel) {
  SimHarness h(simtest::FreeSpaceWorldDef());  // the vessels sit at the origin
  h.Load("BEGIN_SHIPS\nFirst:Cargo\nEND\nSecond:Tug\nEND\nEND_SHIPS\n");
  EXPECT_EQ(h.World().Focus(), &h.Vessel("First"));
  std::string saved = h.Save();
  // The default focus is a choice of the loader, and writing it would add a block the user never
  // had.
  EXPECT_EQ(saved.find("BEGIN_FOCUS"), std::string::npos)
      << "the file named no focus and needs none";
  // The vessel had no STATUS line; the save writes out the default body.
  EXPECT_NE(saved.find("First:Cargo\n  STATUS Orbiting Earth\n"), std::string::npos) << saved;
}

}  // namespace

// What users get wrong and the simulator carries on after is a warning with its line: a
// line that no vessel block holds (kept for the save all the same), and a focus block
// naming a vessel that is not there (the first vessel gets the focus).
TEST(SimScenario, UnknownLinesAndAMissingFocusAreWarnedAboutWithTheirLine) {
  struct Case {
    const char* name;
    const char* focus;    // the focus block's lines
    const char* lines;    // of the vessel First, a generic one
    const char* warning;  // empty: none
  } cases[] = {
      {"typing error", "", "  ROPS 1 2 3\n",
       "w.scn:6: unknown line 'ROPS 1 2 3' in the block of 'First': kept as it stands"},
      {"plug-in key", "", "  MYPLUGIN_STATE 4\n", "w.scn:6: unknown line 'MYPLUGIN_STATE 4'"},
      {"simulator's own keys", "", "  IDS 0:588 100\n  navfreq 0 0\n  XPDR 12\n", ""},
      {"focus on nobody", "BEGIN_FOCUS\n  Ship Nobody\nEND_FOCUS\n", "",
       "w.scn:2: the focus block names 'Nobody', but no vessel has that name: the focus goes "
       "to 'First', the first vessel"},
      {"focus without a name", "BEGIN_FOCUS\n  Ship\nEND_FOCUS\n", "",
       "w.scn:2: the focus block's Ship line names no vessel: the focus goes to 'First'"},
      {"focus in another case", "BEGIN_FOCUS\n  Ship second\nEND_FOCUS\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimHarness h(simtest::FreeSpaceWorldDef());
    // The rows fall into two groups by this text: an empty one tests a line of the vessel, any
    // other tests the focus block.
    const std::string focus = c.focus;
    // The vessel's own lines start at line 6, with or without a focus block.
    const std::string padding = focus.empty() ? "\n\n\n" : "";
    h.Load(focus + padding + "BEGIN_SHIPS\nFirst:Cargo\n" + c.lines +
               "END\nSecond:Tug\nEND\nEND_SHIPS\n",
           "w.scn");
    const auto& warnings = h.World().Warnings().Items();
    if (std::string(c.warning).empty()) {
      // The streamed text is evaluated only when the check fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(warnings.empty()) << warnings.front().Text();
      continue;
    }
    // Exactly one warning: a single mistake must not be reported twice, and the index below needs
    // an entry.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].Text().find(c.warning), std::string::npos) << warnings[0].Text();
    if (focus.empty()) {
      EXPECT_NE(h.Save().find(c.lines), std::string::npos) << "kept for the save";
    } else {
      // Both faulty focus blocks fall back to the first vessel. The row with "second" in lower
      // case gave no warning and has already left the loop.
      EXPECT_EQ(h.World().Focus(), &h.Vessel("First"));
    }
  }
}
