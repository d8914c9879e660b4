// The arm with its payload handler, driven for real by the stand-in: the keys, the dialog's
// notifications, highlighting shared by two arms, the automatic capture, and payloads and
// arms that leave while a payload is held.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "sim/engine/world.h"
#include "sim/windows/window_service.h"
#include "sim/world/vessel.h"
#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

constexpr double kStationMass = 250000.0;
constexpr double kCargoMass = 850.0;  // 800 kg empty and 50 kg of propellant

int Count(const std::vector<UINT>& messages, UINT which) {
  return static_cast<int>(std::count(messages.begin(), messages.end(), which));
}

int PressKey(VEXA& arm, DWORD key) {
  char kstate[256] = {};
  return arm.clbkConsumeBufferedKey(key, true, kstate);
}

// A vessel created beside the arm's end effector, `gap` metres below its lower face (the
// cargo's band reaches 1.01 m below its centre), at rest and in the global axes.
sim::Vessel& PlaceAtEndEffector(ArmWorld& w, VEXA& arm, const std::string& name,
                                const std::string& className, double gap,
                                double halfHeight = 1.01) {
  VECTOR3 ee;
  arm.Local2Global(arm.EndEffector(), ee);
  w.CreateVessel(name, className);
  sim::Vessel& v = *w.World().FindByName(name);
  v.SetGlobalPos(ee + VECTOR3{0, halfHeight + gap, 0});
  v.SetGlobalVel({0, 0, 0});
  return v;
}

double CoreMass(ArmWorld& w) { return w.World().FindByName("Core")->Shape().emptyMass; }

class ArmWithCargo : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = std::make_unique<ArmWorld>(ArmScenario({{"Arm", "CORE_NAME Core\nMAIN_STATUS 2\n"}}));
    world_->Step(2);  // the dialog opens, ARM_POINT is the arm's pose
    cargo_ = &PlaceAtEndEffector(*world_, arm(), "CARGO1", "Cargo", 0.2);
    world_->Step(1);
    world_->TakeDialogNotifications();
  }
  VEXA& arm() { return world_->Arm("Arm"); }
  ArmWorld& world() { return *world_; }
  sim::Vessel& cargo() { return *cargo_; }

 private:
  std::unique_ptr<ArmWorld> world_;
  sim::Vessel* cargo_ = nullptr;
};

TEST_F(ArmWithCargo, SpaceGrapplesAndReleasesWithOneNotificationEach) {
  ASSERT_TRUE(arm().Payload().GrappleAllowed()) << arm().Payload().StatusLine(4);
  EXPECT_EQ(PressKey(arm(), OAPI_KEY_SPACE), 1);
  ASSERT_TRUE(arm().Payload().HasPayload());
  EXPECT_EQ(Count(world().TakeDialogNotifications(), WM_APP + 1), 1);
  world().Step(1);
  EXPECT_DOUBLE_EQ(CoreMass(world()), kStationMass + kCargoMass);
  EXPECT_DOUBLE_EQ(arm().GetLoadFactor(), kCargoMass / 125000.0);
  EXPECT_EQ(arm().GetTargetSubMode(), SUB_UNAVAILABLE);

  // Stowing and the automatic grapple wait until the payload is let go; the keys are taken.
  EXPECT_EQ(PressKey(arm(), OAPI_KEY_S), 1);
  EXPECT_EQ(PressKey(arm(), OAPI_KEY_G), 1);
  EXPECT_EQ(arm().GetMainStatus(), MAIN_ONLINE);
  EXPECT_EQ(arm().GetTargetSubMode(), SUB_UNAVAILABLE);

  world().TakeDialogNotifications();
  EXPECT_EQ(PressKey(arm(), OAPI_KEY_SPACE), 1);
  EXPECT_FALSE(arm().Payload().HasPayload());
  EXPECT_EQ(cargo().Parent(), nullptr);
  EXPECT_EQ(Count(world().TakeDialogNotifications(), WM_APP + 1), 1);
  world().Step(1);
  EXPECT_DOUBLE_EQ(CoreMass(world()), kStationMass);
  EXPECT_DOUBLE_EQ(arm().GetLoadFactor(), 0.0);
}

