// The scenario editor's two pages, opened by the stand-in's editor for an arm vessel and
// used as an operator uses them.
#include "sim/engine/editor_pages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "sim/windows/window_service.h"
#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

// An arm "Arm" on "Core", another arm "Arm2" and a tug "Other", with one page open.
class PageWorld {
 public:
  // Scenario is static because it runs in the initializer list, before world_ exists. One step is
  // taken before the page opens, so the page reads a world that has already run a frame.
  PageWorld(const std::string& lines, int page) : world_(Scenario(lines)) {
    world_.Step(1);
    Open(page);
  }
  // The text in lines lands only in Arm's block, straight after CORE_NAME, so each key in it must
  // end with its own newline. The tug goes in just before END_SHIPS, which keeps it inside the
  // ship list.
  static std::string Scenario(const std::string& lines) {
    std::string text =
        ArmScenario({{"Arm", "CORE_NAME Core\n" + lines}, {"Arm2", "CORE_NAME Core\n"}});
    const std::string tug =
        "Other:Tug\n  STATUS Orbiting Earth\n  RPOS 7000100.000 0.000 0.000\n"
        "  RVEL 0.0000 0.0000 0.0000\n  AROT 0.000 0.000 0.000\nEND\n";
    text.insert(text.find("END_SHIPS"), tug);
    return text;
  }
  // This is a void function because ASSERT_NE returns from its caller, which a constructor does
  // not allow. A failed assertion therefore ends Open only. Calling it again replaces page_, and
  // the helpers below then work on the new page.
  void Open(int page) {
    sim::Vessel& v = *world_.World().FindByName("Arm");
    page_ = sim::OpenEditorPage(world_.World(), v, page);
    ASSERT_NE(page_, nullptr);
  }
  VEXA& Arm() { return world_.Arm(); }
  ArmWorld& World() { return world_; }
  sim::WindowService& W() { return world_.World().Windows(); }
  HWND Page() const { return page_; }
  // The control is looked up from page_ on each call, so no handle goes stale when a test opens
  // the page a second time.
  HWND C(int id) { return W().Control(page_, id); }
  // The fallback text keeps a control without text apart from an empty edit, which some cases
  // below expect as "".
  std::string Text(int id) { return W().Text(C(id)).value_or("<none>"); }
  std::vector<std::string> Items(int id) { return W().ListItems(C(id)); }
  // The index counts from 0; a combo box with nothing selected gives CB_ERR, which is -1.
  int Selection(int id) { return static_cast<int>(W().Send(C(id), CB_GETCURSEL, 0, 0)); }
  bool Ticked(int id) { return W().CheckState(C(id)) == BST_CHECKED; }
  void Type(int id, const std::string& text) {
    ASSERT_EQ(W().Type(C(id), text), sim::InputResult::Done);
  }
  void Click(int id) { ASSERT_EQ(W().Click(C(id)), sim::InputResult::Done) << id; }
  void Spin(int id, bool up) { ASSERT_EQ(W().Spin(C(id), up), sim::InputResult::Done) << id; }
  // The entry is found by its text and then picked by index, so a test names what an operator
  // would read. The text must match in full, and with duplicates the first one is taken.
  void Select(int id, const std::string& item) {
    const std::vector<std::string> items = Items(id);
    const auto it = std::find(items.begin(), items.end(), item);
    ASSERT_NE(it, items.end()) << item;
    ASSERT_EQ(W().Select(C(id), static_cast<int>(it - items.begin())), sim::InputResult::Done);
  }
  // This is a running total, so tests take the difference between two readings.
  int Beeps() { return W().BeepCount(); }
  // A null core asks whether the arm has no parent at all; a name asks whether it has a parent and
  // that parent bears the name. It looks at the real attachment, where CoreName gives only the
  // name the arm holds.
  bool AttachedTo(const char* core) {
    const sim::Vessel* parent = world_.World().FindByName("Arm")->Parent();
    return core ? parent && parent->Name() == core : parent == nullptr;
  }

 private:
  ArmWorld world_;
  HWND page_ = nullptr;
};

// This must equal the list's first entry character for character, since Select and the list
// comparisons go by text.
constexpr const char* kNone = "none (select this item to detach VEXA)";

