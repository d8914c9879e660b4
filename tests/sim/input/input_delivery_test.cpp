/*
 * Drives sim::Input one frame at a time and checks what comes out: buffered press and release
 * events, the held-key state of each frame, and manual thruster-group levels. In the fixture tests
 * one clock serves both queuing and delivery, so a test queues a key at the current time, runs
 * some frames and then reads the two logs of the recording vessel. The ManualLevels tests deliver
 * with no receiver at all and query the levels afterwards. The last test delivers nothing and
 * turns the recorded calls back into script text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/input/input.h"
#include "sim/input/script.h"

namespace {

// Records what a focus vessel's key callbacks are given.
struct RecordingVessel : sim::KeyReceiver {
  struct Buffered {
    DWORD key;
    bool down;
    bool ctrlHeld;
  };
  std::vector<Buffered> buffered;
  std::vector<std::vector<int>> directFrames;  // held scan codes, one list a frame
  DWORD clearInDirect = 0;                     // a key the vessel consumes from the state

  int ConsumeBufferedKey(DWORD key, bool down, char* kstate) override {
    // The Ctrl bit is copied out during the callback because the tests look at it only after later
    // frames have changed the state; 0x80 is the bit that marks a key as held.
    buffered.push_back({key, down, (kstate[OAPI_KEY_LCONTROL] & 0x80) != 0});
    return 1;
  }
  int ConsumeDirectKey(char* kstate) override {
    std::vector<int> held;
    // Codes are collected in ascending order and tests compare whole lists, so one unexpected held
    // key makes a frame differ.
    for (int i = 0; i < 256; ++i) {
      if (kstate[i] & 0x80) held.push_back(i);
    }
    directFrames.push_back(held);
    // Clearing comes after the log entry, so directFrames shows the state as it was delivered.
    // Zero means that nothing is consumed.
    if (clearInDirect) kstate[clearInDirect] = 0;
    return 0;
  }
};

// The text must be a valid chord, as the parse result is dereferenced without a check.
sim::KeyChord Chord(const char* text) { return *sim::ParseKeyChord(text); }

class InputFrames : public ::testing::Test {
 protected:
  // The clock moves on after each delivery, so between calls t is the start of the next frame and
  // a key queued then belongs to that frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      input.DeliverFrame(t, &vessel);
      t += dt;
    }
  }
  sim::Input input;
  RecordingVessel vessel;
  double t = 0, dt = 0.1;
};

TEST_F(InputFrames, KeyPressIsBufferedDownThenUpAndHeldForOneFrame) {
  input.PressKey(Chord("G"), t);
  // The third frame is there to show that nothing more follows the release.
  Frames(3);
  ASSERT_EQ(vessel.buffered.size(), 2u);
  EXPECT_EQ(vessel.buffered[0].key, OAPI_KEY_G);
  EXPECT_TRUE(vessel.buffered[0].down);
  EXPECT_FALSE(vessel.buffered[1].down);
  EXPECT_EQ(vessel.directFrames[0], std::vector<int>{OAPI_KEY_G});
  EXPECT_TRUE(vessel.directFrames[1].empty());
}

TEST_F(InputFrames, ChordPressesModifiersFirstAndReleasesThemLast) {
  input.PressKey(Chord("CTRL+SPACE"), t);
  Frames(2);
  ASSERT_EQ(vessel.buffered.size(), 4u);
  EXPECT_EQ(vessel.buffered[0].key, OAPI_KEY_LCONTROL);
  EXPECT_EQ(vessel.buffered[1].key, OAPI_KEY_SPACE);
  EXPECT_TRUE(vessel.buffered[1].down);
  EXPECT_TRUE(vessel.buffered[1].ctrlHeld);  // the modifier state goes with the key
  EXPECT_EQ(vessel.buffered[2].key, OAPI_KEY_SPACE);
  EXPECT_FALSE(vessel.buffered[2].down);
  EXPECT_TRUE(vessel.buffered[2].ctrlHeld);
  EXPECT_EQ(vessel.buffered[3].key, OAPI_KEY_LCONTROL);
  // The state is updated before the callback, so the modifier's own release already sees it as up.
  EXPECT_FALSE(vessel.buffered[3].ctrlHeld);
}

TEST_F(InputFrames, HeldKeyStaysInTheDirectStateForItsDuration) {
  vessel.clearInDirect = OAPI_KEY_ADD;  // clearing the vessel's copy must not release the key
  input.HoldKey(Chord("KP_ADD"), 0.5, t);
  // Eight frames start at 0.0 to 0.7, so the last three run after the hold has ended.
  Frames(8);
  int held = 0;
  for (const auto& f : vessel.directFrames) held += f == std::vector<int>{OAPI_KEY_ADD};
  EXPECT_EQ(held, 5);                     // frames starting at 0.0 .. 0.4
  ASSERT_EQ(vessel.buffered.size(), 2u);  // one press, one release
}

TEST_F(InputFrames, PressingAHeldKeyAgainGivesAFreshPress) {
  input.PressKey(Chord("J"), t);
  Frames(1);
  input.PressKey(Chord("J"), t);
  Frames(2);
  ASSERT_EQ(vessel.buffered.size(), 4u);
  EXPECT_TRUE(vessel.buffered[0].down);
  EXPECT_FALSE(vessel.buffered[1].down);
  EXPECT_TRUE(vessel.buffered[2].down);
  EXPECT_FALSE(vessel.buffered[3].down);
}

TEST_F(InputFrames, KeysWithoutFocusAreDroppedNotDeliveredLater) {
  input.PressKey(Chord("S"), t);
  input.DeliverFrame(t, nullptr);
  Frames(2);
  // A stray release is tolerated here; only a press would show that the key had waited for focus.
  for (const auto& b : vessel.buffered) EXPECT_FALSE(b.down);
}

TEST(ManualLevels, LastForTheirDurationInFramesAndThenExpire) {
  sim::Input input;
  const double dt = 1.0 / 60.0;
  double t = 0;
  int frames = 0;
  for (int i = 0; i < 60 * 5; ++i) {
    // Set at frame 60 before that frame's delivery, so the frame itself counts: 2.0 s at 60 frames
    // a second is frames 60 to 179, and the remaining 120 must read zero.
    if (i == 60) input.SetManualLevel(THGROUP_ATT_PITCHUP, 0.5, 2.0, t);
    input.DeliverFrame(t, nullptr);
    const double level = input.ManualLevel(THGROUP_ATT_PITCHUP, MANCTRL_ANYMODE, MANCTRL_ANYDEVICE);
    if (level > 0) {
      EXPECT_DOUBLE_EQ(level, 0.5);
      ++frames;
    }
    t += dt;
  }
  EXPECT_EQ(frames, 120);
}

TEST(ManualLevels, ModeAndDeviceSelectWhatCounts) {
  sim::Input input;
  input.SetManualLevel(THGROUP_ATT_YAWLEFT, 0.4, 1.0, 0.0);
  input.HoldKey(*sim::ParseKeyChord("NUMPAD2"), 1.0, 0.0);  // the default pitch-up key
  input.DeliverFrame(0.0, nullptr);
  // A level set directly counts as joystick input, while a held key counts as keyboard input at
  // full level 1.0. Attitude groups answer to the rotation mode, so the 0.4 yaw reads 0.0 in
  // linear mode.
  struct Case {
    THGROUP_TYPE group;
    DWORD mode, device;
    double level;
  } cases[] = {
      {THGROUP_ATT_YAWLEFT, MANCTRL_ANYMODE, MANCTRL_ANYDEVICE, 0.4},
      {THGROUP_ATT_YAWLEFT, MANCTRL_ROTMODE, MANCTRL_JOYSTICK, 0.4},
      {THGROUP_ATT_YAWLEFT, MANCTRL_ANYMODE, MANCTRL_KEYBOARD, 0.0},
      {THGROUP_ATT_YAWLEFT, MANCTRL_LINMODE, MANCTRL_ANYDEVICE, 0.0},
      {THGROUP_ATT_PITCHUP, MANCTRL_ANYMODE, MANCTRL_ANYDEVICE, 1.0},
      {THGROUP_ATT_PITCHUP, MANCTRL_ANYMODE, MANCTRL_KEYBOARD, 1.0},
      {THGROUP_ATT_PITCHUP, MANCTRL_ANYMODE, MANCTRL_JOYSTICK, 0.0},
      {THGROUP_ATT_PITCHDOWN, MANCTRL_ANYMODE, MANCTRL_ANYDEVICE, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(input.ManualLevel(c.group, c.mode, c.device), c.level)
        << c.group << " mode " << c.mode << " device " << c.device;
  }
}

TEST(InputRecord, WritesBackAScriptThatReadsTheSame) {
  sim::Input input;
  input.PressKey(*sim::ParseKeyChord("ctrl+space"), 0.5);
  input.HoldKey(*sim::ParseKeyChord("kp_add"), 1.25, 1.0);
  input.SetManualLevel(THGROUP_ATT_BANKLEFT, 0.3, 2.0, 2.0);
  // No frame has been delivered, so the record must come from the calls themselves. Names are
  // written in canonical form, kp_add becoming NUMPAD_ADD.
  const std::string text = input.RecordAsScript();
  EXPECT_EQ(text,
            "0.500 key LCONTROL+SPACE\n"
            "1.000 hold NUMPAD_ADD 1.25\n"
            "2.000 manual bankleft 0.3 2\n");
  EXPECT_EQ(sim::ParseScript(text, "record").events.size(), 3u);
}

}  // namespace
