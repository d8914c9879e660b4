#include <gtest/gtest.h>

#include "host/orbiter_types.h"
#include "sim/hud_sketchpad.h"
#include "sim/hud_tools.h"

namespace {

TEST(HudTools, SketchpadRecordsCallsWithTheSelectedTools) {
  sim::HudTools tools;
  sim::HudSketchpad skp(tools, 800, 600, 0x0000FF00);
  oapi::Font* font = tools.CreateFont(20, false, "Fixed", FONT_BOLD, 0);
  oapi::Pen* pen = tools.CreatePen(2, 1, 0x0000FF00);
  EXPECT_EQ(skp.SetFont(font), nullptr);
  skp.SetPen(pen);
  EXPECT_EQ(skp.GetCharSize() & 0xFFFF, 20u);
  const char unterminated[4] = {'S', 'T', 'O', 'W'};
  skp.Text(10, 20, unterminated, 4);  // length given: never read past it
  skp.MoveTo(0, 0);
  skp.LineTo(5, 5);
  skp.LineTo(9, 0);
  // One text and two lines: MoveTo only sets the start point and records no command.
  ASSERT_EQ(skp.Commands().size(), 3u);
  EXPECT_EQ(skp.Texts(), std::vector<std::string>{"STOW"});
  EXPECT_EQ(skp.Commands()[0].font.height, 20);
  const sim::DrawCommand& second = skp.Commands()[2];
  EXPECT_EQ(second.kind, sim::DrawCommand::LINE);
  EXPECT_EQ(second.x0, 5);  // continues from the end of the first line
  EXPECT_EQ(second.colour, 0x0000FF00u);
  EXPECT_EQ(second.penStyle, 2);
  EXPECT_EQ(tools.LiveTools(), 2);
  // Both tools are deselected before their release, so the pad no longer holds them.
  skp.SetFont(nullptr);
  skp.SetPen(nullptr);
  EXPECT_TRUE(tools.Release(font));
  EXPECT_FALSE(tools.Release(font));  // twice
  EXPECT_TRUE(tools.Release(pen));
  EXPECT_EQ(tools.LiveTools(), 0);
}

TEST(HudTools, MfdModesPerDisplay) {
  sim::HudTools tools;
  EXPECT_EQ(MFD_NONE, 0);  // opening a display in mode 0 closes it
  EXPECT_EQ(tools.OpenMfd(MFD_NONE, MFD_LEFT), MFD_NONE);
  EXPECT_EQ(tools.MfdMode(MFD_LEFT), MFD_NONE);
  // The right display keeps its starting mode 1 while the left one is closed.
  EXPECT_EQ(tools.MfdMode(MFD_RIGHT), 1);
  EXPECT_EQ(tools.OpenMfd(4, MFD_LEFT), 4);
  EXPECT_EQ(tools.MfdMode(MFD_LEFT), 4);
  // A negative mode is answered like mode 0.
  EXPECT_EQ(tools.OpenMfd(-3, MFD_LEFT), MFD_NONE);
  EXPECT_EQ(tools.OpenMfd(4, 17), MFD_NONE);  // no such display
}

}  // namespace
