// The display painted frame after frame with one cache, as the vessel paints it: what the
// cache keeps from frame to frame (the fitted name, the pointer tips, the dots' brush, the
// fonts, the dials of a layout) never shows in a frame, which is always what a first paint
// of its view gives.
#include <gtest/gtest.h>

#include <string>

#include "hud/hud_cache.h"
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
using hudtest::kWide;
using hudtest::OnlineView;
using hudtest::Surface;
using sim::DisplayList;
using sim::DrawCommand;

class HudCacheFrames : public HudPaint {
 protected:
  DisplayList PaintWith(HudCache& cache, const HudView& v, const Surface& s, DWORD colour) {
    const HUDPAINTSPEC spec{s.W, s.H, s.W / 2, s.H / 2, 18.0, s.M};
    HudLayout layout;
    EXPECT_TRUE(MakeHudLayout(spec, layout));
    sim::HudSketchpad skp(Tools(), s.W, s.H, colour);
    PaintHud(v, layout, cache, skp);
    return skp.TakeCommands();
  }
};

TEST_F(HudCacheFrames, EachFrameIsWhatAFirstPaintOfItsViewGives) {
  const std::string n44(44, 'N');
  const std::string n200(200, 'N');
  const std::string i63(63, 'i');  // narrow: the longest name there is, and it fits whole
  struct Frame {
    const char* name;
    std::string shown;  // the name as drawn
    double shoulder;    // degrees
    DWORD colour;       // the text colour on entry
    DWORD dotFill;      // half of it
    const Surface* surface;
  } frames[] = {
      {"CARGO1", "CARGO1", 60, kGreen, 0x00007F00, &kNarrow},
      {"CARGO2", "CARGO2", 60, kGreen, 0x00007F00, &kNarrow},         // another name, same length
      {n200.c_str(), n44 + "...", 61, kGreen, 0x00007F00, &kNarrow},  // cut
      {i63.c_str(), i63, 61, kGreen, 0x00007F00, &kNarrow},    // whole again, longer than the cut
      {"AB", "AB", 61, kGreen, 0x00007F00, &kNarrow},          // whole again, shorter
      {"AB", "AB", 90, 0x000000FF, 0x0000007F, &kNarrow},      // a new colour
      {"AB", "AB", 90, 0x000000FF, 0x0000007F, &kWide},        // a new layout
      {"CARGO1", "CARGO1", 10, kGreen, 0x00007F00, &kNarrow},  // and back
  };
  HudCache cache;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.shown);
    HudView v = OnlineView();
    v.statusLines[0] = f.name;
    v.joints.shoulder = f.shoulder;
    const DisplayList cached = PaintWith(cache, v, *f.surface, f.colour);
    const DisplayList first = Paint(v, *f.surface, f.colour);
    ASSERT_EQ(cached.size(), first.size());
    for (size_t i = 0; i < cached.size(); ++i) EXPECT_EQ(cached[i], first[i]) << "command " << i;
    EXPECT_NE(FindText(cached, f.shown), nullptr);
    int dots = 0;
    for (const DrawCommand& c : cached) {
      if (c.kind != DrawCommand::ELLIPSE || !c.filled) continue;
      EXPECT_EQ(c.fill, f.dotFill);
      ++dots;
    }
    EXPECT_EQ(dots, 7);  // the platform's and the six pointers'
  }
}

// Each text is drawn in its block's font, whether or not the block before left that font
// selected: the titles and the help in the normal font, the values and the payload's
// heading in the bold one.
TEST_F(HudCacheFrames, EachTextIsInItsBlocksFont) {
  HudCache cache;
  const DisplayList list = PaintWith(cache, OnlineView(), kNarrow, kGreen);
  struct Case {
    std::string text;
    int style;
  } cases[] = {
      {"on-line", FONT_BOLD},
      {"MANIPULATOR STATUS", FONT_NORMAL},
      {"CLOSEST OBJECT", FONT_BOLD},
      {"CARGO1", FONT_NORMAL},
      {"[G] - grapple closest object", FONT_NORMAL},
      {"[P] - platform parking", FONT_NORMAL},
      {"[Ctrl+space] - open control dialog", FONT_NORMAL},
  };
  for (const Case& c : cases) {
    const DrawCommand* t = FindText(list, c.text);
    ASSERT_NE(t, nullptr) << c.text;
    EXPECT_EQ(t->font.style, c.style) << c.text;
    EXPECT_EQ(t->font.height, kNarrow.h) << c.text;
  }
}

}  // namespace
