// What the arm's status display leaves out and puts in as the arm's state changes, its
// 3-D markers, its colours, and the tools it makes and releases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "hud/hud_layout.h"
#include "hud/hud_painter.h"
#include "sim/draw/hud_display_list.h"
#include "sim/draw/hud_sketchpad.h"
#include "tests/support/hud_paint.h"

namespace {

using hudtest::FindText;
using hudtest::HudPaint;
using hudtest::kGreen;
using hudtest::kNarrow;
using hudtest::OnlineView;
using sim::DisplayList;
using sim::DrawCommand;

// It drops the command that FindText returns, so it answers only whether a text is drawn; a test
// that needs a text's place, colour or font calls FindText itself.
bool Has(const DisplayList& list, const std::string& text) {
  return FindText(list, text) != nullptr;
}

// Counts filled and outlined shapes alike, so an ELLIPSE count takes in the full-circle dials as
// well as the dots. The result is a signed int to keep the sums in the tests free of signed and
// unsigned comparisons.
int CountKind(const DisplayList& list, DrawCommand::Kind kind) {
  return static_cast<int>(std::count_if(list.begin(), list.end(),
                                        [kind](const DrawCommand& c) { return c.kind == kind; }));
}

// Each row sets the five state numbers and gives the first four texts drawn, which are the value
// column from top to bottom. Numbers past the named states fall to the last name: main status 9
// reads "on-line", camera 7 "wrist", control mode 8 "wrist", park state 5 "on-line". Sub-modes 0
// and 1 read the same in control mode 0.
TEST_F(HudPaint, StatusValuesNameEachState) {
  struct Case {
    int main, camera, control, subMode, park;
    std::vector<std::string> values;
  } cases[] = {
      {0, 0, 0, 0, 0, {"stowed", "root", "target point + wrist rotation", "parked"}},
      {1, 1, 0, 1, 1, {"stowing...", "elbow", "target point + wrist rotation", "parking..."}},
      {2, 2, 0, 2, 2, {"on-line", "wrist", "grapple closest object", "on-line"}},
      {2, 7, 1, 2, 5, {"on-line", "wrist", "shoulder", "on-line"}},  // sub-mode 2 needs mode 0
      {9, 0, 2, 2, 0, {"on-line", "root", "elbow", "parked"}},
      {2, 0, 3, 0, 0, {"on-line", "root", "wrist", "parked"}},
      {2, 0, 8, 0, 0, {"on-line", "root", "wrist", "parked"}},
  };
  for (const Case& c : cases) {
    HudView v = OnlineView();
    v.mainStatus = c.main;
    v.cameraMode = c.camera;
    v.controlMode = c.control;
    v.targetSubMode = c.subMode;
    v.parkState = c.park;
    const std::vector<std::string> texts = sim::TextsOf(Paint(v, kNarrow));
    // Must stop the test here: with fewer than four texts, begin() + 4 below would run past the
    // end of the vector.
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4), c.values)
        << c.main << " " << c.camera << " " << c.control << " " << c.subMode;
  }
}

// The same view is painted twice with only railEnabled changed, so every difference between the
// two lists comes from the rail.
TEST_F(HudPaint, WithoutARailNoPlatformLineSchematicOrHelp) {
  HudView v = OnlineView();
  const DisplayList withRail = Paint(v, kNarrow);
  v.railEnabled = false;
  const DisplayList without = Paint(v, kNarrow);
  for (const char* text : {"PLATFORM STATUS", "[numpad + ] - move platform forward",
                           "[numpad - ] - move platform backward", "[P] - platform parking"}) {
    EXPECT_TRUE(Has(withRail, text)) << text;
    EXPECT_FALSE(Has(without, text)) << text;
  }
  // The platform's value is "on-line", the same words as the main status, so a search by text
  // can't show that it has gone. The count does: four named texts and that value make five.
  EXPECT_EQ(sim::TextsOf(without).size() + 5, sim::TextsOf(withRail).size());  // and the value
  // The two lines are the rail and its parking tick, and the one ellipse is the platform's dot.
  EXPECT_EQ(CountKind(without, DrawCommand::LINE) + 2, CountKind(withRail, DrawCommand::LINE));
  EXPECT_EQ(CountKind(without, DrawCommand::ELLIPSE) + 1,
            CountKind(withRail, DrawCommand::ELLIPSE));
  // This help line stands just above the rail's own three, so it shows that the help is shortened
  // and not dropped.
  EXPECT_TRUE(Has(without, "[D] - highlight payload on/off"));
}

