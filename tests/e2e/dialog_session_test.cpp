// The dialogs driven end to end through vexa-sim: a script clicks, holds, types and
// spins; the timeline says what was done and what changed; the run's record replays to
// the same saved scenario; the pictures are PNG files of the dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cli_test.h"

namespace {

namespace fs = std::filesystem;
using clitest::CliResult;
using clitest::ReadFile;

class DialogSession : public clitest::CliTest {};

const std::string kScenario =
    std::string(VEXA_DEFAULT_DATA_ROOT) + "/scenarios/dialog_controls.scn";
const std::string kScript = std::string(VEXA_DEFAULT_DATA_ROOT) + "/scenarios/dialog_controls.vxs";

TEST_F(DialogSession, TheBundledScriptDrivesTheArmFromTheDialogAndReplaysFromItsRecord) {
  const CliResult first =
      RunSim("run '" + kScenario + "' --script '" + kScript +
             "' --duration 30 --record rec.vxs --save first.scn --timeline full");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.err, "");
  // Controls by their captions, else by names drawn from their ids; the dialog by one name
  // when it closes and opens again.
  for (const char* line :
       {"   1.00 s  DIALOG_ARM  shoulder + held for 6.0 s\n",
        "   0.52 s  DIALOG_ARM  enabled: root +, root -, shoulder +, shoulder -, elbow +, elbow -, "
        "wrist vertical +, wrist vertical -, wrist horizontal +, wrist horizontal -\n",
        "DIALOG_ARM  manipulator on-line", "   1.02 s  DIALOG_ARM  Stowed became Stow\n",
        "DIALOG_ARM  shoulder moving", "DIALOG_ARM  platform moving",
        "  18.02 s  DIALOG_ARM  park ticked\n",
        "  20.02 s  DIALOG_ARM  beep: scale 0.05 limited to 0.10\n",
        "  20.02 s  DIALOG_ARM  dialog \"Visual settings\" opened\n",
        "  22.00 s  DIALOG_ARM  angle z step 10 spun up (editor: placement)\n",
        "  23.02 s  DIALOG_ARM  dialog \"DIALOG_ARM controls\" closed\n"
        "  23.02 s  DIALOG_ARM  dialog \"DIALOG_ARM controls\" opened\n",
        "  23.02 s  DIALOG_ARM  disabled: end x, end y, end z, parking\n",
        "  24.20 s  DIALOG_ARM  Closest object: no close objects\n", "DIALOG_ARM  Begin hidden",
        "  24.50 s  DIALOG_ARM  Stow clicked\n", "DIALOG_ARM  Stow became Stowing...",
        "DIALOG_ARM  stow complete"}) {
    EXPECT_NE(first.out.find(line), std::string::npos) << "missing '" << line << "' in\n"
                                                       << first.out;
  }
  for (const char* text : {"IDC_", "status 1023", " /  / "}) {
    EXPECT_EQ(first.out.find(text), std::string::npos) << text << " in\n" << first.out;
  }
  for (const char* picture : {"control_dialog_rail.png", "control_dialog.png", "editor_visual.png",
                              "editor_placement.png"}) {
    ASSERT_TRUE(fs::exists(dir_ / picture)) << picture;
    EXPECT_EQ(ReadFile(dir_ / picture).substr(1, 3), "PNG") << picture;
  }
  const std::string saved = ReadFile(dir_ / "first.scn");
  EXPECT_NE(saved.find("SCALE_FACTOR 1.5"), std::string::npos) << saved;
  EXPECT_NE(saved.find("CORE_PARAMS 0.0000 1.1000 -30.0000 0.0000 1.1000 -30.0000"),
            std::string::npos)
      << "the rail was taken away: " << saved;

  const std::string record = ReadFile(dir_ / "rec.vxs");
  EXPECT_NE(record.find("dialog DIALOG_ARM hold IDC_SHOULDER_INCREASE 6"), std::string::npos)
      << record;
  EXPECT_NE(record.find("editor DIALOG_ARM visual type IDC_VIS_SCALE_EDIT 0.05"),
            std::string::npos);
  const CliResult replay =
      RunSim("run '" + kScenario + "' --script rec.vxs --duration 30 --save replay.scn --quiet");
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(ReadFile(dir_ / "replay.scn"), saved);
}

