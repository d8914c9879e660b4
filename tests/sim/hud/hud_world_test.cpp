// The arm's head-up display as the stand-in draws it every frame: what reaches the
// surface, the multifunction displays it closes and gives back, the markers as the
// operator turns the view, and the tools it leaves behind (none).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sim/draw/hud_canvas.h"
#include "sim/draw/hud_sketchpad.h"
#include "sim/engine/world.h"
#include "sim/hud/hud_display.h"
#include "sim/input/input.h"
#include "sim/input/input_keys.h"
#include "tests/support/arm_fixture.h"

namespace {

using sim::DrawCommand;

const sim::HudFrame& LastHud(armtest::ArmWorld& w) { return w.World().Hud().LastFrame(); }

std::pair<int, int> Mfds(armtest::ArmWorld& w) {
  sim::HudTools& t = w.World().Hud().Tools();
  return {t.MfdMode(MFD_LEFT), t.MfdMode(MFD_RIGHT)};
}

int MarkerLines(const sim::HudFrame& frame) {
  int n = 0;
  for (const DrawCommand& c : frame.commands) {
    if (c.kind == DrawCommand::LINE && c.colour == 0x00007F00) ++n;
  }
  return n;
}

using HudWorld = ArmFixture;

TEST_F(HudWorld, TheFocusArmsHudIsDrawnEveryFrameFromTheSettings) {
  const sim::HudFrame& frame = LastHud(world());
  ASSERT_TRUE(frame.drawn);
  EXPECT_EQ(frame.vessel, "Arm");
  EXPECT_EQ(frame.mode, HUD_ORBIT);
  ASSERT_FALSE(frame.commands.empty());
  // 1280 x 720 with markers of 30 px: the first status value at (15h, b) = (225, 187), in
  // the HUD colour on entry, aligned left and top.
  const DrawCommand& first = frame.commands.front();
  EXPECT_EQ(first.text, "stowed");
  EXPECT_EQ(first.x0, 225);
  EXPECT_EQ(first.y0, 187);
  EXPECT_EQ(first.colour, 0x0000FF00u);
  EXPECT_EQ(first.alignH, oapi::Sketchpad::LEFT);
  EXPECT_EQ(first.alignV, oapi::Sketchpad::TOP);

  world().World().GetInput().PressKey(*sim::ParseKeyChord("J"), world().World().SimTime());
  StepWorld(1.0 / 60.0);  // the key reaches the arm before its HUD is drawn
  EXPECT_EQ(sim::TextsOf(LastHud(world()).commands).at(2), "shoulder");
}

TEST_F(HudWorld, NothingIsDrawnWhileTheHudIsOffOrTheCameraOutside) {
  sim::World& w = world().World();
  w.Hud().Show(false);
  StepWorld(1.0 / 60.0);
  EXPECT_FALSE(LastHud(world()).drawn);
  w.Hud().Show(true);
  StepWorld(1.0 / 60.0);
  EXPECT_TRUE(LastHud(world()).drawn);
  w.SetCameraInternal(false);
  StepWorld(1.0 / 60.0);
  EXPECT_FALSE(LastHud(world()).drawn);
}

// The fill colours of the frame's dots, and the heights of its texts' fonts, in order.
std::vector<DWORD> DotFills(const sim::HudFrame& frame) {
  std::vector<DWORD> out;
  for (const DrawCommand& c : frame.commands) {
    if (c.kind == DrawCommand::ELLIPSE && c.filled) out.push_back(c.fill);
  }
  return out;
}

std::set<int> FontHeights(const sim::HudFrame& frame) {
  std::set<int> out;
  for (const DrawCommand& c : frame.commands) {
    if (c.kind == DrawCommand::TEXT) out.insert(c.font.height);
  }
  return out;
}

// The arm keeps its two fonts and the dots' brush from frame to frame, makes them again in
// the frame that needs others (a new HUD colour, a new surface size), and releases them at
// its end; nothing is warned on the way.
TEST_F(HudWorld, TheToolsAreKeptMadeAgainWhenTheirInputsChangeAndReleasedWithTheArm) {
  sim::World& w = world().World();
  sim::HudTools& tools = w.Hud().Tools();
  StepWorld(1.0 / 60.0);
  EXPECT_EQ(tools.Created().fonts, 2);  // two frames: one normal and one bold font in all
  EXPECT_EQ(tools.Created().brushes, 1);
  EXPECT_EQ(tools.Live().fonts, 2);
  EXPECT_EQ(tools.Live().brushes, 1);
  EXPECT_EQ(DotFills(LastHud(world())), std::vector<DWORD>(7, 0x00007F00));
  EXPECT_EQ(FontHeights(LastHud(world())), std::set<int>{15});

  w.Hud().Settings().colour = 0x00FF8040;  // the dots take half of it in this very frame
  StepWorld(1.0 / 60.0);
  EXPECT_EQ(DotFills(LastHud(world())), std::vector<DWORD>(7, 0x007F4020));
  EXPECT_EQ(tools.Created().brushes, 2);
  EXPECT_EQ(tools.Live().brushes, 1);
  EXPECT_EQ(tools.Created().fonts, 2);

  w.Hud().Settings().spec = sim::HudSpecForSize(1920, 1080);  // markers of 45 px, lines of 22
  StepWorld(1.0 / 60.0);
  EXPECT_EQ(FontHeights(LastHud(world())), std::set<int>{22});
  EXPECT_EQ(tools.Created().fonts, 4);
  EXPECT_EQ(tools.Live().fonts, 2);
  EXPECT_EQ(tools.Created().brushes, 2);

  // A surface without area draws nothing; the one before is drawn again as it was.
  const std::vector<std::string> texts = sim::TextsOf(LastHud(world()).commands);
  w.Hud().Settings().spec = sim::HudSpecForSize(0, 1080);
  StepWorld(1.0 / 60.0);
  EXPECT_TRUE(LastHud(world()).commands.empty());
  w.Hud().Settings().spec = sim::HudSpecForSize(1920, 1080);
  StepWorld(1.0 / 60.0);
  EXPECT_EQ(sim::TextsOf(LastHud(world()).commands), texts);
  EXPECT_EQ(FontHeights(LastHud(world())), std::set<int>{22});

  EXPECT_TRUE(w.Warnings().Items().empty());
  sim::Diagnostics kept;
  w.Hud().ReportUnreleased(kept);
  EXPECT_TRUE(kept.Items().empty()) << "the arm still keeps its tools";

  world().DeleteVessel("Arm");
  EXPECT_EQ(tools.LiveTools(), 0);
  sim::Diagnostics unreleased;
  w.Hud().ReportUnreleased(unreleased);
  EXPECT_TRUE(unreleased.Items().empty());
  EXPECT_TRUE(w.Warnings().Items().empty());
}

// At the session's end every vessel goes: what the arm kept goes with it, and a tool made
// while it drew and never released (as a module that leaks one a frame would leave) is
// the only one warned.
TEST_F(HudWorld, AtTheSessionsEndOnlyWhatNoModuleReleasedIsWarned) {
  sim::World& w = world().World();
  sim::HudTools& tools = w.Hud().Tools();
  StepWorld(1.0 / 60.0);
  ASSERT_EQ(tools.Live().fonts, 2);
  const sim::Vessel* arm = w.FindByName("Arm");
  ASSERT_NE(arm, nullptr);
  tools.SetKeeper(arm->Handle());  // as while the arm draws
  tools.CreateBrush(0x00102030);
  tools.SetKeeper(nullptr);

  sim::Diagnostics whileItLives;
  w.Hud().ReportUnreleased(whileItLives);
  EXPECT_TRUE(whileItLives.Items().empty());

  w.EndVessels();
  EXPECT_EQ(w.VesselCount(), 0u);
  EXPECT_EQ(tools.LiveTools(), 1);
  sim::Diagnostics atTheEnd;
  w.Hud().ReportUnreleased(atTheEnd);
  ASSERT_EQ(atTheEnd.Items().size(), 1u);
  EXPECT_EQ(atTheEnd.Items()[0].Text(),
            "head-up display: 0 fonts, 0 pens and 1 brush were made and never released");
}

// The arm closes both displays on its first draw, and gives them back as they were when
// the focus leaves or the arm goes; a display the operator opens meanwhile stays open.
TEST(HudMfds, ClosedWhileTheArmIsFlownGivenBackWhenItIsNot) {
  armtest::ArmWorld w(armtest::ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
  sim::HudTools& tools = w.World().Hud().Tools();
  tools.OpenMfd(3, MFD_LEFT);
  tools.OpenMfd(5, MFD_RIGHT);
  w.Step(1);
  EXPECT_EQ(Mfds(w), std::make_pair(MFD_NONE, MFD_NONE));
  tools.OpenMfd(4, MFD_LEFT);  // the operator switches the left one on again
  w.Step(3);
  EXPECT_EQ(Mfds(w), std::make_pair(4, MFD_NONE));

  w.World().SetFocus(w.World().FindByName("Core"));
  EXPECT_EQ(Mfds(w), std::make_pair(3, 5));
  w.Step(2);
  EXPECT_EQ(Mfds(w), std::make_pair(3, 5)) << "the core ship's HUD leaves them alone";

  w.World().SetFocus(w.World().FindByName("Arm"));
  EXPECT_EQ(Mfds(w), std::make_pair(3, 5));
  w.Step(1);
  EXPECT_EQ(Mfds(w), std::make_pair(MFD_NONE, MFD_NONE)) << "closed again on the next draw";

  w.DeleteVessel("Arm");  // no focus change reaches a deleted arm
  EXPECT_EQ(Mfds(w), std::make_pair(3, 5));
}

TEST(HudMfds, ASurfaceWithoutAreaIsNotDrawnButTheDisplaysStillClose) {
  struct Case {
    int W, H, M;
  } cases[] = {{0, 720, 30},     {1280, 0, 30},    {0, 0, 30},         {1280, 720, 0},
               {-1280, 720, 30}, {1280, 720, -30}, {1280, 1 << 20, 30}};
  for (const Case& c : cases) {
    armtest::ArmWorld w(armtest::ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
    w.World().Hud().Settings().spec = {c.W, c.H, c.W / 2, c.H / 2, 18.0, c.M};
    w.Step(1);
    const sim::HudFrame& frame = w.World().Hud().LastFrame();
    EXPECT_TRUE(frame.drawn);
    EXPECT_TRUE(frame.commands.empty()) << c.W << " x " << c.H << ", " << c.M;
    EXPECT_EQ(w.World().Hud().Tools().Created().Total(), 0);
    EXPECT_EQ(Mfds(w), std::make_pair(MFD_NONE, MFD_NONE));
    // The callback itself answers true.
    sim::HudSketchpad skp(w.World().Hud().Tools(), 1, 1, 0x0000FF00);
    HUDPAINTSPEC spec{c.W, c.H, 0, 0, 18.0, c.M};
    EXPECT_TRUE(w.Arm().clbkDrawHUD(HUD_ORBIT, &spec, &skp));
  }
}

// A focus without a module (the core ship) has the stand-in's own callback, which draws
// nothing: each of its frames is drawn in its name and the HUD's mode with no commands
// (none of the arm's left over), a picture of it is the background alone, a tool misused
// between frames is warned in its name, and the arm, focused again, draws in full.
TEST(HudFocus, AVesselWithoutAModuleDrawsEmptyFramesInItsNameAndMode) {
  armtest::ArmWorld w(armtest::ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
  sim::World& world = w.World();
  sim::HudDisplay& hud = world.Hud();
  hud.Settings().spec = sim::HudSpecForSize(320, 200);
  w.Step(1);
  ASSERT_FALSE(hud.LastFrame().commands.empty());
  world.SetFocus(world.FindByName("Core"));

  struct Case {
    const char* what;
    int mode;  // set before the frame; HUD_NONE turns the display off
    bool drawn;
    const char* vessel;
    int frameMode;
  } cases[] = {
      {"orbit", HUD_ORBIT, true, "Core", HUD_ORBIT},
      {"surface", HUD_SURFACE, true, "Core", HUD_SURFACE},
      {"off", HUD_NONE, false, "", HUD_NONE},
      {"docking", HUD_DOCKING, true, "Core", HUD_DOCKING},
  };
  for (const Case& c : cases) {
    hud.SetMode(c.mode);
    w.Step(2);
    const sim::HudFrame& frame = hud.LastFrame();
    EXPECT_EQ(frame.drawn, c.drawn) << c.what;
    EXPECT_EQ(frame.vessel, c.vessel) << c.what;
    EXPECT_EQ(frame.mode, c.frameMode) << c.what;
    EXPECT_TRUE(frame.commands.empty()) << c.what;
  }

  hud.RequestPicture();
  w.Step(1);
  const std::unique_ptr<sim::HudCanvas> picture = hud.TakePicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 320);
  for (int x : {0, 100, 160, 319}) {
    for (int y : {0, 99, 199}) EXPECT_EQ(picture->PixelAt(x, y), hud.Settings().background);
  }

  sim::HudTools& tools = hud.Tools();
  oapi::Pen* pen = tools.CreatePen(1, 1, 0x000000FF);
  tools.Release(pen);
  tools.Release(pen);  // twice, between frames: told with the next frame
  const size_t warningsBefore = world.Warnings().Items().size();
  w.Step(1);
  ASSERT_EQ(world.Warnings().Items().size(), warningsBefore + 1);
  EXPECT_EQ(world.Warnings().Items().back().Text(),
            "Core: clbkDrawHUD released a pen that is not live (released twice, or not made by "
            "oapiCreatePen)");

  world.SetFocus(world.FindByName("Arm"));
  w.Step(1);
  EXPECT_EQ(hud.LastFrame().vessel, "Arm");
  ASSERT_GT(hud.LastFrame().commands.size(), 100u);
  EXPECT_EQ(hud.LastFrame().commands.front().text, "stowed");
}

// In target-point control with the root camera, the markers show while the operator
// looks within 3 degrees of straight ahead.
TEST_F(HudWorld, MarkersShowWhileTheViewIsWithinThreeDegreesOfAhead) {
  ASSERT_TRUE(arm().Ik().SetTarget({0.3, 0.2, 6.0}));
  StepWorld(1.0 / 60.0);
  ASSERT_EQ(MarkerLines(LastHud(world())), 2) << "cross hairs; the end effector is out of sight";
  struct Case {
    double azimuth, elevation;
    bool markers;
  } cases[] = {{2.5, 0, true},  {0, -2.9, true}, {3.5, 0, false}, {0, 3.1, false},
               {-20, 0, false}, {0, 0, true},    {3, 0, false},   {0, 3, false},
               {-3, 0, false},  {0, -3, false}};  // 3 degrees any way is as far as it goes
  for (const Case& c : cases) {
    world().World().SetViewTurn({c.azimuth, c.elevation});
    StepWorld(1.0 / 60.0);
    EXPECT_EQ(MarkerLines(LastHud(world())) > 0, c.markers) << c.azimuth << ", " << c.elevation;
  }
  arm().SetCameraMode(CAM_ELBOW);
  StepWorld(1.0 / 60.0);
  EXPECT_EQ(MarkerLines(LastHud(world())), 0) << "no markers from the elbow camera";
}

}  // namespace
