// The arm's status display on surfaces from 800 x 600 to 3840 x 2160: every block on the
// surface and clear of the others, a long name cut with an ellipsis at the surface's edge,
// and the marker lines under the texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/draw/hud_canvas.h"
#include "sim/draw/hud_display_list.h"
#include "sim/hud/hud_display.h"
#include "tests/support/hud_paint.h"

namespace {

using hudtest::FindText;
using hudtest::HudPaint;
using hudtest::kNarrow;
using hudtest::OnlineView;
using sim::DisplayList;
using sim::DrawCommand;

// 63 characters: as long as a vessel name gets.
const std::string kLongName = "PRESSURISED-LOGISTICS-CARRIER-OF-THE-OUTER-STATION-RING-NR-0042";

struct Box {
  int x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
  std::string what;
};

bool Overlap(const Box& a, const Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Every text's cell as the canvas measures it, and one box around all lines and dots (the
// rail and the dials).
std::vector<Box> BlocksOf(const DisplayList& list) {
  sim::HudCanvas measure(1, 1, 0);
  std::vector<Box> boxes;
  Box shapes{1 << 30, 1 << 30, -(1 << 30), -(1 << 30), "rail and dials"};
  for (const DrawCommand& c : list) {
    if (c.kind == DrawCommand::TEXT) {
      const int w = static_cast<int>(measure.TextWidth(c.font, c.text) + 0.999);
      const int x = c.alignH == oapi::Sketchpad::CENTER ? c.x0 - w / 2 : c.x0;
      boxes.push_back({x, c.y0, x + w, c.y0 + c.font.height, std::string(c.text)});
    } else {
      shapes.x0 = std::min({shapes.x0, c.x0, c.x1});
      shapes.y0 = std::min({shapes.y0, c.y0, c.y1});
      shapes.x1 = std::max({shapes.x1, c.x0 + 1, c.x1 + 1});
      shapes.y1 = std::max({shapes.y1, c.y0 + 1, c.y1 + 1});
    }
  }
  boxes.push_back(shapes);
  return boxes;
}

// Everything the display can show at once but the markers: on-line, rail on, the longest
// control mode, a refused closest object with the longest name and check message, the
// hint.
HudView FullView() {
  HudView v = OnlineView();
  v.controlMode = 0;
  v.statusLines[0] = kLongName.c_str();
  v.statusLines[4] = "too fast rotation";
  return v;
}

TEST_F(HudPaint, EverySizeLaysOutWithEachBlockOnTheSurfaceAndClearOfTheOthers) {
  struct Case {
    int W, H;
    int firstX, firstY;  // where "on-line" goes: (15h, b)
  } cases[] = {
      {800, 600, 135, 112},    // narrower than 16:9: unit 18 from the width, h = 9
      {1024, 768, 180, 150},   // unit 24
      {1024, 600, 180, 150},   // unit 24 (25 from the height)
      {1280, 720, 225, 187},   // unit 30, as the display was made for
      {1280, 1024, 225, 187},  // unit 30 from the width
      {2560, 1080, 330, 267},  // unit 45, b = trunc((7.25 - 2.370 / 1.83) 45)
      {3840, 2160, 675, 562},  // unit 90
      {3840, 600, 180, 93},    // unit 25, b = trunc((7.25 - 6.4 / 1.83) 25)
      {800, 2160, 135, 112},   // unit 18
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
    const DisplayList list = Paint(FullView(), sim::HudSpecForSize(c.W, c.H));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().text, "on-line");
    EXPECT_EQ(list.front().x0, c.firstX);
    EXPECT_EQ(list.front().y0, c.firstY);
    const std::vector<Box> boxes = BlocksOf(list);
    ASSERT_EQ(boxes.size(), 25u);  // 24 texts and the column of shapes
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& a = boxes[i];
      EXPECT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= c.W && a.y1 <= c.H)
          << "'" << a.what << "' at " << a.x0 << "," << a.y0 << " to " << a.x1 << "," << a.y1;
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        EXPECT_FALSE(Overlap(a, boxes[j])) << "'" << a.what << "' and '" << boxes[j].what << "'";
      }
    }
  }
}

TEST_F(HudPaint, ALongNameIsCutWithAnEllipsisAtTheSurfacesEdge) {
  // At 1280 x 720 the name starts at R + 2M = 850 and must end by 1280 - h = 1265: 415 px
  // of DejaVu Sans 15 px high, where N is 9 px, W 12, a blank 4, '?' 7 (a broken
  // character is drawn so), an em dash 13 and "..." 12.
  const std::string n44(44, 'N');
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"CARGO1", "CARGO1"},
      {kLongName, "PRESSURISED-LOGISTICS-CARRIER-OF-THE-OUTER-STATION-R..."},
      {std::string(200, 'N'), n44 + "..."},             // 44 N and the dots are 408 px, 45 417
      {n44 + " " + std::string(18, 'W'), n44 + "..."},  // no blank before the dots
      // 44 N, the em dash's first byte and the dots would be 415 px: the dash is left out
      // whole, not cut into a broken character.
      {n44 + "\xe2\x80\x94" + std::string(16, 'N'), n44 + "..."},
  };
  for (const Case& c : cases) {
    HudView v = OnlineView();
    v.statusLines[0] = c.name.c_str();
    const DisplayList list = Paint(v, kNarrow);
    const DrawCommand* name = FindText(list, c.shown);
    ASSERT_NE(name, nullptr) << c.name << " is shown as " << sim::TextsOf(list).at(9);
    EXPECT_EQ(name->x0, 850);  // R + 2M; the text ends before 1280 - h = 1265
  }
}

TEST_F(HudPaint, MarkerLinesAreDrawnBeforeEveryText) {
  HudView v = OnlineView();
  v.controlMode = 0;
  v.cameraMode = 0;
  v.viewAngleDeg = 0;
  v.rootCamera = {0.155, 0.0334, 0.082};
  v.targetPoint = v.rootCamera + VECTOR3{0.5, 0.25, 5};
  v.endEffector = v.rootCamera + VECTOR3{-0.5, -0.25, 5};
  const DisplayList list = Paint(v, kNarrow);
  ASSERT_GE(list.size(), 4u);
  // The cross hairs through (744, 308) and the line to the end effector, then the texts.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i].kind, DrawCommand::LINE) << i;
    EXPECT_EQ(list[i].colour, hudtest::kHalfGreen) << i;
  }
  EXPECT_EQ(std::vector<int>({list[2].x0, list[2].y0, list[2].x1, list[2].y1}),
            (std::vector<int>{744, 308, 537, 411}));
  EXPECT_EQ(list[3].text, "on-line");
  // The labels keep their place among the texts: after the dials, before the payload block.
  const std::vector<std::string> texts = sim::TextsOf(list);
  const auto at = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t); };
  EXPECT_EQ(at(" 5.13 m") + 1, at(" 1.12 m"));
  EXPECT_EQ(at(" 1.12 m") + 1, at("CLOSEST OBJECT"));
  EXPECT_EQ(at("PLATFORM STATUS") + 1, at(" 5.13 m"));
}

}  // namespace