// The block has three forms: nothing while main status is 0 or 1, the closest object when on-line
// with empty hands, and the payload when one is held. "too far" also needs grappleNotAllowed, as
// the third and fourth rows show; "can't grapple" stands in both.
TEST_F(HudPaint, PayloadBlockOnlyOnLine) {
  struct Case {
    int main;
    bool payload, notAllowed;
    std::vector<std::string> shown, absent;
  } cases[] = {
      {0, false, true, {}, {"CLOSEST OBJECT", "PAYLOAD", "CARGO1", "too far"}},
      {1, false, true, {}, {"CLOSEST OBJECT", "PAYLOAD", "CARGO1", "too far"}},
      {2, false, true, {"CLOSEST OBJECT", "CARGO1", "can't grapple", "too far"}, {"PAYLOAD"}},
      {2, false, false, {"CLOSEST OBJECT", "can't grapple"}, {"too far"}},
      {2, true, false, {"PAYLOAD", "CARGO1", "mass  1200 kg"}, {"CLOSEST OBJECT", "too far"}},
  };
  for (const Case& c : cases) {
    HudView v = OnlineView();
    v.mainStatus = c.main;
    v.hasPayload = c.payload;
    v.grappleNotAllowed = c.notAllowed;
    const DisplayList list = Paint(v, kNarrow);
    for (const std::string& t : c.shown) EXPECT_TRUE(Has(list, t)) << c.main << ": " << t;
    for (const std::string& t : c.absent) EXPECT_FALSE(Has(list, t)) << c.main << ": " << t;
    EXPECT_TRUE(Has(list, "[G] - grapple closest object")) << "the help is always drawn";
  }
}

// One view is painted before and after dialogOpen is set, so the hint must follow the view's
// present state at each paint.
TEST_F(HudPaint, HintOnlyWhileTheDialogIsClosed) {
  HudView v = OnlineView();
  EXPECT_TRUE(Has(Paint(v, kNarrow), "[Ctrl+space] - open control dialog"));
  v.dialogOpen = true;
  EXPECT_FALSE(Has(Paint(v, kNarrow), "[Ctrl+space] - open control dialog"));
}

// The name (line 1) is also cut to the surface's edge, with an ellipsis (hud_sizes_test).
TEST_F(HudPaint, LongStatusLinesAreCutToTheTextBuffer) {
  const std::string line(200, 'N');
  HudView v = OnlineView();
  v.statusLines[1] = line.c_str();
  EXPECT_TRUE(Has(Paint(v, kNarrow), std::string(63, 'N')));
}

// ---- 3-D markers, seen from the root camera with 18 px per degree (f = 1031.32 px/rad)

constexpr VECTOR3 kRootCamera{0.155, 0.0334, 0.082};

// Takes both points as offsets from the root camera (x right, y up, z ahead) and sets the three
// conditions that markers need: control mode 0, camera 0 and a view angle of 0. The view itself
// holds vessel coordinates, so the camera's place is added to each offset.
HudView MarkerView(const VECTOR3& targetFromCamera, const VECTOR3& effectorFromCamera) {
  HudView v = OnlineView();
  v.controlMode = 0;
  v.cameraMode = 0;
  v.viewAngleDeg = 0;
  v.rootCamera = kRootCamera;
  v.targetPoint = kRootCamera + targetFromCamera;
  v.endEffector = kRootCamera + effectorFromCamera;
  return v;
}

// The lines that are not part of the status block: the marker pen draws them.
DisplayList MarkerLines(const DisplayList& list) {
  DisplayList out;
  // Works only on a list painted with kGreen on entry, since the marker pen is half the entry
  // colour. The dots are filled with the same half green, but the test on LINE keeps them out.
  for (const DrawCommand& c : list) {
    if (c.kind == DrawCommand::LINE && c.colour == hudtest::kHalfGreen) out.push_back(c);
  }
  return out;
}

// The two points mirror each other but their pixels do not, because ceil rounds towards plus
// infinity on both sides: 103.13 gives 104, while -103.13 gives -103. The target's distance is
// measured from the vessel's origin, not from the camera.
TEST_F(HudPaint, MarkersCrossAtTheTargetAndLeadToTheEndEffector) {
  // Target 0.5 m right, 0.25 m up, 5 m ahead: px = ceil(103.13) = 104, py = ceil(51.57) = 52,
  // so (640 + 104, 360 - 52). End effector at the mirror point: (640 - 103, 360 + 51).
  const DisplayList list = Paint(MarkerView({0.5, 0.25, 5}, {-0.5, -0.25, 5}), kNarrow);
  const DisplayList lines = MarkerLines(list);
  // The order is fixed: the horizontal line across the whole surface, the vertical one, then the
  // line from the target to the end effector. The count is asserted first because the lines are
  // then read by index.
  ASSERT_EQ(lines.size(), 3u);
  auto coords = [](const DrawCommand& c) { return std::vector<int>{c.x0, c.y0, c.x1, c.y1}; };
  EXPECT_EQ(coords(lines[0]), (std::vector<int>{0, 308, 1280, 308}));
  EXPECT_EQ(coords(lines[1]), (std::vector<int>{744, 0, 744, 720}));
  EXPECT_EQ(coords(lines[2]), (std::vector<int>{744, 308, 537, 411}));
  // |target| = |(0.655, 0.2834, 5.082)| = 5.13 m; target to end effector |(1, 0.5, 0)| = 1.12 m.
  const DrawCommand* target = FindText(list, " 5.13 m");
  const DrawCommand* effector = FindText(list, " 1.12 m");
  ASSERT_TRUE(target && effector);
  // Both labels start 30 px right of their point. The target's is also 15 px higher, at 308 - 15 =
  // 293, while the end effector's stays level with its point at 411.
  EXPECT_EQ(std::vector<int>({target->x0, target->y0}), (std::vector<int>{774, 293}));
  EXPECT_EQ(std::vector<int>({effector->x0, effector->y0}), (std::vector<int>{567, 411}));
  EXPECT_EQ(target->colour, kGreen);
  EXPECT_EQ(target->font.style, FONT_NORMAL);
}

// The first row meets all the conditions, and the rows without markers each break just one of
// them, so a failure names the condition at fault. The view angle must be below 3 degrees after
// rounding; 3 itself is already too far.
TEST_F(HudPaint, MarkersOnlyInTargetControlWithTheRootCameraLookingAhead) {
  struct Case {
    int control, camera;
    double viewDeg;
    bool markers;
  } cases[] = {
      {0, 0, 0.0, true},
      {0, 0, 2.9, true},
      {0, 0, 3.0, false},
      {0, 0, 2.9999999999999, false},  // 3 degrees after rounding: the limit itself
      {0, 0, 2.9999, true},
      {0, 0, 45, false},
      {1, 0, 0.0, false},
      {2, 0, 0.0, false},
      {3, 0, 0.0, false},
      {0, 1, 0.0, false},
      {0, 2, 0.0, false},
  };
  for (const Case& c : cases) {
    HudView v = MarkerView({0.5, 0.25, 5}, {-0.5, -0.25, 5});
    v.controlMode = c.control;
    v.cameraMode = c.camera;
    v.viewAngleDeg = c.viewDeg;
    const DisplayList list = Paint(v, kNarrow);
    EXPECT_EQ(MarkerLines(list).size(), c.markers ? 3u : 0u)
        << c.control << " " << c.camera << " " << c.viewDeg;
    // The distance label comes and goes with the lines.
    EXPECT_EQ(Has(list, " 5.13 m"), c.markers);
  }
}

// The target's distance is written as "%5.2f m" would write it, ties of the binary value
// rounded to even: the target dead ahead of a camera at the vessel's origin, z metres out.
TEST_F(HudPaint, DistancesAreWrittenWithTwoDecimalsInFiveCharacters) {
  // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit: 0.12 and
  // 0.38. 2.675 is stored slightly below its decimal value and so gives 2.67. Five characters is a
  // minimum width: 5 is padded to " 5.00", and 100.00 simply takes six.
  struct Case {
    double z;
    const char* text;
  } cases[] = {
      {5, " 5.00 m"},     {0.125, " 0.12 m"},   {0.375, " 0.38 m"},          {2.675, " 2.67 m"},
      {0.001, " 0.00 m"}, {99.995, "100.00 m"}, {123456.789, "123456.79 m"},
  };
  for (const Case& c : cases) {
    // The end effector is put behind the camera, so the target's distance is the only marker label
    // drawn.
    HudView v = MarkerView({0, 0, c.z}, {0, 0, -1});
    // Camera and target are set again without kRootCamera, since adding that offset could disturb
    // the exact binary value of z that the ties depend on.
    v.rootCamera = {0, 0, 0};
    v.targetPoint = {0, 0, c.z};
    EXPECT_TRUE(Has(Paint(v, kNarrow), c.text)) << c.z;
  }
}

// The target decides everything: when it is out of sight nothing is drawn, though the end effector
// in those rows is in plain view. When only the end effector is out of sight, the two crossing
// lines and the target's distance stay, and the joining line and its distance go.
TEST_F(HudPaint, TargetOutOfSightDrawsNoMarkerAndNoEndEffectorLine) {
  struct Case {
    const char* what;
    VECTOR3 target, effector;
    size_t lines;
  } cases[] = {
      {"target behind the camera", {0.5, 0.25, -5}, {0, 0, 5}, 0},
      {"target in the camera's plane", {0.5, 0.25, 0}, {0, 0, 5}, 0},
      {"target right of the surface", {3.2, 0, 5}, {0, 0, 5}, 0},  // px = 661 > 640
      {"target above the surface", {0, 1.8, 5}, {0, 0, 5}, 0},     // py = 372 > 360
      // x f / z is 1e15 pixels: as an int it would overflow, and must not wrap into sight.
      {"target just in front of the camera", {1, 1, 1e-12}, {0, 0, 5}, 0},
      {"end effector behind the camera", {0.5, 0.25, 5}, {0, 0, -1}, 2},
      {"end effector off the surface", {0.5, 0.25, 5}, {-4, 0, 5}, 2},
  };
  for (const Case& c : cases) {
    const DisplayList list = Paint(MarkerView(c.target, c.effector), kNarrow);
    EXPECT_EQ(MarkerLines(list).size(), c.lines) << c.what;
    // Counts the marker distances only. The status block's "distance 4.21 m" also ends in " m", so
    // a text that begins with 'd' is passed over.
    const int distances = static_cast<int>(std::count_if(list.begin(), list.end(), [](auto& d) {
      return d.kind == DrawCommand::TEXT && d.text.size() > 2 && d.text.ends_with(" m") &&
             d.text[0] != 'd';
    }));
    EXPECT_EQ(distances, c.lines == 0 ? 0 : 1) << c.what;
  }
}

// Converting a NaN or a double beyond int's range to int is undefined in C++, so the range test
// has to come first. With x = 1 and z = 1e-300 the pixel is about 1e303; with x = 0 the same tiny
// z gives exactly the centre.
TEST(HudProjection, TestsInFloatingPointBeforeConverting) {
  HudPoint p;
  EXPECT_FALSE(ProjectToSurface({1, 0, 1e-300}, 1031.3, 1280, 720, p));
  EXPECT_FALSE(ProjectToSurface({-1, 0, 1e-300}, 1031.3, 1280, 720, p));
  EXPECT_FALSE(ProjectToSurface({0, 0, 5}, std::nan(""), 1280, 720, p));
  EXPECT_TRUE(ProjectToSurface({0, 0, 1e-300}, 1031.3, 1280, 720, p));  // dead ahead
  EXPECT_EQ(p.x, 640);
  EXPECT_EQ(p.y, 360);
  // The limit is inclusive: 3.1 / 5 of 1031.32 is 639.42, rounded up to 640, which lands on x =
  // 1280, the width itself, and still counts as in sight.
  EXPECT_TRUE(ProjectToSurface({3.1, 1.7, 5}, 1031.324031, 1280, 720, p));  // px 640, py 351
  EXPECT_EQ(p.x, 1280);
  EXPECT_EQ(p.y, 9);
}

// ---- colours and tools

TEST_F(HudPaint, ColoursAreHalfAndDimOfTheEntryColour) {
  struct Case {
    DWORD entry, half, dim;
  } cases[] = {
      {0x0000FF00, 0x00007F00, 0x00009600},
      // 0xC8 -> 0x64 and 117 (0x75), 0xFF -> 0x7F and 150 (0x96), 0x64 -> 0x32 and 58 (0x3A).
      {0x00C8FF64, 0x00647F32, 0x0075963A},
      {0x00FFFFFF, 0x007F7F7F, 0x00969696},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HalfColour(c.entry), c.half);
    EXPECT_EQ(DimColour(c.entry), c.dim);
    const DisplayList list = Paint(MarkerView({0.5, 0.25, 5}, {-0.5, -0.25, 5}), kNarrow, c.entry);
    EXPECT_EQ(FindText(list, "MANIPULATOR STATUS")->colour, c.entry);
    EXPECT_EQ(FindText(list, " 5.13 m")->colour, c.entry);
    EXPECT_EQ(FindText(list, "[S] - manipulator stowing")->colour, c.dim);
    EXPECT_EQ(FindText(list, "[Ctrl+space] - open control dialog")->colour, c.dim);
    // The warning stays red whatever the entry colour is.
    EXPECT_EQ(FindText(list, "too far")->colour, hudtest::kRed);
    int dots = 0, markerLines = 0;
    for (const DrawCommand& d : list) {
      // The test on filled leaves out the full-circle dials, which are ellipses in outline only.
      if (d.kind == DrawCommand::ELLIPSE && d.filled) {
        ++dots;
        EXPECT_EQ(d.fill, c.half);
        EXPECT_EQ(d.colour, c.entry) << "outlined with the surface's own pen";
      }
      // MarkerLines can't be used here because it looks for half green, and the entry colour
      // changes from row to row.
      if (d.kind == DrawCommand::LINE && d.colour == c.half) ++markerLines;
    }
    EXPECT_EQ(dots, 7);  // the platform and six pointers
    EXPECT_EQ(markerLines, 3);
  }
}

TEST_F(HudPaint, EveryFontPenAndBrushIsReleasedAndTheEntryFontComesBack) {
  // Taken before the entry font is made, so that font is one of the three counted at the end.
  const sim::HudTools::Counts before = Tools().Created();
  HUDPAINTSPEC spec{1280, 720, 640, 360, 18.0, 30};
  HudLayout layout;
  ASSERT_TRUE(MakeHudLayout(spec, layout));
  // Differs from the display's own fonts in face, so a text drawn without selecting a font first
  // would show up as "Mono".
  oapi::Font* entry = Tools().CreateFont(22, false, "Mono", FONT_NORMAL, 0);
  {
    sim::HudSketchpad skp(Tools(), 1280, 720, kGreen);
    skp.SetFont(entry);
    PaintHud(MarkerView({0.5, 0.25, 5}, {-0.5, -0.25, 5}), layout, skp);
    // SetFont hands back the font that was selected, so this one call checks that the entry font
    // was restored and also deselects it before its release below.
    EXPECT_EQ(skp.SetFont(nullptr), entry);
    for (const DrawCommand& c : skp.Commands()) {
      if (c.kind == DrawCommand::TEXT) {
        EXPECT_EQ(c.font.face, "Sans") << c.text;
      }
    }
  }
  const sim::HudTools::Counts after = Tools().Created();
  EXPECT_EQ(after.fonts - before.fonts, 3);      // the entry font, normal and bold
  EXPECT_EQ(after.pens - before.pens, 1);        // the marker pen
  EXPECT_EQ(after.brushes - before.brushes, 1);  // one for all seven dots
  EXPECT_TRUE(Tools().Release(entry));
  // The entry font was the last tool still held by the test, so zero here means that the display
  // released its own two fonts, pen and brush.
  EXPECT_EQ(Tools().LiveTools(), 0);
  EXPECT_TRUE(Tools().TakeProblems().empty());
}

}  // namespace
