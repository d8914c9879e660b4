// The arm's status display as drawn from a plain HudView: where every text, line and dot
// goes on two surfaces, checked against positions worked out by hand here.
#include "tests/support/hud_paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "hud/hud_layout.h"

namespace {

using hudtest::HudPaint;
using hudtest::kDimGreen;
using hudtest::kGreen;
using hudtest::kHalfGreen;
using hudtest::kNarrow;
using hudtest::kWide;
using hudtest::OnlineView;
using hudtest::Shapes;
using hudtest::Surface;
using sim::DisplayList;
using sim::DrawCommand;

// Texts are compared by index, so the table is in drawing order: values, titles, object block,
// help, hint. A new text in the display needs its row at the same place. The positions are
// multiples of the text height h below the block's top b: on the narrow surface h is 15 and b is
// 187, so the first help line is at 187 + 21 * 15 = 502.
TEST_F(HudPaint, TextsSitWhereTheLayoutPutsThemOnBothSurfaces) {
  for (const Surface& s : {kNarrow, kWide}) {
    SCOPED_TRACE(std::to_string(s.W) + " x " + std::to_string(s.H));
    const DisplayList list = Paint(OnlineView(), s);
    const int h = s.h, b = s.b, values = 15 * h, titles = h + s.M;
    const int block = s.R + 2 * s.M, indent = s.R + 5 * s.M;
    struct Expected {
      std::string text;
      int x, y;
      DWORD colour;
      int style;
    } expected[] = {
        {"on-line", values, b, kGreen, FONT_BOLD},
        {"elbow", values, b + h, kGreen, FONT_BOLD},
        {"shoulder", values, b + 2 * h, kGreen, FONT_BOLD},
        {"on-line", values, b + 3 * h, kGreen, FONT_BOLD},
        {"MANIPULATOR STATUS", titles, b, kGreen, FONT_NORMAL},
        {"SELECTED CAMERA", titles, b + h, kGreen, FONT_NORMAL},
        {"CONTROL MODE", titles, b + 2 * h, kGreen, FONT_NORMAL},
        {"PLATFORM STATUS", titles, b + 3 * h, kGreen, FONT_NORMAL},
        {"CLOSEST OBJECT", block, b + h, kGreen, FONT_BOLD},
        {"CARGO1", block, b + 3 * h, kGreen, FONT_NORMAL},
        {"mass  1200 kg", block, b + 4 * h, kGreen, FONT_NORMAL},
        {"distance 4.21 m", block, b + 5 * h, kGreen, FONT_NORMAL},
        {"can't grapple", indent, b + 7 * h, kGreen, FONT_NORMAL},
        {"too far", indent, b + 8 * h, 0x000000FF, FONT_NORMAL},
        {"[G] - grapple closest object", indent, b + 21 * h, kDimGreen, FONT_NORMAL},
        {"[Space] - grapple/purge payload", indent, b + 22 * h, kDimGreen, FONT_NORMAL},
        {"[S] - manipulator stowing", indent, b + 23 * h, kDimGreen, FONT_NORMAL},
        {"[C] - switch camera", indent, b + 24 * h, kDimGreen, FONT_NORMAL},
        {"[J] - switch control mode", indent, b + 25 * h, kDimGreen, FONT_NORMAL},
        {"[D] - highlight payload on/off", indent, b + 26 * h, kDimGreen, FONT_NORMAL},
        {"[numpad + ] - move platform forward", indent, b + 27 * h, kDimGreen, FONT_NORMAL},
        {"[numpad - ] - move platform backward", indent, b + 28 * h, kDimGreen, FONT_NORMAL},
        {"[P] - platform parking", indent, b + 29 * h, kDimGreen, FONT_NORMAL},
        {"[Ctrl+space] - open control dialog", s.W / 2, s.H - 4 * h, kDimGreen, FONT_NORMAL},
    };
    // Holds pointers into list, which therefore must stay alive and unchanged while they are used.
    std::vector<const DrawCommand*> texts;
    for (const DrawCommand& c : list) {
      if (c.kind == DrawCommand::TEXT) texts.push_back(&c);
    }
    // Must stop the test on a mismatch, since the loop indexes both tables with the same i.
    ASSERT_EQ(texts.size(), std::size(expected));
    for (size_t i = 0; i < texts.size(); ++i) {
      const Expected& e = expected[i];
      const DrawCommand& c = *texts[i];
      EXPECT_EQ(c.text, e.text);
      EXPECT_EQ(c.x0, e.x) << e.text;
      EXPECT_EQ(c.y0, e.y) << e.text;
      EXPECT_EQ(c.colour, e.colour) << e.text;
      EXPECT_EQ(c.font.style, e.style) << e.text;
      EXPECT_EQ(c.font.height, h) << e.text;
      EXPECT_EQ(c.font.face, "Sans");
      // The hint is the last text and the only centred one; its x is the middle of the surface,
      // where the others give their left edge.
      const bool hint = (i + 1 == texts.size());
      EXPECT_EQ(c.alignH, hint ? oapi::Sketchpad::CENTER : oapi::Sketchpad::LEFT) << e.text;
      EXPECT_EQ(c.alignV, oapi::Sketchpad::TOP) << e.text;
    }
  }
}

// A dial's rim point at theta degrees clockwise from straight up, worked out here from the
// box, and the expected sequence of its outline.
HudPoint Rim(int left, int top, int r, double thetaDeg) {
  // The offset from the box's corner runs from 0 to 2r, so truncation always rounds down; y
  // subtracts the cosine because it grows downwards. The tiny term lifts a value that rounding
  // left just under a whole pixel. For r = 37 and -104 degrees the offsets are 1.10 and 45.95,
  // giving 1 and 45.
  const double t = thetaDeg * std::numbers::pi / 180.0;
  return {left + static_cast<int>(std::trunc(r + r * std::sin(t) + 1e-9 * (r + 1))),
          top + static_cast<int>(std::trunc(r - r * std::cos(t) + 1e-9 * (r + 1)))};
}

// Uses EXPECT so that one wrong line does not hide the others, and compares the four coordinates
// as one vector so that a failure prints them together. The order of the ends matters: the same
// line drawn backwards fails.
void ExpectLine(const DrawCommand& c, int x0, int y0, int x1, int y1, const std::string& what) {
  EXPECT_EQ(c.kind, DrawCommand::LINE) << what;
  EXPECT_EQ(std::vector<int>({c.x0, c.y0, c.x1, c.y1}), std::vector<int>({x0, y0, x1, y1})) << what;
}

// The coordinates are the corners of the box around the ellipse. Whether it is filled is not
// compared, so a test that cares must check that itself.
void ExpectEllipse(const DrawCommand& c, int x0, int y0, int x1, int y1, const std::string& what) {
  EXPECT_EQ(c.kind, DrawCommand::ELLIPSE) << what;
  EXPECT_EQ(std::vector<int>({c.x0, c.y0, c.x1, c.y1}), std::vector<int>({x0, y0, x1, y1})) << what;
}

// The schematic's three shapes come first in the list, in the order rail, tick, dot. On the narrow
// surface L is 21 * 15 = 315, so the tick is at 652 - trunc(78.75) = 574 and the platform at 652 -
// 189 = 463. The tick runs from 2h to 4h, centred on the rail at 3h = 45.
TEST_F(HudPaint, RailSchematicMarksTheParkingPlaceAndThePlatform) {
  struct Case {
    Surface s;
    int xr, top, bottom, tickY, dotY, radius;
  } cases[] = {
      // yt = b + 10h, L = 21h; tick at bottom - trunc(L / 4), platform at bottom - trunc(0.6 L).
      {kNarrow, 45, 337, 652, 574, 463, 7},
      {kWide, 60, 444, 864, 759, 612, 10},
  };
  for (const Case& c : cases) {
    const DisplayList shapes = Shapes(Paint(OnlineView(), c.s));
    ASSERT_GE(shapes.size(), 3u);
    ExpectLine(shapes[0], c.xr, c.top, c.xr, c.bottom, "rail");
    ExpectLine(shapes[1], 2 * c.s.h, c.tickY, 4 * c.s.h, c.tickY, "parking tick");
    ExpectEllipse(shapes[2], c.xr - c.radius, c.dotY - c.radius, c.xr + c.radius, c.dotY + c.radius,
                  "platform dot");
    EXPECT_TRUE(shapes[2].filled);
    EXPECT_EQ(shapes[2].fill, kHalfGreen);
  }
}

// Walks the whole list of shapes with one index: the rail schematic, six dials, then six pointers
// with their dots. From the rows, the root pointer follows its angle directly, the shoulder's is
// 104 minus its angle and the elbow's 180 minus its angle, so a shoulder at 208 points to -104.
// The wrist roll turns backwards: 90 gives 360 - 90 = 270.
TEST_F(HudPaint, DialsShowEachJointOnItsSector) {
  struct Row {
    HudJointAngles angles;
    // Pointer angles, degrees clockwise from up, in the dial order root, shoulder, elbow,
    // wrist roll, vertical wrist, horizontal wrist.
    double pointer[6];
  } rows[] = {
      {{90, 104, 90, 14, 14, 90}, {90, 0, 90, 270, 90, 180}},
      {{0, 0, 0, 0, 0, 0}, {0, 104, 180, 360, 104, 194}},                // sweeps start at one end
      {{359, 208, 195, 208, 208, 359}, {359, -104, -15, 1, -104, -14}},  // and end at the other
  };
  for (const Surface& s : {kNarrow, kWide}) {
    const int X0 = s.X0, Y0 = s.Y0, D = s.D, h = s.h, r = s.r;
    // The boxes are in drawing order, the same as the pointer columns. a0 and a1 are the sector's
    // two edges in degrees clockwise from up, and are not read for a full circle.
    struct Box {
      int left, top;
      bool full;
      double a0, a1, reference;
    } boxes[] = {
        {X0, Y0, true, 0, 0, 0},
        {X0, Y0 - D, false, -104, 104, 90},
        {X0, Y0 - 2 * D - h, false, -15, 180, 180},
        {X0, Y0 - 3 * D - 2 * h, true, 0, 0, 0},
        {X0, Y0 - 4 * D - 2 * h, false, -104, 104, 0},
        {X0 + D, Y0 - 3 * D - 2 * h, false, -14, 194, 90},
    };
    for (const Row& row : rows) {
      HudView v = OnlineView();
      v.joints = row.angles;
      const DisplayList shapes = Shapes(Paint(v, s));
      size_t at = 3;  // after the rail schematic
      for (const Box& d : boxes) {
        const int cx = d.left + r, cy = d.top + r;
        const std::string what = "dial at " + std::to_string(d.left) + "," + std::to_string(d.top);
        // A sector takes D + 3 shapes: two edges, D rim steps and the reference line. The strict
        // comparison still holds for the last dial because the pointers follow it.
        ASSERT_LT(at + D + 3, shapes.size());
        if (d.full) {
          ExpectEllipse(shapes[at++], d.left, d.top, d.left + D, d.top + D, what);
        } else {
          HudPoint p = Rim(d.left, d.top, r, d.a0);
          ExpectLine(shapes[at++], cx, cy, p.x, p.y, what + " first edge");
          // The rim is D chords of equal angle. Each starts from the rounded end of the one
          // before, so the outline has no gaps.
          for (int i = 1; i <= D; ++i) {
            const HudPoint q = Rim(d.left, d.top, r, d.a0 + i * (d.a1 - d.a0) / D);
            ExpectLine(shapes[at++], p.x, p.y, q.x, q.y, what + " rim step " + std::to_string(i));
            p = q;
          }
          const HudPoint last = Rim(d.left, d.top, r, d.a1);
          ExpectLine(shapes[at++], cx, cy, last.x, last.y, what + " last edge");
        }
        const HudPoint ref = Rim(d.left, d.top, r, d.reference);
        ExpectLine(shapes[at++], cx, cy, ref.x, ref.y, what + " reference");
      }
      // Half the text height, truncated: 7 for h = 15 and 10 for h = 20, the same radius as the
      // platform's dot.
      const int dot = static_cast<int>(0.5 * h);
      // Pointers come in a second pass after all the dials, so no dial's outline is painted over a
      // pointer.
      for (int j = 0; j < 6; ++j) {
        const Box& d = boxes[j];
        const HudPoint tip = Rim(d.left, d.top, r, row.pointer[j]);
        ASSERT_LT(at + 1, shapes.size());
        ExpectLine(shapes[at++], d.left + r, d.top + r, tip.x, tip.y,
                   "pointer " + std::to_string(j));
        ExpectEllipse(shapes[at++], tip.x - dot, tip.y - dot, tip.x + dot, tip.y + dot,
                      "pointer dot " + std::to_string(j));
      }
      // The view must be one that shows no markers, as their lines would add shapes to the end of
      // the list.
      EXPECT_EQ(at, shapes.size()) << "nothing else is drawn without markers";
    }
  }
}

// Rim points worked out by hand. Where the exact value is a whole pixel, rounding error
// must not take a pixel off: 37 + 37 sin 360 is 37, though the sine is -2.4e-16, and
// 50 - 50 cos 60 is 25.
TEST_F(HudPaint, RimPointsLandOnTheirExactPixels) {
  // This checks the display's own DialRimPoint against fixed numbers, where the dial test relies
  // on the separate Rim above. The expected pixel is the box's corner plus the truncated offset:
  // at 60 degrees x is 140 + trunc(93.30) = 233 and y is 898 + 25 = 923.
  struct Case {
    int left, top, r;
    double theta;
    int x, y;
  } cases[] = {
      {105, 585, 37, 0, 142, 585},   {105, 585, 37, 90, 179, 622},
      {105, 585, 37, 180, 142, 659}, {105, 585, 37, 270, 105, 622},
      {105, 585, 37, 360, 142, 585}, {105, 510, 37, -104, 106, 555},  // 37 - 35.90, 37 + 8.95
      {140, 898, 50, 60, 233, 923},                                   // 50 + 43.30, 50 - 25
      {140, 898, 50, 30, 215, 904},                                   // 50 + 25, 50 - 43.30
  };
  for (const Case& c : cases) {
    const HudPoint p = DialRimPoint(c.left, c.top, c.r, c.theta);
    EXPECT_EQ(p.x, c.x) << c.theta;
    EXPECT_EQ(p.y, c.y) << c.theta;
  }
}

}  // namespace
