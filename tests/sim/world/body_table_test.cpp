// The body table: "Name = GM [RADIUS]" lines read without regard to case, and every malformed line
// refused with its file and line.
#include "sim/world/body_table.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/base/diagnostics.h"
#include "tests/support/sim_fixture.h"

namespace {

// One text covers several forms a line may take: a whole-line comment, a blank line, a comment
// after the values, and an indented entry with no spaces around the equals sign. Lookups ignore
// case, but the entry keeps the spelling it had in the text.
TEST(SimBodyTable, ReadsNamesAndGmWithoutRegardToCase) {
  const sim::BodyTable table = sim::BodyTable::Parse(
      "; bodies\n\nEarth = 3.986004418e14 6.371e6  ; m^3/s^2, m\n  moon=4.9028e12\n", "bodies.cfg");
  // An assertion, not an expectation: the checks below dereference what Find returns, so a null
  // has to end the test here.
  ASSERT_NE(table.Find("EARTH"), nullptr);
  EXPECT_EQ(table.Find("earth")->name, "Earth");
  EXPECT_EQ(table.Find("Earth")->gm, 3.986004418e14);
  EXPECT_EQ(table.Find("Earth")->radius, 6371000.0);
  ASSERT_NE(table.Find("Moon"), nullptr);
  EXPECT_EQ(table.Find("Moon")->gm, 4.9028e12);
  EXPECT_EQ(table.Find("Moon")->radius, 0.0);  // no surface given
  EXPECT_EQ(table.Find("Mars"), nullptr);
}

TEST(SimBodyTable, AMissingFileIsAnEmptyTable) {
  simtest::TempDir dir;
  // Nothing was written to the fresh directory, so the path names no file. Read must return
  // normally, since an exception would fail the test.
  const sim::BodyTable table = sim::BodyTable::Read(dir / "bodies.cfg");
  EXPECT_TRUE(table.Empty());
  EXPECT_EQ(table.Find("Earth"), nullptr);
}

TEST(SimBodyTable, RefusesBadLinesWithFileAndLine) {
  struct Case {
    const char* text;
    int line;
    // Looked for as a substring, so a row may stop early: most GM rows end at "above 0" and leave
    // the unit and the quoted value to the 'heavy' row.
    const char* message;
  } cases[] = {
      {"Earth = 3.986e14\nMoon 4.9e12\n", 2, "expected 'Name = GM'"},
      {"= 3.986e14\n", 1, "expected one word as the body's name"},
      {"Alpha Centauri = 1e20\n", 1, "expected one word as the body's name"},
      {"Earth = heavy\n", 1,
       "GM of 'Earth' must be a finite number above 0 (m^3/s^2), got 'heavy'"},
      {"Earth = 0\n", 1, "GM of 'Earth' must be a finite number above 0"},
      {"Earth = -3.986e14\n", 1, "GM of 'Earth' must be a finite number above 0"},
      {"Earth = inf\n", 1, "GM of 'Earth' must be a finite number above 0"},
      {"Earth = nan\n", 1, "GM of 'Earth' must be a finite number above 0"},
      {"Earth = 1e400\n", 1, "GM of 'Earth' must be a finite number above 0"},
      {"Earth = 3.986e14\n; again\nEARTH = 3.986e14\n", 3, "body 'EARTH' is given twice"},
      {"Earth = 3.986e14 big\n", 1,
       "radius of 'Earth' must be a finite number of m, 0 or more, got 'big'"},
      {"Earth = 3.986e14 -6.371e6\n", 1, "radius of 'Earth' must be a finite number of m"},
      {"Earth = 3.986e14 nan\n", 1, "radius of 'Earth' must be a finite number of m"},
      {"Earth = 3.986e14 6.371e6 1\n", 1,
       "expected 'Name = GM [RADIUS]', got 'Earth = 3.986e14 6.371e6 1'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      sim::BodyTable::Parse(c.text, "bodies.cfg");
      // Reached only when Parse accepts the text. The failure is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const sim::InputError& e) {
      EXPECT_EQ(e.Where().line, c.line);
      // The position must also stand in the text, directly before the message; the first row looks
      // for "bodies.cfg:2: expected 'Name = GM'".
      EXPECT_NE(
          std::string(e.what()).find("bodies.cfg:" + std::to_string(c.line) + ": " + c.message),
          std::string::npos)
          << e.what();
    }
  }
}

// A scenario in gravity needs the table: without one, an orbiting vessel is refused and
// the message says where the table should be.
TEST(SimBodyTable, AScenarioInGravityNamesTheMissingTable) {
  simtest::TempDir data;
  // The vessel class is supplied so that the body table is the one thing the load lacks.
  simtest::WriteFile(data / "config" / "vessels" / "Plain.cfg", "Mass = 100\n");
  sim::WorldDef def;
  def.dataRoot = data.Path();
  simtest::SimHarness h(def);
  try {
    // The block has no STATUS line, yet the refusal must name Earth, so a vessel that states no
    // body is taken to orbit the Earth.
    h.Load("BEGIN_SHIPS\nP:Plain\n  RPOS 7e6 0 0\nEND\nEND_SHIPS\n");
    ADD_FAILURE() << "accepted";
  } catch (const sim::InputError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find((data / "config" / "bodies.cfg").string()), std::string::npos) << what;
    EXPECT_NE(what.find("no body 'Earth'"), std::string::npos) << what;
    EXPECT_NE(what.find("missing or empty"), std::string::npos) << what;
  }
  // A refused load must not leave the vessel behind in the world.
  EXPECT_EQ(h.World().VesselCount(), 0u);
}

}  // namespace
