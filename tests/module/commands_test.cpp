// The vessel's commands: the states they move and the messages an open control dialog
// receives from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sim/host_api/host_extras.h"
#include "sim/windows/window_service.h"
#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

struct ArmState {
  int main, control, camera, subMode;
};

ArmState StateOf(VEXA& arm) {
  return {arm.GetMainStatus(), arm.GetControlMode(), arm.GetCameraMode(), arm.GetTargetSubMode()};
}

// What the arm shows after the command, or after the frame that follows it.
struct Outcome {
  ArmState state;
  std::vector<UINT> messages;  // WM_APP + n received by the open dialog, in order
};

struct CommandCase {
  const char* name;
  const char* block;                   // scenario lines that set the starting state
  std::function<void(VEXA&)> prepare;  // further set-up, not observed
  std::function<void(VEXA&)> command;
  ArmState expected;
  std::vector<UINT> messages;  // WM_APP + n received by the open dialog, in order
  std::optional<Outcome> nextFrame = std::nullopt;  // checked on the core ship only
};

constexpr UINT App(int n) { return WM_APP + n; }

const std::vector<CommandCase>& Cases() {
  static const std::vector<CommandCase> cases = {
      // The next step takes the sub-mode to 1 for stowing, then finds every joint home
      // and reports it; the sub-mode follows in the step after.
      {"stow a stowed arm",
       "",
       nullptr,
       [](VEXA& a) { a.StowArm(); },
       {1, 0, 0, 0},
       {App(6)},
       Outcome{{0, 0, 0, 1}, {App(8), App(6)}}},
      {"stow an on-line arm",
       "MAIN_STATUS 2\n",
       nullptr,
       [](VEXA& a) { a.StowArm(); },
       {1, 0, 0, 0},
       {App(6)}},
      {"stow at once",
       "MAIN_STATUS 2\nJOYSTICK_STATUS 1\nROOT_ROT 2 90 0\n",
       nullptr,
       [](VEXA& a) { a.StowArmNow(); },
       {0, 1, 0, 0},
       {App(6)}},
      // No object is known: the first automatic grapple step fails and gives up.
      {"grapple closest from stowed",
       "JOYSTICK_STATUS 2\n",
       nullptr,
       [](VEXA& a) { a.GrappleClosestObject(); },
       {2, 0, 0, 2},
       {App(4), App(6), App(8)},
       Outcome{{2, 0, 0, 0}, {App(8)}}},
      {"grapple closest when on-line",
       "MAIN_STATUS 2\n",
       nullptr,
       [](VEXA& a) { a.GrappleClosestObject(); },
       {2, 0, 0, 2},
       {App(4), App(8)},
       Outcome{{2, 0, 0, 0}, {App(8)}}},
      {"grapple closest while stowing",
       "MAIN_STATUS 1\n",
       [](VEXA& a) { a.UpdateTargetSubMode(); },
       [](VEXA& a) { a.GrappleClosestObject(); },
       {1, 0, 0, 1},
       {}},
      {"leave target control while grappling",
       "MAIN_STATUS 2\n",
       [](VEXA& a) { a.GrappleClosestObject(); },
       [](VEXA& a) { a.SetControlMode(1); },
       {2, 1, 0, 0},
       {App(8), App(4)}},
      {"control mode",
       "MAIN_STATUS 2\n",
       nullptr,
       [](VEXA& a) { a.SetControlMode(3); },
       {2, 3, 0, 0},
       {App(4)}},
      {"camera mode", "", nullptr, [](VEXA& a) { a.SetCameraMode(2); }, {0, 0, 2, 0}, {App(5)}},
      {"on-line from stowed", "", nullptr, [](VEXA& a) { a.SetOnline(); }, {2, 0, 0, 0}, {App(6)}},
      {"on-line when on-line",
       "MAIN_STATUS 2\n",
       nullptr,
       [](VEXA& a) { a.SetOnline(); },
       {2, 0, 0, 0},
       {}},
      {"on-line while stowing",
       "MAIN_STATUS 1\n",
       nullptr,
       [](VEXA& a) { a.SetOnline(); },
       {2, 0, 0, 1},
       {App(6)}},
      {"park platform", "", nullptr, [](VEXA& a) { a.ParkPlatform(); }, {0, 0, 0, 0}, {App(7)}},
      {"park platform at once",
       "",
       nullptr,
       [](VEXA& a) { a.ParkPlatformNow(); },
       {0, 0, 0, 0},
       {App(7)}},
  };
  return cases;
}

void ExpectState(VEXA& arm, const ArmState& expected) {
  const ArmState actual = StateOf(arm);
  EXPECT_EQ(actual.main, expected.main);
  EXPECT_EQ(actual.control, expected.control);
  EXPECT_EQ(actual.camera, expected.camera);
  EXPECT_EQ(actual.subMode, expected.subMode);
}

TEST(ArmCommands, WithoutADialogTheyChangeTheStateAndSendNothing) {
  for (const CommandCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // No core ship: no post-step runs, so the dialog never opens.
    ArmWorld world(ArmScenario({{"Arm", c.block}}, false));
    VEXA& arm = world.Arm();
    if (c.prepare) c.prepare(arm);
    world.TakeDialogNotifications();
    c.command(arm);
    ExpectState(arm, c.expected);
    EXPECT_EQ(arm.ControlDialog(), nullptr);
    EXPECT_TRUE(world.TakeDialogNotifications().empty());
  }
}

