/*
 * Feeds short texts to ParseScript and checks the events, run settings and error messages that
 * result. An event keeps its action in a variant, so std::get also checks the verb: it throws, and
 * the test fails, if the action has another type. Times and line numbers sit beside the action,
 * and LastTime and EndTime are worked out from the whole script. Refused input is expected as an
 * InputError whose message begins with the file name and line. Dialog actions are also written
 * back as text and parsed a second time.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "sim/base/diagnostics.h"
#include "sim/input/script.h"

namespace {

using sim::ParseScript;

TEST(ScriptParser, ReadsEveryVerbWithCommentsAndBlankLines) {
  // The sample mixes both comment signs, a blank line, a CRLF line end and an upper-case verb, so
  // each of these has to be handled without disturbing its neighbours.
  const sim::Script s = ParseScript(
      "# demo\n"
      "\n"
      "; another comment\n"
      "0.5 key g   ; next mode\n"
      "1   hold CTRL+kp_add 1.5\r\n"
      "2.0 manual pitch -0.5 2\n"
      "2.0 MANUAL yawleft 0.25 1\n"
      "3 focus VEXA1\n"
      "4 save out dir/a.scn # at the end\n"
      "5 print stow; then %s %n\n",
      "demo.vxs");
  ASSERT_EQ(s.events.size(), 7u);
  EXPECT_EQ(s.events[0].line, 4);
  EXPECT_EQ(std::get<sim::KeyPressEvent>(s.events[0].action).chord.key, 0x22u);
  const auto& hold = std::get<sim::KeyHoldEvent>(s.events[1].action);
  EXPECT_EQ(hold.chord.key, 0x4Eu);
  EXPECT_EQ(hold.chord.modifiers, std::vector<DWORD>{0x1D});
  EXPECT_DOUBLE_EQ(hold.seconds, 1.5);
  const auto& pitch = std::get<sim::ManualEvent>(s.events[2].action);
  EXPECT_EQ(pitch.group, THGROUP_ATT_PITCHDOWN);  // a negative pitch is pitch down
  // The sign is spent on choosing the group, so -0.5 arrives as pitch down with level 0.5, and the
  // opposite group is carried in cleared.
  EXPECT_EQ(pitch.cleared, THGROUP_ATT_PITCHUP);
  EXPECT_DOUBLE_EQ(pitch.level, 0.5);
  EXPECT_EQ(std::get<sim::ManualEvent>(s.events[3].action).group, THGROUP_ATT_YAWLEFT);
  EXPECT_EQ(std::get<sim::FocusEvent>(s.events[4].action).vessel, "VEXA1");
  // A file name runs to the end of the line and may hold blanks; the comment and the blank before
  // it are cut off.
  EXPECT_EQ(std::get<sim::SaveEvent>(s.events[5].action).file, "out dir/a.scn");
  // Text is kept as it stands: never a format string.
  EXPECT_EQ(std::get<sim::PrintEvent>(s.events[6].action).text, "stow; then %s %n");
  // This is the start time of the last event, with no durations added; EndTime is the one that
  // counts those.
  EXPECT_DOUBLE_EQ(s.LastTime(), 5.0);
}

// Names may hold blanks: delete takes the rest of the line, create takes a quoted name.
TEST(ScriptParser, ReadsDeleteAndCreateWithNamesThatHoldBlanks) {
  const sim::Script s = ParseScript(
      "1 delete MY STATION   ; gone\n"
      "2 create \"MY STATION\" Station NEAR VEXA1 0 -2.5 1e3\n"
      "3 delete \"MY STATION\"\n"
      "4 create Box Cargo near \"MY STATION\" 1 2 3\n"
      "5 focus \"MY STATION\"\n",
      "t.vxs");
  ASSERT_EQ(s.events.size(), 5u);
  EXPECT_EQ(std::get<sim::FocusEvent>(s.events[4].action).vessel, "MY STATION");
  EXPECT_EQ(std::get<sim::DeleteEvent>(s.events[0].action).vessel, "MY STATION");
  const auto& create = std::get<sim::CreateEvent>(s.events[1].action);
  EXPECT_EQ(create.vessel, "MY STATION");
  EXPECT_EQ(create.className, "Station");
  // The keyword is accepted in either case, while the vessel name after it keeps its own spelling.
  EXPECT_EQ(create.near, "VEXA1");
  EXPECT_DOUBLE_EQ(create.offset.y, -2.5);
  EXPECT_DOUBLE_EQ(create.offset.z, 1000.0);
  EXPECT_EQ(std::get<sim::DeleteEvent>(s.events[2].action).vessel, "MY STATION");
  EXPECT_EQ(std::get<sim::CreateEvent>(s.events[3].action).near, "MY STATION");
  // Quotes are added only where a blank would split the name, so a plain name stays as it is and
  // both forms can be put back into a script.
  EXPECT_EQ(sim::ScriptName("MY STATION"), "\"MY STATION\"");
  EXPECT_EQ(sim::ScriptName("VEXA1"), "VEXA1");
}

TEST(ScriptParser, ReadsTheHeadUpDisplayVerbs) {
  const sim::Script s = ParseScript(
      "1 hud off\n"
      "1 HUD On   ; again\n"
      "2 hud png pictures/at two.png\n"
      "3 view -5 2.5\n"
      "4 mfd Right 0\n",
      "h.vxs");
  // Two events share time 1: equal times are allowed, and only a step back in time is an error.
  ASSERT_EQ(s.events.size(), 5u);
  EXPECT_FALSE(std::get<sim::HudEvent>(s.events[0].action).on);
  EXPECT_TRUE(std::get<sim::HudEvent>(s.events[1].action).on);
  EXPECT_EQ(std::get<sim::HudPictureEvent>(s.events[2].action).file, "pictures/at two.png");
  const auto& view = std::get<sim::ViewEvent>(s.events[3].action);
  EXPECT_DOUBLE_EQ(view.azimuthDeg, -5);
  EXPECT_DOUBLE_EQ(view.elevationDeg, 2.5);
  const auto& mfd = std::get<sim::MfdEvent>(s.events[4].action);
  // The display name is matched without regard to case, and mode number 0 is the same value as
  // MFD_NONE.
  EXPECT_EQ(mfd.mfd, MFD_RIGHT);
  EXPECT_EQ(mfd.mode, MFD_NONE);
}

TEST(ScriptParser, SignedPairsPickTheirSide) {
  struct Case {
    const char* line;
    THGROUP_TYPE group;
  } cases[] = {
      {"0 manual pitch 0.5 1", THGROUP_ATT_PITCHUP},
      {"0 manual pitch -0.5 1", THGROUP_ATT_PITCHDOWN},
      {"0 manual yaw 0.5 1", THGROUP_ATT_YAWRIGHT},
      {"0 manual yaw -0.5 1", THGROUP_ATT_YAWLEFT},
      {"0 manual bank 0.5 1", THGROUP_ATT_BANKRIGHT},
      {"0 manual bank -0.5 1", THGROUP_ATT_BANKLEFT},
  };
  for (const Case& c : cases) {
    const auto s = ParseScript(c.line, "t.vxs");
    // Using at(0) makes a line that yields no event throw, where plain indexing would be
    // undefined.
    EXPECT_EQ(std::get<sim::ManualEvent>(s.events.at(0).action).group, c.group) << c.line;
  }
}

TEST(ScriptParser, ErrorsNameFileLineAndWhatIsWrong) {
  struct Case {
    // A std::string is needed because one case holds a NUL: "1 print a", the NUL and "b" make 11
    // characters, and a C string would stop after 9. The other binary case splits its literal
    // because the E after \x7f would be read as one more hex digit.
    std::string text;
    std::string message;
  } cases[] = {
      {"1 jump G", "s.vxs:1: unknown verb 'jump'"},
      {"# ok\nabc key G", "s.vxs:2: bad number 'abc' for time (s)"},
      {"1 key", "s.vxs:1: missing key name"},
      {"1 key FOO", "s.vxs:1: unknown key 'FOO'"},
      {"1 key CTRL+", "s.vxs:1: unknown key 'CTRL+'"},
      {"1 hold G", "s.vxs:1: missing duration (s)"},
      {"1 hold G -2", "s.vxs:1: negative duration -2 s"},
      {"1 hold G 0", "s.vxs:1: duration must be above 0 s"},
      {"1 manual pitchup 0.5 -1", "s.vxs:1: negative duration -1 s"},
      {"1 manual pitchup -0.5 1", "s.vxs:1: negative level -0.5 for pitchup"},
      {"1 manual roll 0.5 1", "s.vxs:1: unknown manual control group 'roll'"},
      {"1 manual pitch x 1", "s.vxs:1: bad number 'x' for level"},
      {"1 manual pitch nan 1", "s.vxs:1: bad number 'nan' for level"},
      {"2 key G\n\n1 key G", "s.vxs:3: time 1 s goes back (the previous event is at 2 s)"},
      {"-1 key G", "s.vxs:1: negative time -1 s"},
      {"1", "s.vxs:1: missing verb after the time"},
      {"1 focus", "s.vxs:1: missing vessel name"},
      {"1 save", "s.vxs:1: missing file name"},
      {"1 key G H", "s.vxs:1: unexpected 'H' at the end of the line"},
      {"1 delete", "s.vxs:1: missing vessel name"},
      {"1 delete \"A B\" C", "s.vxs:1: unexpected 'C' at the end of the line"},
      {"1 create", "s.vxs:1: missing name of the new vessel"},
      {"1 create X", "s.vxs:1: missing vessel class"},
      {"1 create X Station 0 0 0", "s.vxs:1: expected 'near' after the class"},
      {"1 create X Station near", "s.vxs:1: missing vessel to create it near"},
      {"1 create \"X Station near Y 1 2 3", "s.vxs:1: name of the new vessel without its closing"},
      {"1 create X Station near Y 1 2", "s.vxs:1: missing z (m)"},
      {"1 create X Station near Y 1 a 2", "s.vxs:1: bad number 'a' for y (m)"},
      {"1 create X Station near Y 1 2 inf", "s.vxs:1: bad number 'inf' for z (m)"},
      {"1 create X Station near Y 1 2 3 4", "s.vxs:1: unexpected '4' at the end of the line"},
      {std::string("1 key G\n\x7f"
                   "ELF\x01\x02",
                   12),
       "s.vxs:2: binary data: not a text script"},
      {std::string("1 print a\0b", 11), "s.vxs:1: binary data: not a text script"},
      {"1 print " + std::string(5000, 'x'), "s.vxs:1: line longer than 4096 characters"},
      {"1 hud", "s.vxs:1: missing 'on', 'off' or 'png FILE' after 'hud'"},
      {"1 hud dim", "s.vxs:1: unknown 'hud dim' (on, off, png FILE)"},
      {"1 hud off now", "s.vxs:1: unexpected 'now' at the end of the line"},
      {"1 hud png", "s.vxs:1: missing file name after 'hud png'"},
      {"1 view 5", "s.vxs:1: missing elevation"},
      {"1 view 400 0", "s.vxs:1: azimuth 400 deg is past 360 deg"},
      {"1 view 5 up", "s.vxs:1: bad number 'up' for elevation"},
      {"1 mfd centre 3", "s.vxs:1: unknown display 'centre' (left, right)"},
      {"1 mfd left", "s.vxs:1: missing MFD mode"},
      {"1 mfd left 2.5", "s.vxs:1: MFD mode 2.5 is not a whole number from 0 to 1000"},
      {"1 mfd right -1", "s.vxs:1: MFD mode -1 is not a whole number from 0 to 1000"},
      {"1 dialog", "s.vxs:1: missing vessel name"},
      {"1 dialog A", "s.vxs:1: missing the dialog action"},
      {"1 dialog A press 5", "s.vxs:1: unknown dialog action 'press'"},
      {"1 dialog A click", "s.vxs:1: missing the control after 'click'"},
      {"1 dialog A hold IDC_STOW", "s.vxs:1: missing duration (s)"},
      {"1 dialog A hold IDC_STOW -1", "s.vxs:1: negative duration -1 s"},
      {"1 dialog A spin 5 sideways", "s.vxs:1: a spin goes 'up' or 'down'"},
      {"1 dialog A select 305", "s.vxs:1: missing the item to select"},
      {"1 dialog A png", "s.vxs:1: missing file name after 'png'"},
      {"1 dialog A click 5 6", "s.vxs:1: unexpected '6' at the end of the line"},
      {"1 editor A", "s.vxs:1: missing the editor page"},
  };
  // Reaching ADD_FAILURE means that the text was accepted. An exception of another type is not
  // caught here and fails the test as well.
  for (const Case& c : cases) {
    try {
      ParseScript(c.text, "s.vxs");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const sim::InputError& e) {
      // Only the beginning is compared, up to the length of the expected message, so a case may
      // leave out the tail, as the one about the closing quote does. The full text is printed on a
      // mismatch.
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << e.what();
    }
  }
}

// The run's length and step as a script carries them (as --record writes them): at time
// 0, once each; "1/60" is exactly the default step. They are settings, not events.
TEST(ScriptParser, RunSettingsAtTimeZero) {
  const sim::Script s = ParseScript(
      "# recorded\n"
      "0 duration 44\n"
      "0 DT 1/60   ; the default step\n"
      "0.5 key G\n",
      "r.vxs");
  // Both settings are optionals that the next lines dereference, so the test has to stop here if
  // either is missing.
  ASSERT_TRUE(s.duration && s.dt);
  EXPECT_EQ(s.duration->value, 44.0);
  EXPECT_EQ(s.duration->line, 2);
  // Exact equality is intended: the fraction has to be divided in double precision, as a rounded
  // decimal such as 0.016667 would give a different step and a different replay.
  EXPECT_EQ(s.dt->value, 1.0 / 60.0);  // the very same double
  EXPECT_EQ(s.dt->line, 3);
  // Three lines carry content, but the two settings stay out of the event list.
  ASSERT_EQ(s.events.size(), 1u);
  EXPECT_EQ(ParseScript("0 dt 0.025\n", "r.vxs").dt->value, 0.025);
  EXPECT_FALSE(ParseScript("1 key G\n", "r.vxs").duration);

  // Fractions belong to dt alone, so 1/60 is a bad number for duration. A setting given twice
  // names the line of the first one, and 1/0 is refused by the same rule as a zero step.
  struct Case {
    const char* text;
    const char* message;
  } errors[] = {
      {"1 duration 5", "s.vxs:1: 'duration' is a setting of the whole run: give it at time 0"},
      {"0 dt 0.1\n0 dt 0.2", "s.vxs:2: a second 'dt' (the first is at line 1)"},
      {"0 duration 0", "s.vxs:1: the duration must be above 0 s, not '0'"},
      {"0 duration -3", "s.vxs:1: the duration must be above 0 s, not '-3'"},
      {"0 dt 1/0", "s.vxs:1: the step must be above 0 s, not '1/0'"},
      {"0 dt x", "s.vxs:1: bad number 'x' for step (s)"},
      {"0 duration 1/60", "s.vxs:1: bad number '1/60' for duration (s)"},
      {"0 dt", "s.vxs:1: missing step (s)"},
      {"0 duration 4 5", "s.vxs:1: unexpected '5' at the end of the line"},
  };
  for (const Case& c : errors) {
    try {
      ParseScript(c.text, "s.vxs");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const sim::InputError& e) {
      // Here the whole message must match, with no tail left out.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// A run lasts until the last event has ended: a hold, a manual level and a held dialog
// button last their seconds; the last event need not be the one that ends last.
TEST(ScriptParser, EndTimeCountsWhatEventsLast) {
  // The end is the largest start plus duration over the events. A hold from 1 for 8 s ends at 9
  // although the last event starts at 2, and a button held from 1 for 6 s outlasts a click at 5,
  // giving 7. An empty script ends at 0.
  struct Case {
    const char* text;
    double end;
  } cases[] = {
      {"", 0.0},
      {"1 key G\n2.5 print x\n", 2.5},
      {"1 hold KP_ADD 8\n2 key P\n", 9.0},
      {"1 manual pitch 0.5 3\n", 4.0},
      {"1 dialog A hold IDC_STOW 6\n5 dialog A click IDC_STOW\n", 7.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ParseScript(c.text, "e.vxs").EndTime(), c.end) << c.text;
  }
}

// Each dialog action reads back as the line that gives it again, and the item of a
// select and the text of a type keep what a comment would take elsewhere.
TEST(ScriptParser, DialogActionsReadAsWrittenAndWriteBackTheSame) {
  // The script column is the canonical form: time and trailing comment are gone and UP has become
  // up, but the text of select and type is kept whole, including # and ;.
  const struct {
    const char* line;
    sim::DialogVerb verb;
    const char* script;
  } cases[] = {
      {"1 dialog A click IDC_STOW ; stow", sim::DialogVerb::Click, "dialog A click IDC_STOW"},
      {"1 dialog A hold 1005 2.5", sim::DialogVerb::Hold, "dialog A hold 1005 2.5"},
      {"1 dialog A tick IDC_HIGHLIGHT", sim::DialogVerb::Tick, "dialog A tick IDC_HIGHLIGHT"},
      {"1 dialog A untick 1021", sim::DialogVerb::Untick, "dialog A untick 1021"},
      {"1 editor A visual select 305 none (select this item) # ; x", sim::DialogVerb::Select,
       "editor A visual select 305 none (select this item) # ; x"},
      {"1 editor A 202 type 1025 -1 ; #", sim::DialogVerb::Type, "editor A 202 type 1025 -1 ; #"},
      {"1 editor A 202 type 1025", sim::DialogVerb::Type, "editor A 202 type 1025"},
      {"1 editor A placement spin 1026 UP", sim::DialogVerb::Spin,
       "editor A placement spin 1026 up"},
      {"1 dialog A png pictures/a b.png", sim::DialogVerb::Picture,
       "dialog A png pictures/a b.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const sim::Script script = ParseScript(c.line, "s.vxs");
    ASSERT_EQ(script.events.size(), 1u);
    const auto& e = std::get<sim::DialogActionEvent>(script.events[0].action);
    EXPECT_EQ(e.verb, c.verb);
    EXPECT_EQ(e.vessel, "A");
    EXPECT_EQ(e.Script(), c.script);
    // Script() returns the line without its time, so one is put in front before parsing. Writing
    // the result out again must give the same text, which shows that the canonical form is stable.
    const sim::Script again = ParseScript(std::string("2 ") + e.Script(), "r.vxs");
    EXPECT_EQ(std::get<sim::DialogActionEvent>(again.events[0].action).Script(), c.script);
  }
}

TEST(ScriptParser, MissingFileIsAnInputError) {
  // A file that cannot be opened raises the same exception type as a syntax error, so a caller can
  // handle both in one place.
  EXPECT_THROW(sim::LoadScript("/nonexistent/x.vxs"), sim::InputError);
}

}  // namespace