TEST_F(ArmWithCargo, APayloadDeletedWhileHeldIsLostAndItsMassGoes) {
  arm().GrappleOrRelease();
  world().Step(1);
  world().TakeDialogNotifications();
  world().DeleteVessel("CARGO1");
  world().Step(1);
  EXPECT_FALSE(arm().Payload().HasPayload());
  EXPECT_DOUBLE_EQ(CoreMass(world()), kStationMass);
  EXPECT_EQ(Count(world().TakeDialogNotifications(), WM_APP + 1), 1);
  world().Step(5);  // and nothing is looked up through the handle any more
  EXPECT_STREQ(arm().Payload().StatusLine(0), "no close objects");
}

TEST_F(ArmWithCargo, AnArmDeletedWhileHoldingTakesThePayloadsMassOffTheCoreShip) {
  arm().GrappleOrRelease();
  world().Step(1);
  ASSERT_DOUBLE_EQ(CoreMass(world()), kStationMass + kCargoMass);
  world().DeleteVessel("Arm");
  EXPECT_DOUBLE_EQ(CoreMass(world()), kStationMass);
  EXPECT_EQ(cargo().Parent(), nullptr);
  world().Step(2);
}

TEST_F(ArmWithCargo, StowingAtOnceLetsThePayloadGo) {
  arm().GrappleOrRelease();
  world().Step(1);
  world().TakeDialogNotifications();
  arm().StowArmNow();
  EXPECT_FALSE(arm().Payload().HasPayload());
  EXPECT_EQ(cargo().Parent(), nullptr);
  EXPECT_EQ(arm().GetMainStatus(), MAIN_STOWED);
  EXPECT_EQ(Count(world().TakeDialogNotifications(), WM_APP + 1), 1);
}

TEST(ArmPayloadTeardown, AWorldEndingWithAPayloadHeldEndsCleanlyWhicheverVesselGoesFirst) {
  for (bool coreFirst : {true, false}) {
    std::string scn = ArmScenario({{"Arm", "CORE_NAME Core\nMAIN_STATUS 2\n"}}, coreFirst);
    if (!coreFirst) {  // the core ship after the arm: the world ends with the arm first
      scn.insert(scn.find("END_SHIPS"),
                 "Core:Station\n  STATUS Orbiting Earth\n  RPOS 7000000 0 0\n  RVEL 0 0 0\nEND\n");
    }
    ArmWorld w(scn);
    w.Step(2);
    PlaceAtEndEffector(w, w.Arm("Arm"), "CARGO1", "Cargo", 0.2);
    w.Step(1);
    w.Arm("Arm").GrappleOrRelease();
    w.Step(1);
    ASSERT_TRUE(w.Arm("Arm").Payload().HasPayload()) << coreFirst;
  }
}

// ---- the automatic capture --------------------------------------------------------------

struct CaptureCase {
  const char* what;
  double mass;          // kg, empty
  double spin;          // rad/s
  const char* message;  // "" when it is grappled
};

TEST(AutomaticCapture, GrapplesOnArrivalOrEndsWithTheMessageOfTheFailedCheck) {
  const CaptureCase cases[] = {
      {"grappleable", 800.0, 0.0, ""},
      {"too heavy", 2e5, 0.0, "too heavy (>125.00t)"},
      {"spinning", 800.0, 0.8, "too fast rotation"},
  };
  for (const CaptureCase& c : cases) {
    ArmWorld w(ArmScenario({{"Arm", "CORE_NAME Core\nMAIN_STATUS 2\n"}}));
    w.Step(2);
    VEXA& arm = w.Arm("Arm");
    // Out of reach of the end effector as it is, within reach of the arm.
    sim::Vessel& cargo = PlaceAtEndEffector(w, arm, "CARGO1", "Cargo", 3.0);
    cargo.Shape().emptyMass = c.mass;
    cargo.SetAngularVel({0, c.spin, 0});
    w.Step(1);
    w.TakeDialogNotifications();
    EXPECT_EQ(PressKey(arm, OAPI_KEY_G), 1);
    ASSERT_EQ(arm.GetTargetSubMode(), SUB_GRAPPLE_CLOSEST) << c.what;
    int grappleMessages = 0;
    int frames = 0;
    for (; frames < 120 * 60 && arm.GetTargetSubMode() == SUB_GRAPPLE_CLOSEST; ++frames) {
      w.Step(1);
      grappleMessages += Count(w.TakeDialogNotifications(), WM_APP + 1);
      cargo.SetAngularVel({0, c.spin, 0});
    }
    ASSERT_LT(frames, 120 * 60) << c.what << ": the approach never ended";
    const bool grappled = c.message[0] == '\0';
    EXPECT_EQ(arm.Payload().HasPayload(), grappled) << c.what;
    EXPECT_EQ(grappleMessages, grappled ? 1 : 0) << c.what;
    EXPECT_EQ(arm.GetTargetSubMode(), grappled ? SUB_UNAVAILABLE : SUB_TARGET) << c.what;
    EXPECT_STREQ(arm.Payload().StatusLine(4), c.message) << c.what;
    EXPECT_LT(arm.Payload().ClosestDistance() * !grappled, 0.5) << c.what << ": it did arrive";
  }
}

