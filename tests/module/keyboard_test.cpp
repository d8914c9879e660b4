// Key commands: which key runs which command, under which modifiers.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

// Checks how the arm answers key presses, through two callbacks that the tests call directly.
// Buffered keys come one event at a time, and a return of 1 means consumed; direct keys are read
// from the whole 256-byte key table, where the handler returns 0 and clears the byte of the key it
// acts on. Both table-driven tests build a fresh world and a fresh KeyState for each row, so no
// row sees commands or cleared bytes left by another. No frame runs between the key and the
// checks, so they see the key's immediate effect.
struct KeyState {
  char bytes[256] = {};
  KeyState(std::initializer_list<int> held = {}) {
    // The high bit marks a held key, as in a DirectInput keyboard state. Key codes index the array
    // directly, so they must lie in 0..255.
    for (int key : held) bytes[key] = static_cast<char>(0x80);
  }
};

// One row: the set-up, the key event, then the callback's return value and the states expected
// right after it.
struct BufferedCase {
  const char* name;
  const char* block;
  bool stowing;  // StowArm before the key
  DWORD key;
  // The list only refers to its elements. Aggregate initialisation of the table keeps them alive
  // as long as the table; a row filled by assignment from a braced list would be left dangling.
  std::initializer_list<int> held;
  bool down;
  // Consumed does not mean carried out: G while stowing returns 1 yet leaves main status 1 and
  // sub-mode 1.
  int consumed;
  int main, control, camera, subMode;
  bool dialogRequest;
};

// Starting state: stowed, target-point control, root camera, no dialog request (cleared
// by a first step).
const BufferedCase kBuffered[] = {
    {"release", "", false, OAPI_KEY_S, {}, false, 0, 0, 0, 0, 0, false},
    {"S stows", "", false, OAPI_KEY_S, {}, true, 1, 1, 0, 0, 0, false},
    {"Shift+S", "", false, OAPI_KEY_S, {OAPI_KEY_LSHIFT}, true, 0, 0, 0, 0, 0, false},
    {"Shift+C", "", false, OAPI_KEY_C, {OAPI_KEY_RSHIFT}, true, 0, 0, 0, 0, 0, false},
    {"Shift+Space", "", false, OAPI_KEY_SPACE, {OAPI_KEY_LSHIFT}, true, 0, 0, 0, 0, 0, false},
    {"Ctrl+S", "", false, OAPI_KEY_S, {OAPI_KEY_LCONTROL}, true, 0, 0, 0, 0, 0, false},
    {"Ctrl+Space asks for the dialog",
     "",
     false,
     OAPI_KEY_SPACE,
     {OAPI_KEY_RCONTROL},
     true,
     1,
     0,
     0,
     0,
     0,
     true},
    {"G from stowed", "", false, OAPI_KEY_G, {}, true, 1, 2, 0, 0, 2, false},
    {"G while stowing", "", true, OAPI_KEY_G, {}, true, 1, 1, 0, 0, 1, false},
    {"J from target point", "", false, OAPI_KEY_J, {}, true, 1, 0, 1, 0, 0, false},
    {"J from wrist", "JOYSTICK_STATUS 3\n", false, OAPI_KEY_J, {}, true, 1, 0, 0, 0, 0, false},
    {"J from an unknown mode",
     "JOYSTICK_STATUS 9\n",
     false,
     OAPI_KEY_J,
     {},
     true,
     1,
     0,
     0,
     0,
     0,
     false},
    {"C from root", "", false, OAPI_KEY_C, {}, true, 1, 0, 0, 1, 0, false},
    {"C from wrist", "CAMERA_STATUS 2\n", false, OAPI_KEY_C, {}, true, 1, 0, 0, 0, 0, false},
    {"Space", "", false, OAPI_KEY_SPACE, {}, true, 1, 0, 0, 0, 0, false},
    {"P with the rail", "", false, OAPI_KEY_P, {}, true, 1, 0, 0, 0, 0, false},
    {"P without the rail",
     "CORE_PARAMS 0 0 0 0 0 0 0.5\n",
     false,
     OAPI_KEY_P,
     {},
     true,
     0,
     0,
     0,
     0,
     0,
     false},
    {"an unlisted key", "", false, OAPI_KEY_Q, {}, true, 0, 0, 0, 0, 0, false},
};

