/*
 * Checks how text lines become an ArmState, and how a run of such states becomes readable timeline
 * entries. The observer tests share a fixture whose observer, timeline and clock last for one
 * test, so its frames form a single history and their order matters. A test edits one state
 * between frames, and the expected text comes from what changed since earlier frames, or from the
 * starting modes on the first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/arm_observer.h"
#include "app/arm_state.h"

namespace {

TEST(ArmState, ReadsTheBlockAsTheArmWritesIt) {
  const app::ArmState s = app::ParseArmState({
      "  MAIN_STATUS 2",
      "JOYSTICK_STATUS 1",
      "camera_status 2",
      "CORE_NAME ISS extra",
      "ARM_POINT 1 2 3 4 5 6 7 8 9",
      "LIN_PARAMS 2 3.5000 0.1000",
      "ROOT_ROT 2 35.2000 1.5000",
      "WRIST_ROT_R 0 12",  // a missing number keeps its default
      "IK_PARAMS 1 0.50000 0.25000 0.125",
      "UNKNOWN 5",
  });
  EXPECT_EQ(s.mainStatus, 2);
  EXPECT_EQ(s.controlMode, 1);
  EXPECT_EQ(s.cameraMode, 2);
  EXPECT_EQ(s.coreName, "ISS");
  EXPECT_DOUBLE_EQ(s.armPoint[8], 9);
  // ASSERT rather than EXPECT, because the lines below dereference the value and must not run when
  // it is empty.
  ASSERT_TRUE(s.platform);
  EXPECT_EQ(s.platform->park, 2);
  EXPECT_DOUBLE_EQ(s.platform->position, 3.5);
  EXPECT_EQ(s.joints[0].stow, 2);
  EXPECT_DOUBLE_EQ(s.joints[0].angle, 35.2);
  EXPECT_DOUBLE_EQ(s.joints[0].speed, 1.5);
  EXPECT_DOUBLE_EQ(s.joints[5].angle, 12);
  EXPECT_DOUBLE_EQ(s.joints[5].speed, 0);
  ASSERT_TRUE(s.target);
  EXPECT_DOUBLE_EQ(s.target->reach, 0.125);
}

class Observer : public ::testing::Test {
 protected:
  // Steps a shoulder move: moving for `frames` frames at `speed` deg/s, then at rest.
  void Frame(app::ArmState s, std::optional<bool> green = std::nullopt) {
    // The state is observed at the current time and the clock moves afterwards, so the first frame
    // is at 0 and the second at 0.05 s.
    observer.Observe(t, "VEXA1", s, green, timeline);
    t += dt;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& e : timeline.Entries()) out.push_back(e.text);
    return out;
  }
  app::ArmObserver observer;
  app::Timeline timeline;
  double t = 0, dt = 0.05;
};

TEST_F(Observer, ReportsModesJointMotionWithDebouncedStopAndStow) {
  app::ArmState s;
  Frame(s);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"manipulator stowed", "control mode: target point",
                                               "camera: root"}));
  s.mainStatus = 2;
  s.controlMode = 1;
  s.joints[1] = {2, 20.0, 5.0};
  Frame(s);
  s.joints[1] = {2, 21.0, 0.0};  // one frame at rest is not a stop yet
  Frame(s);
  s.joints[1] = {2, 22.0, 5.0};
  Frame(s);
  s.joints[1] = {2, 35.25, 0.0};
  // Ten resting frames span 0.45 s, enough for the stop to be reported, and it must appear only
  // once. The angle 35.25 is an exact tie at one decimal, and the expected text has 35.2.
  for (int i = 0; i < 10; ++i) Frame(s);
  s.mainStatus = 1;
  Frame(s);
  s.mainStatus = 0;
  Frame(s);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "manipulator stowed", "control mode: target point", "camera: root",
                         "manipulator on-line", "control mode: shoulder", "shoulder moving",
                         "shoulder stopped at 35.2 deg", "manipulator stowing", "stow complete"}));
}

TEST_F(Observer, ReportsTargetReachedFromTheLastTargetMove) {
  app::ArmState s;
  s.mainStatus = 2;
  s.target = app::TargetState{1, 0.5, 0.5, 0.5};
  Frame(s, true);
  s.target->azimuth = 0.6;  // the target moves: the marker turns red
  Frame(s, false);
  for (int i = 0; i < 41; ++i) Frame(s, false);
  // The target moved at 0.05 s, the 41 red frames run from 0.10 to 2.10 s, and this green one is
  // at 2.15 s: 2.15 - 0.05 gives 2.1 s.
  Frame(s, true);
  ASSERT_FALSE(timeline.Entries().empty());
  EXPECT_EQ(timeline.Entries().back().text, "target reached after 2.1 s");
}

TEST_F(Observer, ReportsPlatformMovingStoppedAndParked) {
  app::ArmState s;
  s.platform = app::PlatformState{2, 0.0, 0.0};
  Frame(s);
  s.platform = app::PlatformState{2, 0.5, 0.2};
  Frame(s);
  s.platform = app::PlatformState{2, 1.0, 0.0};
  for (int i = 0; i < 10; ++i) Frame(s);
  s.platform = app::PlatformState{1, 0.8, -0.2};
  Frame(s);
  s.platform = app::PlatformState{0, 0.0, 0.0};
  for (int i = 0; i < 10; ++i) Frame(s);
  const std::vector<std::string> lines = Lines();
  // Skips the three starting lines from the first frame: status, control mode and camera.
  const std::vector<std::string> platform(lines.begin() + 3, lines.end());
  EXPECT_EQ(platform, (std::vector<std::string>{"platform moving", "platform stopped at 1.00 m",
                                                "platform moving", "platform parked"}));
}

}  // namespace