TEST(ArmPayloadScale, TheScaleFactorScalesTheGrappleLimits) {
  ArmWorld w(ArmScenario({{"Arm", "CORE_NAME Core\nMAIN_STATUS 2\nSCALE_FACTOR 10\n"}}));
  w.Step(2);
  VEXA& arm = w.Arm("Arm");
  sim::Vessel& cargo = PlaceAtEndEffector(w, arm, "CARGO1", "Cargo", 1.0);  // within 1.036 m
  cargo.Shape().emptyMass = 1.3e6;
  w.Step(1);
  EXPECT_STREQ(arm.Payload().StatusLine(4), "too heavy (>1250.00t)");
  cargo.Shape().emptyMass = 1.2e6;
  w.Step(1);
  EXPECT_TRUE(arm.Payload().GrappleAllowed()) << arm.Payload().StatusLine(4);
}

// ---- highlighting shared by two arms ----------------------------------------------------

TEST(ArmHighlighting, OneArmAtATimeAndThePlainVesselNamedLikeAnArmIsNeverTouched) {
  std::string scn = ArmScenario(
      {{"A", "CORE_NAME Core\nMAIN_STATUS 2\n"}, {"B", "CORE_NAME Core\nMAIN_STATUS 2\n"}});
  scn.insert(
      scn.find("END_SHIPS"),
      "MOCKUP:VEXA_Mockup\n  STATUS Orbiting Earth\n  RPOS 7000000 40 0\n  RVEL 0 0 0\nEND\n");
  ArmWorld w(scn);
  VEXA& a = w.Arm("A");
  VEXA& b = w.Arm("B");
  w.Step(1);  // A has the focus: its dialog opens
  w.World().SetFocus(w.World().FindByName("B"));
  w.Step(1);  // and B's
  w.World().SetFocus(w.World().FindByName("A"));
  w.TakeDialogNotifications();

  // Both start on, as every arm does; A's dialog, opening first, found B's on and A gave way
  // (its box unticked), B's then found itself alone.
  EXPECT_FALSE(a.Payload().GetHighlight());
  EXPECT_TRUE(b.Payload().GetHighlight());
  EXPECT_FALSE(a.IsHighlightOwner());
  EXPECT_TRUE(b.IsHighlightOwner());

  // The highlight box refreshes (WM_APP+3) sent to each arm's dialog.
  auto refreshes = [&] {
    std::pair<int, int> toAB{0, 0};
    for (const sim::WindowMessage& m : w.World().Windows().TakeMessages()) {
      if (m.msg != WM_APP + 3 || m.controlId != 0) continue;
      if (m.window == a.ControlDialog()) ++toAB.first;
      if (m.window == b.ControlDialog()) ++toAB.second;
    }
    return toAB;
  };
  ASSERT_NE(a.ControlDialog(), nullptr);
  ASSERT_NE(b.ControlDialog(), nullptr);
  EXPECT_EQ(PressKey(a, OAPI_KEY_D), 1);  // on: B goes off; both dialogs are told
  EXPECT_TRUE(a.Payload().GetHighlight());
  EXPECT_FALSE(b.Payload().GetHighlight());
  EXPECT_EQ(refreshes(), std::make_pair(1, 1));
  EXPECT_TRUE(a.IsHighlightOwner());
  EXPECT_FALSE(b.IsHighlightOwner());
  EXPECT_EQ(PressKey(a, OAPI_KEY_D), 1);  // off: only A's own dialog is told
  EXPECT_FALSE(a.Payload().GetHighlight());
  EXPECT_EQ(refreshes(), std::make_pair(1, 0));
  w.Step(3);
}

}  // namespace