TEST(VisualSettingsPage, OpensWithWhatTheArmHolds) {
  PageWorld p("PLATFORM_MESH 2\nSCALE_FACTOR 3\nJOYSTICK_CFG 0\n", IDD_PAGE_VISUAL);
  EXPECT_EQ(p.Text(IDC_VIS_NAME), "Arm");
  // The world holds Arm, Arm2, Core and Other; both arms are left out, and the entry for detaching
  // comes first. Core is therefore index 1 and Other index 2.
  EXPECT_EQ(p.Items(IDC_VIS_CORE_LIST), (std::vector<std::string>{kNone, "Core", "Other"}))
      << "no arm, not the arm itself";
  EXPECT_EQ(p.Selection(IDC_VIS_CORE_LIST), 1);
  EXPECT_EQ(
      p.Items(IDC_VIS_PLATFORM_LIST),
      (std::vector<std::string>{"no platform", "Rail platform 1", "Rail platform 2",
                                "Custom platform 1", "Custom platform 2", "Custom platform 3"}));
  // The list index is the mesh number: PLATFORM_MESH 2 selects entry 2, "Rail platform 2", and
  // "Custom platform 1" at index 3 is mesh 3.
  EXPECT_EQ(p.Selection(IDC_VIS_PLATFORM_LIST), 2);
  EXPECT_EQ(p.Text(IDC_VIS_SCALE_EDIT), "3.00");
  // Seven characters are just enough for the largest scale, "1000.00".
  EXPECT_EQ(p.W().Send(p.C(IDC_VIS_SCALE_EDIT), EM_GETLIMITTEXT, 0, 0), 7);
  // JOYSTICK_CFG 0 is the banking style and 1 the yaw style; the two boxes exclude each other.
  EXPECT_TRUE(p.Ticked(IDC_VIS_BANK_STYLE));
  EXPECT_FALSE(p.Ticked(IDC_VIS_YAW_STYLE));
}

