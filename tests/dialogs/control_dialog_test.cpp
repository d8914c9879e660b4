// The control dialog driven as an operator drives it: clicks, held buttons and the
// vessel's notifications, on the arm's own dialog opened by the stand-in from VEXA.rc.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "sim/host_api/host_extras.h"
#include "sim/windows/window_service.h"
#include "sim/world/vessel.h"
#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

// The first six numbers are the two ends of the rail, (0, 0, -10) and (0, 0, 10). With this line
// the arm opens the dialog template that has the platform controls.
constexpr const char* kRail = "CORE_PARAMS 0 0 -10 0 0 10 0.5\n";

// One arm "Arm" on "Core" after its first frame, which opened its control dialog.
class DialogWorld {
 public:
  // The extra lines are appended behind the CORE_NAME line as they are, so each of them must end
  // in its own newline.
  explicit DialogWorld(const std::string& lines)
      : world_(ArmScenario({{"Arm", "CORE_NAME Core\n" + lines}})) {
    world_.Step(1);
  }
  VEXA& Arm() { return world_.Arm(); }
  ArmWorld& World() { return world_; }
  sim::WindowService& W() { return world_.World().Windows(); }
  // Asked of the arm on every call and not cached, so that C, On, Ticked and Text follow the
  // dialog when it is closed or replaced by another template.
  HWND Dlg() { return Arm().ControlDialog(); }
  HWND C(int id) { return W().Control(Dlg(), id); }
  bool On(int id) { return W().IsEnabled(C(id)); }
  bool Ticked(int id) { return W().CheckState(C(id)) == BST_CHECKED; }
  // The fallback keeps a control without a text apart from one whose text is empty, which the
  // status text is at first.
  std::string Text(int id) { return W().Text(C(id)).value_or("<none>"); }
  // A failed ASSERT returns from this helper only. The calling test records the failure and goes
  // on to its next statement.
  void Click(int id) { ASSERT_EQ(W().Click(C(id)), sim::InputResult::Done) << id; }

 private:
  ArmWorld world_;
};

TEST(ControlDialog, OpensWithTheArmsNameImagesAndState) {
  // Shoulder joystick and wrist camera both differ from what an arm without these lines starts
  // with (target point and root), so a dialog that showed fixed defaults would fail here.
  DialogWorld d(std::string(kRail) + "MAIN_STATUS 2\nJOYSTICK_STATUS 1\nCAMERA_STATUS 2\n");
  ASSERT_NE(d.Dlg(), nullptr);
  EXPECT_EQ(d.W().ResourceId(d.Dlg()), IDD_CONTROL_RAIL);
  EXPECT_EQ(d.W().Text(d.Dlg()), "Arm controls");
  const struct {
    int control, image;
  } images[] = {
      {IDC_CAMERA_ROOT, 105},           {IDC_PLATFORM_FORWARD, 107}, {IDC_TARGET_REACH_IN, 108},
      {IDC_TARGET_AZIMUTH_MINUS, 109},  {IDC_ROOT_INCREASE, 110},    {IDC_WRIST_V_INCREASE, 111},
      {IDC_TARGET_ELEVATION_PLUS, 112}, {IDC_WRIST_V_DECREASE, 113}, {IDC_SHOULDER_DECREASE, 114},
      {IDC_JOYSTICK_TARGET, 115},       {IDC_GRAPPLE_CLOSEST, 117},  {IDC_PARK, 116}};
  for (const auto& i : images) {
    // BM_GETIMAGE returns a handle, which says nothing by itself. ImageOf leads it back to the
    // loaded resource, whose id can be compared with the table.
    const LRESULT handle = d.W().Send(d.C(i.control), BM_GETIMAGE, 0, 0);
    const sim::ImageResource* image = d.W().ImageOf(static_cast<std::uintptr_t>(handle));
    ASSERT_NE(image, nullptr) << i.control;
    EXPECT_EQ(image->id, i.image) << i.control;
  }
  EXPECT_TRUE(d.Ticked(IDC_JOYSTICK_SHOULDER));
  EXPECT_FALSE(d.Ticked(IDC_JOYSTICK_TARGET));
  EXPECT_TRUE(d.Ticked(IDC_CAMERA_WRIST));
  EXPECT_EQ(d.Text(IDC_STOW), "Stow");
  EXPECT_EQ(d.Text(IDC_GRAPPLE), "Grapple");
  EXPECT_EQ(d.Text(IDC_PAYLOAD_GROUP), "Closest object");
  EXPECT_EQ(d.Text(IDC_STATUS_TEXT), "") << "empty until the first status notification";
  // Compared with the arm's own state instead of a fixed value: the test asks only that the box
  // and the arm agree.
  EXPECT_EQ(d.Ticked(IDC_HIGHLIGHT), d.Arm().IsHighlightOwner());
  EXPECT_EQ(d.Ticked(IDC_SHOW_TARGET), d.Arm().Ik().GetShowTarget() != 0);
  // The dialog's one timer is what polls the held buttons. The close case further down expects the
  // count to return to 0.
  EXPECT_EQ(d.W().TimerCount(), 1u);
}

TEST(ControlDialog, EachClickCallsItsOperationAndTheDialogShowsTheOutcome) {
  struct Case {
    const char* name;
    std::string lines;
    int control;
    std::function<void(DialogWorld&)> expect;
  };
  // An empty scenario text means a stowed arm in target point mode with its camera at the root.
  // Cases whose click would select one of these defaults load another mode first, so that the
  // click has something to change.
  const std::vector<Case> cases = {
      {"stow", "MAIN_STATUS 2\n", IDC_STOW,
       [](DialogWorld& d) {
         EXPECT_EQ(d.Arm().GetMainStatus(), MAIN_STOWING);
         EXPECT_EQ(d.Text(IDC_STOW), "Stowing...");
         EXPECT_FALSE(d.On(IDC_STOW));
         EXPECT_FALSE(d.On(IDC_GRAPPLE_CLOSEST));
       }},
      {"camera on the wrist", "", IDC_CAMERA_WRIST,
       [](DialogWorld& d) {
         EXPECT_EQ(d.Arm().GetCameraMode(), CAM_WRIST);
         EXPECT_TRUE(d.Ticked(IDC_CAMERA_WRIST));
         EXPECT_FALSE(d.Ticked(IDC_CAMERA_ROOT));
       }},
      {"camera on the elbow", "", IDC_CAMERA_ELBOW,
       [](DialogWorld& d) { EXPECT_EQ(d.Arm().GetCameraMode(), CAM_ELBOW); }},
      {"camera at the root", "CAMERA_STATUS 1\n", IDC_CAMERA_ROOT,
       [](DialogWorld& d) {
         EXPECT_EQ(d.Arm().GetCameraMode(), CAM_ROOT);
         EXPECT_FALSE(d.Ticked(IDC_CAMERA_ELBOW));
       }},
      {"joystick on the wrist", "", IDC_JOYSTICK_WRIST,
       [](DialogWorld& d) {
         EXPECT_EQ(d.Arm().GetControlMode(), CTRL_WRIST);
         EXPECT_TRUE(d.On(IDC_WRIST_H_INCREASE));
         EXPECT_FALSE(d.On(IDC_TARGET_REACH_OUT));
       }},
      {"joystick on the elbow", "", IDC_JOYSTICK_ELBOW,
       [](DialogWorld& d) { EXPECT_EQ(d.Arm().GetControlMode(), CTRL_ELBOW); }},
      {"joystick on the shoulder", "", IDC_JOYSTICK_SHOULDER,
       [](DialogWorld& d) { EXPECT_EQ(d.Arm().GetControlMode(), CTRL_SHOULDER); }},
      {"joystick on the target point", "JOYSTICK_STATUS 2\n", IDC_JOYSTICK_TARGET,
       [](DialogWorld& d) {
         EXPECT_EQ(d.Arm().GetControlMode(), CTRL_TARGET);
         EXPECT_FALSE(d.Ticked(IDC_JOYSTICK_ELBOW));
         EXPECT_FALSE(d.On(IDC_ELBOW_INCREASE));
         EXPECT_TRUE(d.On(IDC_TARGET_AZIMUTH_PLUS));
       }},
      {"highlight", "", IDC_HIGHLIGHT,
       [](DialogWorld& d) {
         // Agreement alone would also hold if the click did nothing. The loop below therefore
         // checks separately that the box changed.
         EXPECT_EQ(d.Arm().Payload().GetHighlight(), d.Ticked(IDC_HIGHLIGHT));
       }},
      {"show the target point", "", IDC_SHOW_TARGET,
       [](DialogWorld& d) {
         EXPECT_EQ(d.Arm().Ik().GetShowTarget() != 0, d.Ticked(IDC_SHOW_TARGET));
       }},
      {"park", std::string(kRail) + "LIN_PARAMS 2 5 0\n", IDC_PARK,
       [](DialogWorld& d) {
         EXPECT_EQ(d.Arm().Platform().GetParkState(), LinearJoint::PARKING);
         EXPECT_TRUE(d.Ticked(IDC_PARK));
         EXPECT_FALSE(d.On(IDC_PLATFORM_FORWARD));
       }},
      {"grapple the closest object", "JOYSTICK_STATUS 1\n", IDC_GRAPPLE_CLOSEST,
       [](DialogWorld& d) {
         // One click changes three things: the sub-mode, the control mode (from shoulder to target
         // point) and the main status (from stowed to on-line). The dialog has to show all of them
         // without a further frame.
         EXPECT_EQ(d.Arm().GetTargetSubMode(), SUB_GRAPPLE_CLOSEST);
         EXPECT_EQ(d.Arm().GetControlMode(), CTRL_TARGET);
         EXPECT_EQ(d.Arm().GetMainStatus(), MAIN_ONLINE);
         EXPECT_TRUE(d.Ticked(IDC_GRAPPLE_CLOSEST));
         EXPECT_TRUE(d.Ticked(IDC_JOYSTICK_TARGET));
         EXPECT_FALSE(d.On(IDC_WRIST_R_INCREASE));
         EXPECT_EQ(d.Text(IDC_STOW), "Stow");
       }},
      {"close", "", IDCANCEL, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogWorld d(c.lines);
    ASSERT_NE(d.Dlg(), nullptr);
    if (c.control == IDCANCEL) {
      // The handle is saved first because the arm gives up its own when the dialog closes, and
      // IsWindow needs the old one to show that the window is gone.
      const HWND dialog = d.Dlg();
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      EXPECT_FALSE(IsWindow(dialog));
      EXPECT_EQ(d.Arm().ControlDialog(), nullptr);
      EXPECT_EQ(d.W().TimerCount(), 0u);
      continue;
    }
    // Read before the click, since the starting state of the two toggling boxes is taken from the
    // arm and not fixed by the case.
    const int checkBefore = d.W().CheckState(d.C(c.control));
    d.Click(c.control);
    if (c.control == IDC_HIGHLIGHT || c.control == IDC_SHOW_TARGET) {
      EXPECT_NE(d.W().CheckState(d.C(c.control)), checkBefore) << "the box toggles";
    }
    c.expect(d);
  }
}

// Which groups of buttons are enabled, over manipulator status, control mode and sub-mode.
TEST(ControlDialog, TheEnableRuleFollowsStatusModeAndSubMode) {
  // Roll has a flag of its own because it does not follow the other joints: in plain target point
  // mode they are disabled while roll stays enabled. Only the closest-object sub-mode and stowing
  // switch it off.
  struct Expect {
    bool joints, roll, target, crosshair, stow, grapple;
  };
  struct Case {
    const char* name;
    std::string lines;
    std::function<void(VEXA&)> command;
    Expect expect;
  };
  const std::vector<Case> cases = {
      {"stowed, target point", "", nullptr, {false, true, true, true, false, false}},
      {"stowed, shoulder", "JOYSTICK_STATUS 1\n", nullptr, {true, true, false, true, false, false}},
      {"on-line, target point", "MAIN_STATUS 2\n", nullptr, {false, true, true, true, true, true}},
      {"on-line, wrist",
       "MAIN_STATUS 2\nJOYSTICK_STATUS 3\n",
       nullptr,
       {true, true, false, true, true, true}},
      {"grapple closest object",
       "MAIN_STATUS 2\n",
       [](VEXA& a) { a.GrappleClosestObject(); },
       {false, false, false, true, true, true}},
      {"stowing",
       "MAIN_STATUS 2\nJOYSTICK_STATUS 1\n",
       [](VEXA& a) { a.StowArm(); },
       {false, false, false, false, false, false}},
      {"stowing in target point mode",
       "MAIN_STATUS 2\n",
       [](VEXA& a) { a.StowArm(); },
       {false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogWorld d(c.lines);
    // No frame is stepped after the command, so the buttons must already be right when the call
    // returns, not at a later timer tick.
    if (c.command) c.command(d.Arm());
    // Relies on the ids from the root to the horizontal wrist being consecutive. A roll button
    // numbered inside this range would break the first case, which wants joints off and roll on.
    for (int id = IDC_ROOT_INCREASE; id <= IDC_WRIST_H_DECREASE; ++id) {
      EXPECT_EQ(d.On(id), c.expect.joints) << id;
    }
    EXPECT_EQ(d.On(IDC_WRIST_R_INCREASE), c.expect.roll);
    EXPECT_EQ(d.On(IDC_WRIST_R_DECREASE), c.expect.roll);
    for (int id :
         {IDC_TARGET_REACH_OUT, IDC_TARGET_REACH_IN, IDC_TARGET_AZIMUTH_PLUS,
          IDC_TARGET_AZIMUTH_MINUS, IDC_TARGET_ELEVATION_PLUS, IDC_TARGET_ELEVATION_MINUS}) {
      EXPECT_EQ(d.On(id), c.expect.target) << id;
    }
    EXPECT_EQ(d.On(IDC_GRAPPLE_CLOSEST), c.expect.crosshair);
    EXPECT_EQ(d.On(IDC_STOW), c.expect.stow);
    EXPECT_EQ(d.On(IDC_GRAPPLE), c.expect.grapple);
  }
}

TEST(ControlDialog, TheFirstHeldButtonOfARowWinsAndAReleasedOneStopsAtTheNextTick) {
  struct Row {
    int first, second;
    std::function<int(VEXA&)> direction;  // +1, 0, -1
  };
  // Turns a joint's direction into +1, 0 or -1, so that joints, platform and target axes share one
  // check. The index is captured by value because the inner function outlives this call.
  auto joint = [](int j) {
    return [j](VEXA& a) {
      const int d = a.Joint(j).GetDirection();
      return d == RotaryJoint::INCREASE ? 1 : d == RotaryJoint::DECREASE ? -1 : 0;
    };
  };
  auto axis = [](int i) { return [i](VEXA& a) { return a.Ik().GetAxisButton(i); }; };
  const std::vector<Row> jointRows = {
      {IDC_ROOT_INCREASE, IDC_ROOT_DECREASE, joint(J_ROOT)},
      {IDC_SHOULDER_INCREASE, IDC_SHOULDER_DECREASE, joint(J_SHOULDER)},
      {IDC_ELBOW_INCREASE, IDC_ELBOW_DECREASE, joint(J_ELBOW)},
      {IDC_WRIST_H_INCREASE, IDC_WRIST_H_DECREASE, joint(J_WRIST_H)},
      {IDC_WRIST_V_INCREASE, IDC_WRIST_V_DECREASE, joint(J_WRIST_V)},
      {IDC_WRIST_R_INCREASE, IDC_WRIST_R_DECREASE, joint(J_WRIST_R)},
      {IDC_PLATFORM_FORWARD, IDC_PLATFORM_BACKWARD, [](VEXA& a) {
         const int d = a.Platform().GetDirection();
         return d == LinearJoint::FORWARD ? 1 : d == LinearJoint::BACKWARD ? -1 : 0;
       }}};
  const std::vector<Row> targetRows = {
      {IDC_TARGET_ELEVATION_PLUS, IDC_TARGET_ELEVATION_MINUS, axis(1)},
      {IDC_TARGET_AZIMUTH_PLUS, IDC_TARGET_AZIMUTH_MINUS, axis(0)},
      {IDC_TARGET_REACH_OUT, IDC_TARGET_REACH_IN, axis(2)}};
  // Each set of rows needs a mode that enables its buttons: wrist mode (3) for the joints and
  // target point mode (0) for the axes. In the other mode most of them would be disabled.
  for (const char* mode : {"JOYSTICK_STATUS 3\n", "JOYSTICK_STATUS 0\n"}) {
    DialogWorld d(std::string(kRail) + "MAIN_STATUS 2\nLIN_PARAMS 2 5 0\n" + mode);
    const auto& rows = std::string(mode) == "JOYSTICK_STATUS 0\n" ? targetRows : jointRows;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.first);
      ASSERT_EQ(d.W().Press(d.C(row.first)), sim::InputResult::Done);
      ASSERT_EQ(d.W().Press(d.C(row.second)), sim::InputResult::Done);
      d.World().Step(3);  // 50 ms
      EXPECT_EQ(row.direction(d.Arm()), 1) << "both held: the first wins";
      // The second button was held all along and gets no new press. The direction can turn to -1
      // only because the timer looks at which buttons are down, not at click messages.
      d.W().Release(d.C(row.first));
      d.World().Step(3);
      EXPECT_EQ(row.direction(d.Arm()), -1);
      d.W().Release(d.C(row.second));
      d.World().Step(3);
      EXPECT_EQ(row.direction(d.Arm()), 0) << "released: stopped within 50 ms";
    }
  }
}

TEST(ControlDialog, HoldingAJointButtonWakesAStowedArm) {
  // Joint buttons are enabled on a stowed arm in shoulder mode, so the press can reach the arm
  // although Stow itself is disabled.
  DialogWorld d("JOYSTICK_STATUS 1\n");
  ASSERT_EQ(d.Text(IDC_STOW), "Stowed");
  const double before = d.Arm().Joint(J_SHOULDER).GetAngle();
  d.W().Press(d.C(IDC_SHOULDER_INCREASE));
  // Thirty frames are half a second at the rate used above (3 frames for 50 ms), enough for
  // several timer ticks and a measurable turn.
  d.World().Step(30);
  EXPECT_EQ(d.Arm().GetMainStatus(), MAIN_ONLINE);
  EXPECT_EQ(d.Text(IDC_STOW), "Stow");
  EXPECT_TRUE(d.On(IDC_STOW));
  EXPECT_GT(d.Arm().Joint(J_SHOULDER).GetAngle(), before);
  d.W().Release(d.C(IDC_SHOULDER_INCREASE));
}

TEST(ControlDialog, EachNotificationRefreshesWhatItNames) {
  DialogWorld d(std::string(kRail) + "MAIN_STATUS 2\nLIN_PARAMS 2 5 0\n");
  HWND dlg = d.Dlg();
  const auto self = reinterpret_cast<LPARAM>(&d.Arm());
  // Each refresh puts back what the arm holds and touches nothing else.
  SetDlgItemText(dlg, IDC_GRAPPLE, "x");
  SetDlgItemText(dlg, IDC_PAYLOAD_GROUP, "x");
  SetDlgItemText(dlg, IDC_STOW, "y");
  // The first two texts are restored, but the deliberately wrong stow text must survive until
  // WM_APP + 6 names it.
  SendMessage(dlg, WM_APP + 1, 0, self);
  EXPECT_EQ(d.Text(IDC_GRAPPLE), "Grapple");
  EXPECT_EQ(d.Text(IDC_PAYLOAD_GROUP), "Closest object");
  EXPECT_EQ(d.Text(IDC_STOW), "y");
  SendMessage(dlg, WM_APP + 6, 0, self);
  EXPECT_EQ(d.Text(IDC_STOW), "Stow");

  for (bool on : {true, false}) {
    d.Arm().Payload().SetHighlight(on);  // as another arm would switch it off
    // The box is set to the opposite of the arm's state, so only a refresh can correct it.
    // BM_SETCHECK sends no click notification and leaves the arm's highlight as it was.
    SendDlgItemMessage(dlg, IDC_HIGHLIGHT, BM_SETCHECK, on ? BST_UNCHECKED : BST_CHECKED, 0);
    SendMessage(dlg, WM_APP + 3, 0, self);
    EXPECT_EQ(d.Ticked(IDC_HIGHLIGHT), on);
  }

  // Called on the platform itself, which tells the dialog nothing: the box stays clear until the
  // notification is sent by hand.
  d.Arm().Platform().StartParking();
  EXPECT_FALSE(d.Ticked(IDC_PARK));
  SendMessage(dlg, WM_APP + 7, 0, self);
  EXPECT_TRUE(d.Ticked(IDC_PARK));
  d.Arm().ParkPlatformNow();  // sends +7 itself
  EXPECT_FALSE(d.Ticked(IDC_PARK));
  EXPECT_FALSE(d.On(IDC_PARK));
  EXPECT_TRUE(d.On(IDC_PLATFORM_FORWARD));

  // Both radio buttons and the enabled state are spoiled anew in each round to see which message
  // repairs what. WM_APP + 4 restores the joystick choice and WM_APP + 5 the camera choice, while
  // the enable rule is applied again by + 4 and + 8 but not by + 5.
  for (UINT msg : {WM_APP + 4, WM_APP + 5, WM_APP + 8}) {
    SendDlgItemMessage(dlg, IDC_JOYSTICK_TARGET, BM_SETCHECK, BST_UNCHECKED, 0);
    SendDlgItemMessage(dlg, IDC_CAMERA_ROOT, BM_SETCHECK, BST_UNCHECKED, 0);
    EnableWindow(GetDlgItem(dlg, IDC_GRAPPLE_CLOSEST), FALSE);
    SendMessage(dlg, msg, 0, self);
    EXPECT_EQ(d.Ticked(IDC_JOYSTICK_TARGET), msg == WM_APP + 4) << msg;
    EXPECT_EQ(d.Ticked(IDC_CAMERA_ROOT), msg == WM_APP + 5) << msg;
    EXPECT_EQ(d.On(IDC_GRAPPLE_CLOSEST), msg != WM_APP + 5) << msg;
  }
}

// A cargo created `gap` metres below the end effector's lower face (the cargo's band reaches
// 1.01 m below its centre), at rest and in the global axes.
void PlaceCargoAtEndEffector(DialogWorld& d, double gap) {
  VECTOR3 ee;
  d.Arm().Local2Global(d.Arm().EndEffector(), ee);
  d.World().CreateVessel("CARGO1", "Cargo");
  sim::Vessel& cargo = *d.World().World().FindByName("CARGO1");
  // The offset runs from the end effector to the cargo's centre, so 1.01 m is added to the wanted
  // gap: a gap of 3.0 puts the centre 4.01 m away and the status text shows 3.00.
  cargo.SetGlobalPos(ee + VECTOR3{0, 1.01 + gap, 0});
  cargo.SetGlobalVel({0, 0, 0});
  // The arm needs a frame to take notice of the cargo. Callers may rely on the grapple check and
  // status lines right after this call.
  d.World().Step(1);
}

TEST(ControlDialog, StowIsDisabledWhileAPayloadIsHeld) {
  DialogWorld d("MAIN_STATUS 2\n");
  d.World().Step(1);  // ARM_POINT is the arm's pose
  PlaceCargoAtEndEffector(d, 0.2);
  ASSERT_TRUE(d.Arm().Payload().GrappleAllowed()) << d.Arm().Payload().StatusLine(4);
  EXPECT_TRUE(d.On(IDC_STOW));

  d.Click(IDC_GRAPPLE);
  ASSERT_TRUE(d.Arm().Payload().HasPayload());
  EXPECT_EQ(d.Text(IDC_GRAPPLE), "Purge");
  EXPECT_FALSE(d.On(IDC_STOW));
  // Each refresh that touches the button keeps it off: the grapple's and the status's.
  const auto self = reinterpret_cast<LPARAM>(&d.Arm());
  for (UINT msg : {WM_APP + 1, WM_APP + 6}) {
    // The button is already off at this point, so it is forced on first. Otherwise a refresh that
    // left it alone would pass as well.
    EnableWindow(d.C(IDC_STOW), TRUE);
    SendMessage(d.Dlg(), msg, 0, self);
    EXPECT_FALSE(d.On(IDC_STOW)) << msg;
  }

  // The same button releases what it grappled, and Stow must come back on with no notification
  // sent by the test.
  d.Click(IDC_GRAPPLE);
  ASSERT_FALSE(d.Arm().Payload().HasPayload());
  EXPECT_TRUE(d.On(IDC_STOW));
}

TEST(ControlDialog, TheStatusTextShowsTheFiveLinesInOrder) {
  DialogWorld d("MAIN_STATUS 2\n");
  d.World().Step(1);
  // Beyond grappling distance: the closest object, its mass and distance, and both
  // refusals, five different lines.
  PlaceCargoAtEndEffector(d, 3.0);
  // Sent by hand because the text is filled only by this notification. The mass is padded to five
  // places, which gives three blanks before 850.
  SendMessage(d.Dlg(), WM_APP + 2, 0, reinterpret_cast<LPARAM>(&d.Arm()));
  EXPECT_EQ(d.Text(IDC_STATUS_TEXT),
            "CARGO1\r\nmass   850 kg\r\ndistance 3.00 m\r\ncan't grapple\r\ntoo far");
}

TEST(ControlDialog, WithoutARailTheDialogHasNoPlatformAndNeverActsOnIt) {
  // Both rail ends are the same point here, and the arm then opens the template without platform
  // controls.
  DialogWorld d("MAIN_STATUS 2\nCORE_PARAMS 0 0 0 0 0 0 0\nLIN_PARAMS 2 0 0\n");
  ASSERT_EQ(d.W().ResourceId(d.Dlg()), IDD_CONTROL_NO_RAIL);
  EXPECT_EQ(d.C(IDC_PARK), nullptr);
  EXPECT_EQ(d.C(IDC_PLATFORM_FORWARD), nullptr);
  // Driven past the dialog, straight on the arm. Six frames are 100 ms, time for the timer to run:
  // if it took the absent platform buttons for released ones, it would stop the platform.
  d.Arm().DrivePlatform(+1);
  d.World().Step(6);
  EXPECT_EQ(d.Arm().Platform().GetDirection(), LinearJoint::FORWARD) << "the timer leaves it alone";
  // The platform refresh must cope with controls that do not exist. The check after it mainly
  // shows that the handler returned.
  SendMessage(d.Dlg(), WM_APP + 7, 0, 0);
  EXPECT_EQ(d.C(IDC_PARK), nullptr);

  // A rail set from the editor switches the open dialog to the template with the platform.
  VECTOR3 begin = _V(0, 0, -10), end = _V(0, 0, 10);
  d.Arm().SetRail(begin, end, 0.5, true);
  ASSERT_NE(d.Dlg(), nullptr);
  EXPECT_EQ(d.W().ResourceId(d.Dlg()), IDD_CONTROL_RAIL);
  // The former dialog must be gone, not left open behind the new one.
  EXPECT_EQ(d.W().OpenDialogs().size(), 1u);
}

}  // namespace
