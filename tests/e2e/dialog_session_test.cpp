// The dialogs driven end to end through vexa-sim: a script clicks, holds, types and
// spins; the timeline says what was done and what changed; the run's record replays to
// the same saved scenario; the pictures are PNG files of the dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