TEST(VisualSettingsPage, EveryControlActsOnTheArmAndTheLimitsBeep) {
  struct Case {
    const char* name;
    std::string lines;
    std::function<void(PageWorld&)> act;
    std::function<void(PageWorld&)> expect;
    // The exact number of beeps expected, so a case with 0 also proves that a valid input stays
    // silent.
    int beeps;
  };
  const std::vector<Case> cases = {
      {"another core ship", "", [](PageWorld& p) { p.Select(IDC_VIS_CORE_LIST, "Other"); },
       [](PageWorld& p) {
         // The name and the attachment are checked separately, because changing the name alone
         // would leave the arm hanging on Core.
         EXPECT_STREQ(p.Arm().CoreName(), "Other");
         EXPECT_TRUE(p.AttachedTo("Other"));
         EXPECT_EQ(p.Selection(IDC_VIS_CORE_LIST), 2);
       },
       0},
      {"none leaves the core ship", "", [](PageWorld& p) { p.Select(IDC_VIS_CORE_LIST, kNone); },
       [](PageWorld& p) {
         EXPECT_STREQ(p.Arm().CoreName(), "");
         EXPECT_TRUE(p.AttachedTo(nullptr));
         EXPECT_EQ(p.Selection(IDC_VIS_CORE_LIST), 0);
         // Detaching only moves the selection; the two possible core ships stay on offer beside
         // the detach entry.
         EXPECT_EQ(p.Items(IDC_VIS_CORE_LIST).size(), 3u);
       },
       0},
      {"platform mesh", "",
       [](PageWorld& p) { p.Select(IDC_VIS_PLATFORM_LIST, "Custom platform 1"); },
       [](PageWorld& p) { EXPECT_EQ(p.Arm().GetPlatformMesh(), 3); }, 0},
      {"scale", "",
       [](PageWorld& p) {
         p.Type(IDC_VIS_SCALE_EDIT, "2.5");
         p.Click(IDC_VIS_SCALE_APPLY);
       },
       [](PageWorld& p) {
         EXPECT_EQ(p.Arm().GetScaleFactor(), 2.5);
         EXPECT_EQ(p.Text(IDC_VIS_SCALE_EDIT), "2.50");
       },
       0},
      {"scale 0.05 is limited", "",
       [](PageWorld& p) {
         p.Type(IDC_VIS_SCALE_EDIT, "0.05");
         p.Click(IDC_VIS_SCALE_APPLY);
       },
       [](PageWorld& p) {
         // The lower limit is 0.1: 0.05 is raised to it, the edit is rewritten to show the value
         // used, and one beep tells the operator.
         EXPECT_EQ(p.Arm().GetScaleFactor(), 0.1);
         EXPECT_EQ(p.Text(IDC_VIS_SCALE_EDIT), "0.10");
       },
       1},
      {"not a number is 0, limited", "",
       [](PageWorld& p) {
         p.Type(IDC_VIS_SCALE_EDIT, "big");
         p.Click(IDC_VIS_SCALE_APPLY);
       },
       [](PageWorld& p) { EXPECT_EQ(p.Text(IDC_VIS_SCALE_EDIT), "0.10"); }, 1},
      {"the large step on 999.5", "",
       [](PageWorld& p) {
         // Apply is not clicked, so the spin has to start from the typed text and not from the
         // arm's own scale. The step from 999.5 passes the upper limit, and the result is held at
         // 1000 with a beep.
         p.Type(IDC_VIS_SCALE_EDIT, "999.5");
         p.Spin(IDC_VIS_SCALE_SPIN_LARGE, true);
       },
       [](PageWorld& p) {
         EXPECT_EQ(p.Arm().GetScaleFactor(), 1000.0);
         EXPECT_EQ(p.Text(IDC_VIS_SCALE_EDIT), "1000.00");
       },
       1},
      {"the small step down", "SCALE_FACTOR 2\n",
       [](PageWorld& p) { p.Spin(IDC_VIS_SCALE_SPIN_SMALL, false); },
       [](PageWorld& p) {
         // One small step is 0.1, so 2 becomes 1.9. The subtraction need not give the exact
         // literal, hence the comparison with tolerance.
         EXPECT_DOUBLE_EQ(p.Arm().GetScaleFactor(), 1.9);
         EXPECT_EQ(p.Text(IDC_VIS_SCALE_EDIT), "1.90");
       },
       0},
      {"a spin on an empty edit does nothing", "SCALE_FACTOR 2\n",
       [](PageWorld& p) {
         // An empty edit is not treated like "big", which counts as 0 and is raised to 0.1: here
         // the arm keeps 2, the edit stays empty and nothing beeps.
         p.Type(IDC_VIS_SCALE_EDIT, "");
         p.Spin(IDC_VIS_SCALE_SPIN_SMALL, true);
       },
       [](PageWorld& p) {
         EXPECT_EQ(p.Arm().GetScaleFactor(), 2.0);
         EXPECT_EQ(p.Text(IDC_VIS_SCALE_EDIT), "");
       },
       0},
      {"yaw style", "JOYSTICK_CFG 0\n", [](PageWorld& p) { p.Click(IDC_VIS_YAW_STYLE); },
       [](PageWorld& p) {
         EXPECT_EQ(p.Arm().GetJoystickConfig(), 1);
         EXPECT_FALSE(p.Ticked(IDC_VIS_BANK_STYLE));
       },
       0},
      {"banking style", "", [](PageWorld& p) { p.Click(IDC_VIS_BANK_STYLE); },
       [](PageWorld& p) { EXPECT_EQ(p.Arm().GetJoystickConfig(), 0); }, 0},
      {"stow at once", "MAIN_STATUS 2\nSHOULDER_ROT 2 40 0\n",
       [](PageWorld& p) { p.Click(IDC_VIS_STOW_NOW); },
       [](PageWorld& p) {
         // No step is taken between the click and this check, so the stow must be finished by the
         // click itself, without the joints being driven home over several frames.
         EXPECT_EQ(p.Arm().GetMainStatus(), MAIN_STOWED);
         EXPECT_TRUE(p.Arm().Joint(J_SHOULDER).IsStowed());
       },
       0},
      {"park at once", "CORE_PARAMS 0 0 -10 0 0 10 0.5\nLIN_PARAMS 2 3 0\n",
       [](PageWorld& p) { p.Click(IDC_VIS_PARK_NOW); },
       [](PageWorld& p) { EXPECT_EQ(p.Arm().Platform().GetParkState(), LinearJoint::PARKED); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageWorld p(c.lines, IDD_PAGE_VISUAL);
    // The count is read after the page has opened, so beeps from opening it do not enter the
    // result.
    const int before = p.Beeps();
    c.act(p);
    c.expect(p);
    EXPECT_EQ(p.Beeps() - before, c.beeps);
  }
}

TEST(PlacementPage, OpensWithTheRailAndTheOrientation) {
  // CORE_PARAMS gives the rail's begin point, its end point and the parking position as a
  // fraction. The page shows that fraction in percent, so 0.25 appears as 25.00.
  PageWorld p("CORE_PARAMS 0 1.1 -30 0 1.1 30 0.25\nORIENTATION 1 0 0 0 0 1\n", IDD_PAGE_PLACEMENT);
  EXPECT_TRUE(p.Ticked(IDC_PLC_RAIL_ENABLE));
  const struct {
    int id;
    const char* text;
  } shown[] = {{IDC_PLC_BEGIN_X, " 0.00"}, {IDC_PLC_BEGIN_Y, " 1.10"}, {IDC_PLC_BEGIN_Z, "-30.00"},
               {IDC_PLC_END_Z, "30.00"},   {IDC_PLC_PARKING, "25.00"}, {IDC_PLC_ANGLE_X, "0.0"},
               {IDC_PLC_ANGLE_Y, "0.0"},   {IDC_PLC_ANGLE_Z, "90.0"}};
  for (const auto& s : shown) EXPECT_EQ(p.Text(s.id), s.text) << s.id;
  // Nine characters hold a coordinate down to "-99999.99"; the six allowed for an angle hold one
  // such as "-160.0".
  EXPECT_EQ(p.W().Send(p.C(IDC_PLC_BEGIN_X), EM_GETLIMITTEXT, 0, 0), 9);
  EXPECT_EQ(p.W().Send(p.C(IDC_PLC_ANGLE_Z), EM_GETLIMITTEXT, 0, 0), 6);
  EXPECT_TRUE(p.W().IsVisible(p.C(IDC_PLC_BEGIN_LABEL)));
  EXPECT_TRUE(p.W().IsEnabled(p.C(IDC_PLC_PARKING)));
}

TEST(PlacementPage, EveryControlActsOnTheArmAndTheLimitsBeep) {
  const std::string rail = "CORE_PARAMS 0 0 -10 0 0 10 0.5\n";
  struct Case {
    const char* name;
    std::string lines;
    std::function<void(PageWorld&)> act;
    std::function<void(PageWorld&)> expect;
    int beeps;
  };
  // GetRail fills both ends at once and this keeps the first. It is declared before cases because
  // a lambda in the table captures it by reference.
  auto begin = [](PageWorld& p) {
    VECTOR3 b, e;
    p.Arm().GetRail(b, e);
    return b;
  };
  const std::vector<Case> cases = {
      {"unticking the rail changes only the page", rail,
       [](PageWorld& p) { p.Click(IDC_PLC_RAIL_ENABLE); },
       [](PageWorld& p) {
         EXPECT_FALSE(p.W().IsVisible(p.C(IDC_PLC_BEGIN_LABEL)));
         for (int id : {IDC_PLC_END_LABEL, IDC_PLC_END_X, IDC_PLC_END_Z_STEP10, IDC_PLC_PARKING,
                        IDC_PLC_PARKING_STEP1, IDC_PLC_PARKING_LABEL}) {
           EXPECT_FALSE(p.W().IsEnabled(p.C(id))) << id;
         }
         // The begin coordinates stay editable without a rail, while the end point and the parking
         // position are greyed out.
         EXPECT_TRUE(p.W().IsEnabled(p.C(IDC_PLC_BEGIN_X)));
         // The arm keeps its rail until Apply is clicked, which the next case does.
         EXPECT_TRUE(p.Arm().IsRailEnabled());
       },
       0},
      {"applied without the rail, the rail is gone", rail,
       [](PageWorld& p) {
         p.Click(IDC_PLC_RAIL_ENABLE);
         p.Click(IDC_PLC_RAIL_APPLY);
       },
       [](PageWorld& p) {
         EXPECT_FALSE(p.Arm().IsRailEnabled());
         // Without a rail the end point falls back to the begin point: the end z was 10 and now
         // shows the begin's -10. The arm's control dialog changes to the one without rail
         // controls as well.
         EXPECT_EQ(p.Text(IDC_PLC_END_Z), "-10.00");
         EXPECT_EQ(p.W().ResourceId(p.Arm().ControlDialog()), IDD_CONTROL_NO_RAIL);
       },
       0},
      {"a begin coordinate", rail,
       [](PageWorld& p) {
         p.Type(IDC_PLC_BEGIN_X, "5");
         p.Click(IDC_PLC_RAIL_APPLY);
       },
       [&](PageWorld& p) {
         EXPECT_EQ(begin(p).x, 5.0);
         EXPECT_EQ(p.Text(IDC_PLC_BEGIN_X), " 5.00") << "the format pads to five characters";
       },
       0},
      {"parking 150 % is limited", rail,
       [](PageWorld& p) {
         p.Type(IDC_PLC_PARKING, "150");
         p.Click(IDC_PLC_RAIL_APPLY);
       },
       [](PageWorld& p) {
         // The edit is in percent and the arm stores a fraction: 150 is cut to 100, which is
         // stored as 1.0.
         EXPECT_EQ(p.Arm().GetParkingFraction(), 1.0);
         EXPECT_EQ(p.Text(IDC_PLC_PARKING), "100.00");
       },
       1},
      {"a large step on the end", rail, [](PageWorld& p) { p.Spin(IDC_PLC_END_Y_STEP10, true); },
       [](PageWorld& p) { EXPECT_EQ(p.Text(IDC_PLC_END_Y), "10.00"); }, 0},
      {"a small step down on the parking position", rail,
       [](PageWorld& p) { p.Spin(IDC_PLC_PARKING_STEP1, false); },
       [](PageWorld& p) {
         // The step is one percent point, from 50 to 49, and the arm receives it without a click
         // on Apply.
         EXPECT_DOUBLE_EQ(p.Arm().GetParkingFraction(), 0.49);
         EXPECT_EQ(p.Text(IDC_PLC_PARKING), "49.00");
       },
       0},
      {"a rail spin on an empty edit does nothing", rail,
       [](PageWorld& p) {
         p.Type(IDC_PLC_BEGIN_Z, "");
         p.Spin(IDC_PLC_BEGIN_Z_STEP1, true);
       },
       [](PageWorld& p) { EXPECT_EQ(p.Text(IDC_PLC_BEGIN_Z), ""); }, 0},
      {"an angle step", "ORIENTATION 1 0 0 0 0 1\n",
       [](PageWorld& p) { p.Spin(IDC_PLC_ANGLE_Z_STEP1, true); },
       [](PageWorld& p) {
         VECTOR3 a;
         p.Arm().GetPlacementAngles(a);
         // The arm gives its angles in radians, so they are converted before comparing: 90 degrees
         // plus a step of 1 is 91.
         EXPECT_NEAR(a.z * 180 / 3.14159265358979, 91.0, 1e-9);
         EXPECT_EQ(p.Text(IDC_PLC_ANGLE_Z), "91.0");
       },
       0},
      {"an angle of 200 deg shows the derived angles", "ORIENTATION 1 0 0 0 0 1\n",
       [](PageWorld& p) {
         // The turn is carried out in full, not cut at a limit: 200 - 360 = -160. The single beep
         // still tells the operator that the number shown differs from the one typed.
         p.Type(IDC_PLC_ANGLE_X, "200");
         p.Click(IDC_PLC_ORIENTATION_APPLY);
       },
       [](PageWorld& p) {
         // The arm turned by 200 deg about x, read back off the attitudes: -160 deg.
         EXPECT_EQ(p.Text(IDC_PLC_ANGLE_X), "-160.0");
         EXPECT_EQ(p.Text(IDC_PLC_ANGLE_Y), "0.0");
         EXPECT_EQ(p.Text(IDC_PLC_ANGLE_Z), "90.0");
         VECTOR3 a;
         p.Arm().GetPlacementAngles(a);
         EXPECT_NEAR(a.x * 180 / 3.14159265358979, -160.0, 1e-6);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageWorld p(c.lines, IDD_PAGE_PLACEMENT);
    const int before = p.Beeps();
    c.act(p);
    c.expect(p);
    EXPECT_EQ(p.Beeps() - before, c.beeps);
  }
}

// ---- the faults of the original pages, made sound

TEST(EditorPageFaults, AListEntryLongerThanANameIsNotReadIntoANameBuffer) {
  PageWorld p("", IDD_PAGE_VISUAL);
  const std::string longName(300, 'L');
  // The entry is put in by a raw list message and names no vessel. Selecting it must leave the
  // core ship alone and beep once; the refill then drops it, taking the list from four entries
  // back to three.
  p.W().Send(p.C(IDC_VIS_CORE_LIST), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longName.c_str()));
  const int before = p.Beeps();
  p.Select(IDC_VIS_CORE_LIST, longName);
  EXPECT_STREQ(p.Arm().CoreName(), "Core");
  EXPECT_TRUE(p.AttachedTo("Core"));
  EXPECT_EQ(p.Beeps() - before, 1);
  EXPECT_EQ(p.Items(IDC_VIS_CORE_LIST).size(), 3u) << "the list is filled again";
}

TEST(EditorPageFaults, TheCoreListHasNoLengthLimit) {
  PageWorld p("", IDD_PAGE_VISUAL);
  std::string last;
  for (int i = 0; i < 30; ++i) {  // 30 names of 200 characters: far past 4096 bytes
    // The letters repeat after 26 names, so the four-digit number is what keeps the names
    // distinct: 196 + 4 = 200 characters each.
    last = std::string(196, 'a' + i % 26) + std::to_string(1000 + i);
    p.World().CreateVessel(last, "Tug");
  }
  p.Arm().SetCore(last.c_str());
  p.World().Step(1);
  ASSERT_TRUE(p.AttachedTo(last.c_str()));
  // The page is opened again so that its list is built with the new vessels in it.
  p.Open(IDD_PAGE_VISUAL);
  const std::vector<std::string> items = p.Items(IDC_VIS_CORE_LIST);
  // 33 is the detach entry, Core, Other and the 30 new tugs.
  ASSERT_EQ(items.size(), 33u);
  EXPECT_EQ(items[p.Selection(IDC_VIS_CORE_LIST)], last);
}

TEST(EditorPageFaults, WhatHangsBelowTheArmIsNoCoreShip) {
  PageWorld p("MAIN_STATUS 2\n", IDD_PAGE_VISUAL);
  p.World().CreateVessel("Box", "Cargo");
  p.World().CreateVessel("Tag", "Cargo");
  VEXA& arm = p.Arm();
  VESSEL* box = oapiGetVesselInterface(oapiGetVesselByName("Box"));
  VESSEL* tag = oapiGetVesselInterface(oapiGetVesselByName("Tag"));
  // Box hangs at the end effector as a payload does; Tag hangs on Box.
  ASSERT_TRUE(
      arm.AttachChild(box->GetHandle(), arm.GrapplePoint(), box->GetAttachmentHandle(true, 0)));
  // False makes this a point that takes a child, so Box can carry Tag while it hangs on the arm by
  // its own parent-side point.
  ATTACHMENTHANDLE onBox = box->CreateAttachment(false, _V(0, 0, 1), _V(0, 0, 1), _V(0, 1, 0), "T");
  ASSERT_TRUE(box->AttachChild(tag->GetHandle(), onBox, tag->GetAttachmentHandle(true, 0)));
  p.World().Step(1);
  p.Open(IDD_PAGE_VISUAL);
  // Tag is left out although it is not attached to the arm directly, so the whole chain below the
  // arm must be followed. Taking either one as core would close a loop of attachments.
  EXPECT_EQ(p.Items(IDC_VIS_CORE_LIST), (std::vector<std::string>{kNone, "Core", "Other"}));
  for (const char* name : {"Box", "Tag", "Arm"}) {
    // SetCore itself must refuse these names, since it can be called without going through the
    // page's list. The old core stays, both as name and as attachment.
    arm.SetCore(name);
    EXPECT_STREQ(arm.CoreName(), "Core") << name;
    EXPECT_TRUE(p.AttachedTo("Core")) << name;
  }
}

TEST(EditorPageFaults, ARailCoordinateLongerThanTheEditIsShownWholeAndNeverAppliedCut) {
  PageWorld p("CORE_PARAMS -1e12 0 0 0 0 10 0.5\n", IDD_PAGE_PLACEMENT);
  // The text is 17 characters long, past the edit's limit of nine. Such a limit holds back typing,
  // not text set by the program, so the full value can be shown.
  EXPECT_EQ(p.Text(IDC_PLC_BEGIN_X), "-1000000000000.00");
  const int before = p.Beeps();
  p.Click(IDC_PLC_RAIL_APPLY);
  // Only the begin x lies outside the range, so applying the untouched page gives one beep.
  EXPECT_EQ(p.Beeps() - before, 1);
  VECTOR3 begin, end;
  p.Arm().GetRail(begin, end);
  EXPECT_EQ(begin.x, -99999.99) << "the value shown, limited; not its first nine characters";
  EXPECT_EQ(p.Text(IDC_PLC_BEGIN_X), "-99999.99");
}

}  // namespace