TEST(ArmCommands, AnOpenDialogHearsOfEveryChangeItShows) {
  for (const CommandCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ArmWorld world(ArmScenario({{"Arm", std::string("CORE_NAME Core\n") + c.block}}));
    VEXA& arm = world.Arm();
    arm.OpenControlDialog();
    ASSERT_NE(arm.ControlDialog(), nullptr);
    if (c.prepare) c.prepare(arm);
    world.TakeDialogNotifications();
    c.command(arm);
    ExpectState(arm, c.expected);
    EXPECT_EQ(world.TakeDialogNotifications(), c.messages);
    if (!c.nextFrame) continue;
    SCOPED_TRACE("next frame");
    world.Step(1);
    ExpectState(arm, c.nextFrame->state);
    EXPECT_EQ(world.TakeDialogNotifications(), c.nextFrame->messages);
  }
}

TEST(ArmCommands, TheDialogOpensByItselfInTheFirstFocusedStep) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
  ASSERT_TRUE(world.Arm().HasFocus());
  EXPECT_EQ(world.Arm().ControlDialog(), nullptr);
  world.Step(1);
  ASSERT_NE(world.Arm().ControlDialog(), nullptr);
  EXPECT_EQ(world.World().Windows().ResourceId(world.Arm().ControlDialog()), 101);
}

TEST(ArmCommands, ClosingTheDialogForgetsItsHandle) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
  VEXA& arm = world.Arm();
  arm.OpenControlDialog();
  HWND dialog = arm.ControlDialog();
  ASSERT_NE(dialog, nullptr);
  SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(arm.ControlDialog(), nullptr);
  EXPECT_FALSE(IsWindow(dialog));
  arm.SetCameraMode(1);  // nothing may reach the closed window
  EXPECT_TRUE(world.TakeDialogNotifications().empty());
}

TEST(ArmCommands, ReopeningTakesTheTemplateOfThePresentRail) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
  VEXA& arm = world.Arm();
  arm.ReopenControlDialog();  // nothing open: nothing opens
  EXPECT_EQ(arm.ControlDialog(), nullptr);
  arm.OpenControlDialog();
  HWND first = arm.ControlDialog();
  arm.ReopenControlDialog();
  ASSERT_NE(arm.ControlDialog(), nullptr);
  EXPECT_NE(arm.ControlDialog(), first);
  EXPECT_FALSE(IsWindow(first));
}

// The nine numbers of the ARM_POINT line of a saved block.
std::vector<double> SavedArmPoint(const std::string& saved) {
  std::vector<double> numbers;
  for (const std::string& line : ArmWorld::BlockOf(saved, "Arm")) {
    if (line.rfind("ARM_POINT ", 0) != 0) continue;
    std::istringstream in(line.substr(10));
    for (double v; in >> v;) numbers.push_back(v);
  }
  return numbers;
}

// Stowing at once (the editor's "Stow arm") moves the joints outside the frame: the
// grapple point and the saved ARM_POINT go with them, saved at once or frames later, and
// the saved scenario starts stowed with its grapple point on the stowed pose.
TEST(ArmCommands, StowingAtOnceTakesTheGrapplePointAlong) {
  const std::vector<double> stowed = {0, 0, 0.274, 0, 0, -0.726, 0, -1, 0.274};
  auto expectStowedGrapplePoint = [&](VEXA& arm) {
    VECTOR3 pos, dir, rot;
    arm.GetAttachmentParams(arm.GrapplePoint(), pos, dir, rot);
    EXPECT_NEAR(length(pos - _V(0, 0, 0.274)), 0.0, 1e-9);
    EXPECT_NEAR(length(dir - _V(0, 0, -1)), 0.0, 1e-9);
    EXPECT_NEAR(length(rot - _V(0, -1, 0)), 0.0, 1e-9);
  };
  for (int framesBeforeSave : {0, 3}) {
    SCOPED_TRACE(framesBeforeSave);
    ArmWorld world(ArmScenario({{"Arm",
                                 "CORE_NAME Core\nMAIN_STATUS 2\nJOYSTICK_STATUS 1\n"
                                 "ROOT_ROT 2 90 0\nSHOULDER_ROT 2 40 0\nELBOW_ROT 2 100 0\n"}}));
    world.Step(2);
    VEXA& arm = world.Arm();
    ASSERT_GT(length(arm.EndEffector() - _V(0, 0, 0.274)), 1.0) << "the arm starts unstowed";

    arm.StowArmNow();
    world.Step(framesBeforeSave);
    expectStowedGrapplePoint(arm);
    const std::string saved = world.Save();
    const std::vector<std::string> block = ArmWorld::BlockOf(saved, "Arm");
    EXPECT_NE(std::find(block.begin(), block.end(), "MAIN_STATUS 0"), block.end());
    const std::vector<double> point = SavedArmPoint(saved);
    ASSERT_EQ(point.size(), stowed.size());
    for (size_t i = 0; i < point.size(); ++i) EXPECT_NEAR(point[i], stowed[i], 1e-5) << i;

    ArmWorld reloaded(saved);
    reloaded.Step(1);
    expectStowedGrapplePoint(reloaded.Arm());
  }
}

TEST(ArmCommands, DestroyingTheArmClosesItsDialog) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
  world.Arm().OpenControlDialog();
  HWND dialog = world.Arm().ControlDialog();
  ASSERT_TRUE(IsWindow(dialog));
  world.DeleteVessel("Arm");
  EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace
