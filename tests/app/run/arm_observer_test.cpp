#include "app/run/arm_observer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/trace/arm_state.h"

namespace {

class Observer : public ::testing::Test {
 protected:
  // One frame; green, when given, lights the target marker in that colour.
  void Frame(app::ArmState s, std::optional<bool> green = std::nullopt) {
    s.target.markerActive = green.has_value();
    s.target.reached = green.value_or(false);
    observer.Observe(t, "VEXA1", s, timeline);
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

// An arm at rest for many frames, every one the same, is still told what changes: one
// change of one part, or an approach asked for, each after a long rest.
TEST_F(Observer, AnArmAtRestIsToldTheFirstChangeOfAnyPart) {
  struct Case {
    const char* what;
    std::function<void(app::ArmState&)> change;  // null: an approach is asked for instead
    std::vector<std::string> lines;              // the lines of the frame that changes
  };
  const std::vector<Case> cases = {
      {"control mode", [](app::ArmState& s) { s.controlMode = 2; }, {"control mode: elbow"}},
      {"a joint sets out",
       [](app::ArmState& s) { s.joints[2].speed = std::nextafter(0.0, 1.0); },
       {"elbow moving"}},
      {"the check message",
       [](app::ArmState& s) { s.payload.statusLines[4] = "too far"; },
       {"can't grapple CARGO1: too far"}},
      {"the highlighting",
       [](app::ArmState& s) { s.payload.highlightEnabled = false; },
       {"highlighting off"}},
      {"the core ship's mass by a kilogram",
       [](app::ArmState& s) { s.coreMass = 250001.0; },
       {"core ship STATION mass 250001 kg"}},
      {"the core ship leaves",
       [](app::ArmState& s) { s.coreFound = false; },
       {"core ship STATION missing"}},
      {"an approach asked for",
       nullptr,
       {"nothing to approach: CARGO1 is out of the arm's reach (5.61 m away)"}},
  };
  for (const Case& c : cases) {
    app::ArmObserver fresh;
    app::Timeline lines;
    app::ArmState s;
    s.mainStatus = 2;
    s.coreName = "STATION";
    s.coreFound = s.coreAttached = true;
    s.coreMass = 250000.0;
    s.joints[2] = {2, 12.5, 0.0};
    s.payload.closestName = "CARGO1";
    s.payload.closestDistance = 5.61;
    double simt = 0;
    for (int i = 0; i < 40; ++i, simt += dt) fresh.Observe(simt, "VEXA1", s, lines);
    const size_t before = lines.Entries().size();
    if (c.change) {
      c.change(s);
    } else {
      fresh.ExpectApproach("VEXA1");
    }
    fresh.Observe(simt, "VEXA1", s, lines);
    std::vector<std::string> got;
    for (size_t i = before; i < lines.Entries().size(); ++i) {
      got.push_back(lines.Entries()[i].text);
    }
    EXPECT_EQ(got, c.lines) << c.what;
  }
}

TEST_F(Observer, ReportsTargetReachedFromTheLastTargetMove) {
  app::ArmState s;
  s.mainStatus = 2;
  s.target.shown = 1;
  s.target.azimuth = s.target.elevation = s.target.reach = 0.5;
  Frame(s, true);
  s.target.azimuth = 0.6;  // the target moves: the marker turns red
  Frame(s, false);
  for (int i = 0; i < 41; ++i) Frame(s, false);
  Frame(s, true);
  ASSERT_FALSE(timeline.Entries().empty());
  EXPECT_EQ(timeline.Entries().back().text, "target reached after 2.1 s");
}

TEST_F(Observer, ReportsPlatformMovingStoppedAndParked) {
  app::ArmState s;
  auto place = [&](int park, double position, double speed) {
    s.platform.park = park;
    s.platform.position = position;
    s.platform.speed = speed;
  };
  place(2, 0.0, 0.0);
  Frame(s);
  place(2, 0.5, 0.2);
  Frame(s);
  place(2, 1.0, 0.0);
  for (int i = 0; i < 10; ++i) Frame(s);
  place(1, 0.8, -0.2);
  Frame(s);
  place(0, 0.0, 0.0);
  for (int i = 0; i < 10; ++i) Frame(s);
  const std::vector<std::string> lines = Lines();
  const std::vector<std::string> platform(lines.begin() + 3, lines.end());
  EXPECT_EQ(platform, (std::vector<std::string>{"platform moving", "platform stopped at 1.00 m",
                                                "platform moving", "platform parked"}));
}

// What the timeline says of the core ship, frame by frame: (found, attached) as the arm
// reads them, and the line each change brings.
TEST_F(Observer, ReportsTheCoreShipMissingAndBack) {
  struct Step {
    bool found, attached;
    const char* line;  // null: nothing
  } steps[] = {
      {false, false, "core ship STATION missing"},  // a run that starts without it says so
      {false, false, nullptr},
      {true, true, "core ship STATION found, attached"},
      {true, true, nullptr},
      {false, false, "core ship STATION missing"},
      {true, false, "core ship STATION back, not attached"},
      {true, true, "attached to core ship STATION"},
      {true, false, "detached from core ship STATION"},
  };
  app::ArmState s;
  s.coreName = "STATION";
  for (const Step& step : steps) {
    const size_t before = timeline.Entries().size();
    s.coreFound = step.found;
    s.coreAttached = step.attached;
    Frame(s);
    std::vector<std::string> core;
    for (size_t i = before; i < timeline.Entries().size(); ++i) {
      const std::string& text = timeline.Entries()[i].text;
      if (text.find("core ship") != std::string::npos) core.push_back(text);
    }
    EXPECT_EQ(core, step.line ? std::vector<std::string>{step.line} : std::vector<std::string>{})
        << "found " << step.found << ", attached " << step.attached;
  }
}

// An arm deleted (absent for a frame) and created again under its name is a new arm.
TEST_F(Observer, AnArmMissingForAFrameStartsOver) {
  app::ArmState s;
  Frame(s);
  observer.ForgetUnobserved();
  Frame(s);
  observer.ForgetUnobserved();
  EXPECT_EQ(timeline.Entries().size(), 3u);  // status, control mode, camera: once
  observer.ForgetUnobserved();               // a frame without the arm
  Frame(s);
  EXPECT_EQ(timeline.Entries().size(), 6u);
  EXPECT_EQ(timeline.Entries()[3].text, "manipulator stowed");
}

TEST_F(Observer, SaysNothingOfACoreShipThatIsThereFromTheStart) {
  app::ArmState s;
  s.coreName = "STATION";
  s.coreFound = s.coreAttached = true;
  Frame(s);
  Frame(s);
  for (const auto& e : timeline.Entries()) EXPECT_EQ(e.text.find("core ship"), std::string::npos);
}

}  // namespace