// The brief timeline tells what the operator did and what the arm does, not the dialog's
// states; the full one tells those too.
TEST_F(DialogSession, TheBriefTimelineLeavesTheDialogsStatesToTheFullOne) {
  const CliResult brief = RunSim("run '" + kScenario + "' --script '" + kScript + "'");
  ASSERT_EQ(brief.exitCode, 0) << brief.err;
  for (const char* line :
       {"   1.00 s  DIALOG_ARM  shoulder + held for 6.0 s\n",
        "   1.03 s  DIALOG_ARM  joints moving: shoulder\n", "  18.00 s  DIALOG_ARM  park clicked\n",
        "  20.02 s  DIALOG_ARM  beep: scale 0.05 limited to 0.10\n",
        "  24.50 s  DIALOG_ARM  Stow clicked\n"}) {
    EXPECT_NE(brief.out.find(line), std::string::npos) << "missing '" << line << "' in\n"
                                                       << brief.out;
  }
  for (const char* text : {"park ticked", "enabled:", "disabled:", "became",
                           "Closest object:", "shoulder moving", "shoulder stopped"}) {
    EXPECT_EQ(brief.out.find(text), std::string::npos) << text << " in\n" << brief.out;
  }
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The control dialog opens at 0.02 s and shows its first status text at 2.02 s; the
// placement page's Apply comes at 3 s. Only a rail that comes or goes brings the other
// template: any other Apply leaves the dialog as it is, with its status text.
TEST_F(DialogSession, ARailApplyReopensTheDialogOnlyWhenTheRailComesOrGoes) {
  const std::string kApply = "editor DIALOG_ARM placement click IDC_PLC_RAIL_APPLY\n";
  struct Case {
    const char* what;
    std::string script;
    size_t opened;       // times the control dialog opened
    size_t statusReads;  // times an empty status text got its first text
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"the rail end moved",
       "3.0 editor DIALOG_ARM placement type IDC_PLC_END_Z 20\n3.0 " + kApply,
       1,
       1,
       // The new path leaves the platform unparked: the park toggle comes alive.
       {"   3.02 s  DIALOG_ARM  enabled: park\n"}},
      {"Apply with nothing changed", "3.0 " + kApply, 1, 1, {}},
      {"the rail taken away",
       "3.0 editor DIALOG_ARM placement untick IDC_PLC_RAIL_ENABLE\n3.0 " + kApply,
       2,
       2,
       {"   3.02 s  DIALOG_ARM  dialog \"DIALOG_ARM controls\" closed\n"
        "   3.02 s  DIALOG_ARM  dialog \"DIALOG_ARM controls\" opened\n"}},
      {"the rail taken away, then Apply again without it",
       "3.0 editor DIALOG_ARM placement untick IDC_PLC_RAIL_ENABLE\n3.0 " + kApply + "3.5 " +
           kApply,
       2,
       2,
       {}},
      {"the rail taken away and given back",
       "3.0 editor DIALOG_ARM placement untick IDC_PLC_RAIL_ENABLE\n3.0 " + kApply +
           "3.5 editor DIALOG_ARM placement tick IDC_PLC_RAIL_ENABLE\n"
           "3.5 editor DIALOG_ARM placement type IDC_PLC_END_Z 20\n3.5 " +
           kApply,
       3,
       2,
       {"   3.52 s  DIALOG_ARM  dialog \"DIALOG_ARM controls\" closed\n"}},
  };
  for (const Case& c : cases) {
    Write("apply.vxs", c.script);
    const CliResult r =
        RunSim("run '" + kScenario + "' --script apply.vxs --duration 5 --timeline full");
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(Occurrences(r.out, "dialog \"DIALOG_ARM controls\" opened"), c.opened)
        << c.what << "\n"
        << r.out;
    EXPECT_EQ(Occurrences(r.out, "dialog \"DIALOG_ARM controls\" closed"), c.opened - 1) << c.what;
    EXPECT_EQ(Occurrences(r.out, "Closest object: no close objects"), c.statusReads)
        << c.what << "\n"
        << r.out;
    for (const std::string& line : c.lines) {
      EXPECT_NE(r.out.find(line), std::string::npos) << c.what << ": missing '" << line << "' in\n"
                                                     << r.out;
    }
  }
}

// Key D switches the arm's own highlighting: its own dialog's box follows, as it does for a
// click on the box.
TEST_F(DialogSession, KeyDTicksAndUnticksTheOwnDialogsHighlightBox) {
  Write("d.vxs", "1.0 key D\n2.0 key D\n");
  const CliResult r = RunSim("run '" + kScenario + "' --script d.vxs --duration 3 --timeline full");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* line : {"   1.02 s  DIALOG_ARM  highlighting off\n"
                           "   1.02 s  DIALOG_ARM  Highlight closest object unticked\n",
                           "   2.02 s  DIALOG_ARM  highlighting on\n"
                           "   2.02 s  DIALOG_ARM  Highlight closest object ticked\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << "missing '" << line << "' in\n" << r.out;
  }
}

// A vessel name of 63 characters would wrap over three lines of the five-line status text
// and hide why the object cannot be grappled: the dialog cuts it with an ellipsis.
TEST_F(DialogSession, ALongNameIsCutSoThatTheStatusTextKeepsItsReason) {
  const std::string longName = "AN EXCEPTIONALLY LONG CARGO MODULE NAME THAT RUNS ON AND ON 63!";
  ASSERT_EQ(longName.size(), 63u);
  struct Case {
    std::string name, shown;
  };
  for (const Case& c : {Case{longName, "AN EXCEPTIONALLY..."},
                        Case{"CARGOMODULEWITHALONGNAME", "CARGOMODULEWITHAL..."},
                        Case{"TWENTY CHARACTERS OK", "TWENTY CHARACTERS OK"}}) {
    Write("long.vxs", "0.2 create \"" + c.name +
                          "\" Cargo near DIALOG_ARM 0 -8 6\n"
                          "0.5 dialog DIALOG_ARM click IDC_JOYSTICK_SHOULDER\n"
                          "0.6 dialog DIALOG_ARM hold IDC_SHOULDER_INCREASE 0.5\n");
    const CliResult r =
        RunSim("run '" + kScenario + "' --script long.vxs --duration 2.5 --timeline full");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The timeline runs the blanks of a status line together ("mass 850 kg").
    const std::string line = "   2.02 s  DIALOG_ARM  Closest object: " + c.shown +
                             " / mass 850 kg / distance 9.84 m / can't grapple / too far\n";
    EXPECT_NE(r.out.find(line), std::string::npos) << "missing '" << line << "' in\n" << r.out;
  }
}

// What a script asks of a dialog that no dialog of the vessel could do is refused before
// the run, with the nearest name; what the dialog refuses as it is now is told when it
// happens, and the field a beep answers is the one typed into.
TEST_F(DialogSession, ControlsAreCheckedBeforeTheRunAndRefusalsAreTold) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"1 dialog DIALOG_ARM click IDC_STOWW\n",
       "error: s.vxs:2: no control named 'IDC_STOWW' in a dialog of VEXA (did you mean "
       "IDC_STOW?)\n"},
      {"1 editor DIALOG_ARM visual type IDC_VIS_SCALE_EDT 2\n",
       "error: s.vxs:2: no control named 'IDC_VIS_SCALE_EDT' in a dialog of VEXA (did you mean "
       "IDC_VIS_SCALE_EDIT?)\n"},
      {"1 editor DIALOG_ARM 202 click IDC_VIS_SCALE_APPLY\n",
       "error: s.vxs:2: no control named 'IDC_VIS_SCALE_APPLY' in page 202 of VEXA\n"},
      {"1 editor DIALOG_ARM 999 click 1001\n",
       "error: s.vxs:2: DIALOG_ARM has no editor page 999\n"},
      {"1 dialog DIALOG_ARM click 4242\n",
       "error: s.vxs:2: a dialog of VEXA holds no control 4242\n"},
      {"1 dialog NOBODY click 1004\n", "error: s.vxs:2: no vessel named 'NOBODY'\n"},
      {"1 dialog STATION click IDC_STOW\n",
       "error: s.vxs:2: STATION has no control dialog: its class Station has no module with "
       "dialogs\n"},
  };
  for (const Case& c : cases) {
    Write("s.vxs", std::string("0.5 print before\n") + c.line);
    const CliResult r = RunSim("run '" + kScenario + "' --script s.vxs --duration 4");
    EXPECT_EQ(r.exitCode, 3) << c.line;
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(r.out, "") << "nothing ran";
  }

  Write("s.vxs",
        "1 dialog DIALOG_ARM click IDC_STOW\n"  // the arm is stowed: Stow is disabled
        "2 editor DIALOG_ARM placement type IDC_PLC_ANGLE_Y 200\n"
        "2.5 editor DIALOG_ARM placement click IDC_PLC_ORIENTATION_APPLY\n"
        "3 editor DIALOG_ARM nopage click 1001\n");
  const CliResult r = RunSim("run '" + kScenario + "' --script s.vxs --duration 4");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err,
            "warning: s.vxs:1: dialog DIALOG_ARM click IDC_STOW not done: it is disabled\n"
            "warning: s.vxs:4: DIALOG_ARM has no editor page 'nopage'\n");
  for (const char* line : {"   1.00 s  DIALOG_ARM  refused: Stowed is disabled\n",
                           "   2.00 s  DIALOG_ARM  typed '200' into angle y (editor: placement)\n",
                           "   2.52 s  DIALOG_ARM  beep: angle y 200 limited to -20.0\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << "missing '" << line << "' in\n" << r.out;
  }
  EXPECT_EQ(r.out.find("Stowed clicked"), std::string::npos) << r.out;
}

}  // namespace