TEST(ArmKeyboard, BufferedKeys) {
  for (const BufferedCase& c : kBuffered) {
    SCOPED_TRACE(c.name);
    ArmWorld world(ArmScenario({{"Arm", std::string("CORE_NAME Core\n") + c.block}}));
    world.Step(1);  // consumes the initial dialog request
    VEXA& arm = world.Arm();
    if (c.stowing) arm.StowArm();
    // StowArm alone leaves the sub-mode at 0. This call takes it to 1, the state in which G is
    // refused; an arm that is not stowing stays at 0.
    arm.UpdateTargetSubMode();
    KeyState kstate(c.held);
    EXPECT_EQ(arm.clbkConsumeBufferedKey(c.key, c.down, kstate.bytes), c.consumed);
    EXPECT_EQ(arm.GetMainStatus(), c.main);
    EXPECT_EQ(arm.GetControlMode(), c.control);
    EXPECT_EQ(arm.GetCameraMode(), c.camera);
    EXPECT_EQ(arm.GetTargetSubMode(), c.subMode);
    EXPECT_EQ(arm.ControlDialogRequested(), c.dialogRequest);
  }
}

// Two presses check both directions, whatever the highlighting starts as.
TEST(ArmKeyboard, DTogglesTheHighlighting) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
  VEXA& arm = world.Arm();
  KeyState none;
  const bool before = arm.Payload().GetHighlight();
  EXPECT_EQ(arm.clbkConsumeBufferedKey(OAPI_KEY_D, true, none.bytes), 1);
  EXPECT_EQ(arm.Payload().GetHighlight(), !before);
  EXPECT_EQ(arm.clbkConsumeBufferedKey(OAPI_KEY_D, true, none.bytes), 1);
  EXPECT_EQ(arm.Payload().GetHighlight(), before);
}

struct DirectCase {
  const char* name;
  int controlMode;
  std::initializer_list<int> held;
  double reach;     // IkController reach command afterwards
  double platform;  // LinearJoint analog command afterwards
  int clearedKey;   // the key whose byte the handler clears, 0 for none
};

// The platform's command starts at 0.5 and the reach command at 0, so that a command the
// handler leaves alone shows.
const DirectCase kDirect[] = {
    {"+ in target control drives the reach", CTRL_TARGET, {OAPI_KEY_ADD}, 1.0, 0.5, OAPI_KEY_ADD},
    {"- in target control", CTRL_TARGET, {OAPI_KEY_SUBTRACT}, -1.0, 0.5, OAPI_KEY_SUBTRACT},
    {"+ otherwise drives the platform", CTRL_ELBOW, {OAPI_KEY_ADD}, 0.0, 1.0, OAPI_KEY_ADD},
    {"- otherwise", CTRL_WRIST, {OAPI_KEY_SUBTRACT}, 0.0, -1.0, OAPI_KEY_SUBTRACT},
    {"+ wins over -", CTRL_SHOULDER, {OAPI_KEY_ADD, OAPI_KEY_SUBTRACT}, 0.0, 1.0, OAPI_KEY_ADD},
    {"Ctrl makes no difference",
     CTRL_SHOULDER,
     {OAPI_KEY_LCONTROL, OAPI_KEY_ADD},
     0.0,
     1.0,
     OAPI_KEY_ADD},
    {"neither clears both", CTRL_SHOULDER, {}, 0.0, 0.0, 0},
};

TEST(ArmKeyboard, DirectKeys) {
  for (const DirectCase& c : kDirect) {
    SCOPED_TRACE(c.name);
    ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\nMAIN_STATUS 2\n"}}));
    VEXA& arm = world.Arm();
    // The mode decides which command + and - drive: the reach in target control, the platform in
    // the others.
    arm.SetControlMode(c.controlMode);
    arm.Platform().SetCommand(0.5);
    KeyState kstate(c.held);
    EXPECT_EQ(arm.clbkConsumeDirectKey(kstate.bytes), 0);
    EXPECT_EQ(arm.Ik().GetCommand(IkController::REACH), c.reach);
    EXPECT_EQ(arm.Platform().GetAnalogCommand(), c.platform);
    // With both keys held only the winning + is checked for clearing; 0 skips the check.
    if (c.clearedKey) {
      EXPECT_EQ(kstate.bytes[c.clearedKey], 0);
    }
  }
}

// The arm is in its default target-point control, so + is a reach command. StowArm has set main
// status 1, and the key alone must take it to on-line, without a step.
TEST(ArmKeyboard, ReachKeysBringAStowingArmOnLine) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
  VEXA& arm = world.Arm();
  arm.StowArm();
  KeyState plus({OAPI_KEY_ADD});
  arm.clbkConsumeDirectKey(plus.bytes);
  EXPECT_EQ(arm.GetMainStatus(), MAIN_ONLINE);
}

}  // namespace
