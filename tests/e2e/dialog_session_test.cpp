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
  const CliResult first = RunSim("run '" + kScenario + "' --script '" + kScript +
                                 "' --duration 30 --record rec.vxs --save first.scn");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.err, "");
  for (const char* line :
       {"DIALOG_ARM  IDC_SHOULDER_INCREASE held for 6.0 s", "DIALOG_ARM  manipulator on-line",
        "DIALOG_ARM  Stowed became Stow", "DIALOG_ARM  shoulder moving",
        "DIALOG_ARM  platform moving", "DIALOG_ARM  IDC_PARK ticked",
        "DIALOG_ARM  beep: scale 0.05 limited to 0.10", "dialog \"Visual settings\" opened",
        "DIALOG_ARM  Begin hidden", "DIALOG_ARM  Stow clicked",
        "DIALOG_ARM  Stow became Stowing...", "DIALOG_ARM  stow complete"}) {
    EXPECT_NE(first.out.find(line), std::string::npos) << "missing '" << line << "' in\n"
                                                       << first.out;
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

TEST_F(DialogSession, WhatCannotBeDoneIsAWarningWithTheScriptLine) {
  Write("s.vxs",
        "1 dialog DIALOG_ARM click IDC_NOT_A_CONTROL\n"
        "1 dialog DIALOG_ARM click IDC_STOW\n"  // the arm is stowed: Stow is disabled
        "2 dialog NOBODY click 1004\n"
        "3 editor DIALOG_ARM nopage click 1001\n");
  const CliResult r = RunSim("run '" + kScenario + "' --script s.vxs --duration 4");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* warning :
       {"warning: s.vxs:1: no control named 'IDC_NOT_A_CONTROL'",
        "warning: s.vxs:2: dialog DIALOG_ARM click IDC_STOW not done: it is disabled",
        "warning: s.vxs:3: no vessel named 'NOBODY'",
        "warning: s.vxs:4: DIALOG_ARM has no editor page 'nopage'"}) {
    EXPECT_NE(r.err.find(warning), std::string::npos) << "missing '" << warning << "' in\n"
                                                      << r.err;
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
       {"   3.02 s  DIALOG_ARM  enabled: IDC_PARK\n"}},
      {"Apply with nothing changed", "3.0 " + kApply, 1, 1, {}},
      {"the rail taken away",
       "3.0 editor DIALOG_ARM placement untick IDC_PLC_RAIL_ENABLE\n3.0 " + kApply,
       2,
       2,
       {"   3.02 s  DIALOG_ARM  dialog \"DIALOG_ARM controls\" closed\n",
        "   3.02 s  DIALOG_ARM  dialog \"Manipulator controls\" opened\n"}},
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
    const CliResult r = RunSim("run '" + kScenario + "' --script apply.vxs --duration 5");
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(Occurrences(r.out, "dialog \"Manipulator controls\" opened"), c.opened)
        << c.what << "\n"
        << r.out;
    EXPECT_EQ(Occurrences(r.out, "dialog \"DIALOG_ARM controls\" closed"), c.opened - 1) << c.what;
    EXPECT_EQ(Occurrences(r.out, "status 1023 reads no close objects"), c.statusReads)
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
  const CliResult r = RunSim("run '" + kScenario + "' --script d.vxs --duration 3");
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
    const CliResult r = RunSim("run '" + kScenario + "' --script long.vxs --duration 2.5");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string line = "   2.02 s  DIALOG_ARM  status 1023 reads " + c.shown +
                             " / mass   850 kg / distance 9.84 m / can't grapple / too far\n";
    EXPECT_NE(r.out.find(line), std::string::npos) << "missing '" << line << "' in\n" << r.out;
  }
}

}  // namespace
