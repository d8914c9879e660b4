// The stand-in's head-up display tools: the sketchpad's display list, the tools and the
// misuse of them, the cairo canvas and its PNG pictures, and the per-frame display.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/orbiter_types.h"
#include "sim/base/diagnostics.h"
#include "sim/draw/hud_canvas.h"
#include "sim/draw/hud_sketchpad.h"
#include "sim/draw/hud_tools.h"
#include "sim/draw/png_image.h"
#include "sim/hud/hud_display.h"
#include "tests/support/sim_fixture.h"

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
  ASSERT_EQ(skp.Commands().size(), 3u);
  EXPECT_EQ(skp.Texts(), std::vector<std::string>{"STOW"});
  EXPECT_EQ(skp.Commands()[0].font.height, 20);
  const sim::DrawCommand& second = skp.Commands()[2];
  EXPECT_EQ(second.kind, sim::DrawCommand::LINE);
  EXPECT_EQ(second.x0, 5);  // continues from the end of the first line
  EXPECT_EQ(second.colour, 0x0000FF00u);
  EXPECT_EQ(second.penStyle, 2);
  EXPECT_EQ(tools.LiveTools(), 2);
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
  EXPECT_EQ(tools.MfdMode(MFD_RIGHT), 1);
  EXPECT_EQ(tools.OpenMfd(4, MFD_LEFT), 4);
  EXPECT_EQ(tools.MfdMode(MFD_LEFT), 4);
  EXPECT_EQ(tools.OpenMfd(-3, MFD_LEFT), MFD_NONE);
  EXPECT_EQ(tools.OpenMfd(4, 17), MFD_NONE);  // no such display
}

}  // namespace

namespace {

constexpr DWORD kGreen = 0x0000FF00;
constexpr DWORD kBackground = 0x00201410;

TEST(HudTools, MisuseIsReportedAndAFreedToolIsNeverFollowed) {
  sim::HudTools tools;
  oapi::Pen* pen = tools.CreatePen(1, 1, 0x000000FF);
  {
    sim::HudSketchpad skp(tools, 100, 100, kGreen);
    EXPECT_EQ(skp.SetPen(pen), nullptr);
    EXPECT_TRUE(tools.Release(pen));  // while selected: kept until the draw ends
    skp.Line(0, 0, 9, 9);
    EXPECT_EQ(skp.Commands().back().colour, 0x000000FFu);
  }
  EXPECT_FALSE(tools.Release(pen));
  {
    sim::HudSketchpad skp(tools, 100, 100, kGreen);
    skp.SetPen(pen);  // a stale pointer: the surface's own pen draws
    skp.Line(0, 0, 9, 9);
    EXPECT_EQ(skp.Commands().back().colour, kGreen);
  }
  sim::HudBrush foreign;
  EXPECT_FALSE(tools.Release(&foreign));
  EXPECT_EQ(tools.TakeProblems(),
            (std::vector<std::string>{
                "released a pen while it was selected in the sketchpad",
                "released a pen that is not live (released twice, or not made by oapiCreatePen)",
                "selected a pen that is not live",
                "released a brush that is not live (released twice, or not made by "
                "oapiCreateBrush)"}));
  EXPECT_TRUE(tools.TakeProblems().empty());
}

TEST(HudTools, ToolsNeverReleasedAreWarnedOnce) {
  simtest::SimHarness harness;
  sim::HudDisplay& hud = harness.World().Hud();
  sim::Diagnostics none;
  hud.ReportUnreleased(none);
  EXPECT_TRUE(none.Items().empty());
  hud.Tools().CreateFont(12, true, "Sans", FONT_NORMAL, 0);
  hud.Tools().CreateBrush(kGreen);
  hud.Tools().CreateBrush(kGreen);
  sim::Diagnostics out;
  hud.ReportUnreleased(out);
  ASSERT_EQ(out.Items().size(), 1u);
  EXPECT_EQ(out.Items()[0].Text(),
            "head-up display: 1 font, 0 pens and 2 brushes were made and never released");

  // Misuse reaches the run's warnings, each kind once.
  oapi::Pen* pen = hud.Tools().CreatePen(1, 1, kGreen);
  hud.Tools().Release(pen);
  hud.Tools().Release(pen);
  harness.Step(1);
  hud.Tools().Release(pen);
  harness.Step(1);
  ASSERT_EQ(harness.World().Warnings().Items().size(), 1u);
  EXPECT_NE(harness.World().Warnings().Items()[0].Text().find("clbkDrawHUD released a pen that "
                                                              "is not live"),
            std::string::npos);
}

// Tools made in one frame serve the sketchpads of the frames after it, and one made in the
// place of a tool released between two frames is drawn as itself.
TEST(HudTools, ToolsMadeInAnEarlierFrameDrawOnANewSketchpad) {
  sim::HudTools tools;
  oapi::Font* font = tools.CreateFont(22, true, "Mono", FONT_BOLD, 0);
  oapi::Brush* brush = tools.CreateBrush(0x00112233);
  for (int frame = 0; frame < 2; ++frame) {
    sim::HudSketchpad skp(tools, 100, 100, kGreen);
    EXPECT_EQ(skp.SetFont(font), nullptr);
    skp.Text(1, 2, "kept", 4);
    EXPECT_EQ(skp.SetBrush(brush), nullptr);
    skp.Ellipse(0, 0, 9, 9);
    skp.SetBrush(nullptr);
    skp.SetFont(nullptr);
    const sim::DisplayList list = skp.TakeCommands();
    ASSERT_EQ(list.size(), 2u) << frame;
    EXPECT_EQ(list[0].font, (sim::HudFontSpec{"Mono", 22, FONT_BOLD})) << frame;
    EXPECT_TRUE(list[1].filled);
    EXPECT_EQ(list[1].fill, 0x00112233u) << frame;
  }
  // Made again between frames (a new HUD colour): the record is reused, the colour is new.
  EXPECT_TRUE(tools.Release(brush));
  brush = tools.CreateBrush(0x00445566);
  {
    sim::HudSketchpad skp(tools, 100, 100, kGreen);
    skp.SetBrush(brush);
    skp.Ellipse(0, 0, 9, 9);
    skp.SetBrush(nullptr);
    EXPECT_EQ(skp.Commands().back().fill, 0x00445566u);
  }
  EXPECT_TRUE(tools.Release(font));
  EXPECT_TRUE(tools.Release(brush));
  EXPECT_EQ(tools.LiveTools(), 0);
  EXPECT_TRUE(tools.TakeProblems().empty());
}

// A vessel may keep what it made while drawing until its end; what it leaves then is
// warned like any tool made outside a draw.
TEST(HudTools, ToolsKeptByAVesselAreWarnedOnlyWhenItIsGone) {
  simtest::SimHarness harness;
  sim::HudDisplay& hud = harness.World().Hud();
  int vesselA = 0, vesselB = 0;  // places that stand for two vessels' handles
  const auto a = reinterpret_cast<OBJHANDLE>(&vesselA);
  const auto b = reinterpret_cast<OBJHANDLE>(&vesselB);
  hud.Tools().SetKeeper(a);
  hud.Tools().CreateFont(12, true, "Sans", FONT_NORMAL, 0);
  hud.Tools().CreatePen(1, 1, kGreen);
  hud.Tools().SetKeeper(b);
  oapi::Brush* released = hud.Tools().CreateBrush(kGreen);
  hud.Tools().CreateBrush(kGreen);
  hud.Tools().SetKeeper(nullptr);
  EXPECT_TRUE(hud.Tools().Release(released));
  sim::Diagnostics kept;
  hud.ReportUnreleased(kept);
  EXPECT_TRUE(kept.Items().empty());

  hud.VesselGone(a);
  sim::Diagnostics afterA;
  hud.ReportUnreleased(afterA);
  ASSERT_EQ(afterA.Items().size(), 1u);
  EXPECT_EQ(afterA.Items()[0].Text(),
            "head-up display: 1 font, 1 pen and 0 brushes were made and never released");

  hud.VesselGone(b);
  sim::Diagnostics afterB;
  hud.ReportUnreleased(afterB);
  ASSERT_EQ(afterB.Items().size(), 1u);
  EXPECT_EQ(afterB.Items()[0].Text(),
            "head-up display: 1 font, 1 pen and 1 brush were made and never released");
}

TEST(HudCanvas, PaintsTheCallsAsTheyAreMadeAndEncodesAPng) {
  sim::HudTools tools;
  sim::HudCanvas canvas(200, 100, kBackground);
  {
    sim::HudSketchpad skp(tools, 200, 100, kGreen, &canvas);
    skp.Line(0, 50, 199, 50);
    oapi::Brush* brush = tools.CreateBrush(0x00FF0000);  // blue
    oapi::Brush* before = skp.SetBrush(brush);
    skp.Ellipse(150, 10, 180, 40);
    skp.SetBrush(before);
    tools.Release(brush);
    oapi::Font* font = tools.CreateFont(20, true, "Sans", FONT_BOLD, 0);
    skp.SetFont(font);
    const char invalid[] = "\xff\xfe bad \x01";  // not UTF-8: drawn as '?', nothing stops
    skp.Text(10, 10, invalid, static_cast<int>(sizeof invalid - 1));
    skp.Text(10, 60, "HUD", 3);
    EXPECT_LT(skp.GetTextWidth("iiii", 4), skp.GetTextWidth("WWWW", 4)) << "a proportional face";
    skp.SetFont(nullptr);
    tools.Release(font);
  }
  EXPECT_EQ(canvas.PixelAt(100, 50), kGreen);
  EXPECT_EQ(canvas.PixelAt(165, 25), 0x00FF0000u);
  EXPECT_EQ(canvas.PixelAt(100, 95), kBackground);
  int lit = 0;
  for (int y = 60; y < 80; ++y) {
    for (int x = 10; x < 60; ++x) lit += canvas.PixelAt(x, y) != kBackground;
  }
  EXPECT_GT(lit, 30) << "the text is painted";

  const std::optional<sim::PngImage> png = sim::DecodePng(canvas.EncodePng());
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 200);
  EXPECT_EQ(png->height, 100);
  EXPECT_EQ(png->At(100, 50), kGreen);
  EXPECT_EQ(png->At(165, 25), 0x00FF0000u);
  EXPECT_EQ(png->At(100, 95), kBackground);
  EXPECT_FALSE(sim::DecodePng("not a picture"));
}

TEST(HudCanvas, PictureFilesAreWrittenWholeOrNotAtAll) {
  simtest::TempDir dir;
  sim::HudCanvas canvas(64, 32, kBackground);
  sim::WritePngFile(dir / "h.png", canvas);
  const std::optional<sim::PngImage> png = sim::DecodePng(simtest::ReadFile(dir / "h.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 64);
  EXPECT_THROW(sim::WritePngFile(dir / "no such dir" / "h.png", canvas), sim::InputError);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
      << "no temporary file is left behind";
}

TEST(HudDisplay, APictureIsPaintedOnlyOfTheFrameAskedFor) {
  simtest::SimHarness harness;
  sim::HudDisplay& hud = harness.World().Hud();
  hud.Settings().spec.W = 320;
  hud.Settings().spec.H = 200;
  harness.Step(1);
  EXPECT_FALSE(hud.TakePicture());
  hud.RequestPicture();
  harness.Step(1);
  const std::unique_ptr<sim::HudCanvas> picture = hud.TakePicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 320);
  EXPECT_EQ(picture->Height(), 200);
  EXPECT_EQ(picture->PixelAt(10, 10), hud.Settings().background);
  harness.Step(1);
  EXPECT_FALSE(hud.TakePicture());
}

}  // namespace

namespace {

// The stand-in's surface for a screen size: 40 degrees of view over the height, markers of
// a 24th of it.
TEST(HudDisplay, TheSurfaceScalesWithTheScreensHeight) {
  struct Case {
    int W, H;
    double scale;
    int marker;
  } cases[] = {{1280, 720, 18.0, 30},  {2560, 1080, 27.0, 45}, {800, 600, 15.0, 25},
               {3840, 2160, 54.0, 90}, {1024, 768, 19.2, 32},  {1366, 767, 19.175, 31}};
  for (const Case& c : cases) {
    const HUDPAINTSPEC spec = sim::HudSpecForSize(c.W, c.H);
    EXPECT_EQ(std::vector<int>({spec.W, spec.H, spec.CX, spec.CY, spec.Markersize}),
              std::vector<int>({c.W, c.H, c.W / 2, c.H / 2, c.marker}));
    EXPECT_DOUBLE_EQ(spec.Scale, c.scale) << c.W << " x " << c.H;
  }
  const sim::HudSettings defaults;
  EXPECT_EQ(defaults.spec.Markersize, 30);
  EXPECT_EQ(defaults.spec.Scale, 18.0);
}

// The run coder's pictures decode to the pixels cairo's own encoder writes, on a HUD
// frame, on noise (nothing repeats) and on odd sizes down to a single pixel.
TEST(HudCanvas, PicturesHoldTheSamePixelsAsCairosEncoderWrites) {
  simtest::SimHarness harness;
  struct Case {
    int W, H;
    bool noise;
  } cases[] = {{1, 1, false}, {7, 3, true}, {1, 40, true}, {301, 97, true}, {640, 360, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
    sim::HudCanvas canvas(c.W, c.H, kBackground);
    if (c.noise) {
      unsigned state = 12345;
      for (int y = 0; y < c.H; ++y) {
        for (int x = 0; x < c.W; ++x) {
          state = state * 1103515245u + 12345u;
          sim::DrawCommand px;
          px.kind = sim::DrawCommand::PIXEL;
          px.x0 = x, px.y0 = y;
          px.colour = (state >> 8) & 0x00FFFFFF;
          if (x % 5 == 0) px.colour = kGreen;  // some runs among the noise
          canvas.Draw(px);
        }
      }
    } else {
      sim::HudSketchpad skp(harness.World().Hud().Tools(), c.W, c.H, kGreen, &canvas);
      skp.Line(0, c.H / 2, c.W - 1, c.H / 2);
      skp.Line(c.W / 3, 0, c.W / 3, c.H - 1);
      skp.Ellipse(c.W / 4, c.H / 4, c.W / 2, c.H / 2);
      skp.Text(c.W / 2, c.H / 3, "MANIPULATOR STATUS", 0);
    }
    const std::optional<sim::PngImage> fast = sim::DecodePng(canvas.EncodePng());
    const std::optional<sim::PngImage> cairo = sim::DecodePng(canvas.EncodePngWithCairo());
    ASSERT_TRUE(fast && cairo);
    EXPECT_EQ(fast->width, c.W);
    EXPECT_EQ(fast->height, c.H);
    EXPECT_TRUE(fast->pixels == cairo->pixels);
    EXPECT_EQ(fast->At(0, 0), canvas.PixelAt(0, 0));
  }
}

}  // namespace

namespace {

// A display list keeps its own copies of texts and faces: they outlive what they were made
// from, survive the store growing past its room, and a copy or a move of the list keeps
// them (the sanitizer build sees any view left pointing at freed memory).
TEST(DisplayList, TextsAndFacesLiveInTheListThroughGrowthCopiesAndMoves) {
  sim::DisplayList list;
  list.reserve(2, 8);  // far too little room: the store grows several times
  for (int i = 0; i < 40; ++i) {
    std::string text = "line " + std::to_string(i);
    std::string face = i < 20 ? "Sans" : "Mono";
    sim::DrawCommand c;
    c.text = text;
    c.font.face = face;
    c.x0 = i;
    list.push_back(c);
    text.assign(text.size(), '#');  // the caller's buffers change and go
    face.assign(face.size(), '#');
  }
  sim::DrawCommand line;
  line.kind = sim::DrawCommand::LINE;
  list.push_back(line);
  list.push_back(list[3]);  // a command of the list itself, text and all

  auto copy = std::make_unique<sim::DisplayList>(list);
  sim::DisplayList moved = std::move(list);
  EXPECT_TRUE(list.empty());
  list.push_back(moved[0]);  // the moved-from list is usable again
  for (const sim::DisplayList* l : {copy.get(), &moved}) {
    ASSERT_EQ(l->size(), 42u);
    EXPECT_EQ((*l)[0].text, "line 0");
    EXPECT_EQ((*l)[19].font.face, "Sans");
    EXPECT_EQ((*l)[20].font.face, "Mono");
    EXPECT_EQ((*l)[39].text, "line 39");
    EXPECT_EQ((*l)[39].x0, 39);
    EXPECT_EQ((*l)[40].text, "");
    EXPECT_EQ((*l)[40].font.face, "") << "a line has no font";
    EXPECT_EQ((*l)[41].text, "line 3");
  }
  copy.reset();
  EXPECT_EQ(moved[25].text, "line 25");
  EXPECT_EQ(list[0].text, "line 0");
  EXPECT_EQ(sim::TextsOf(moved).size(), 41u);
}

// Lines are kept short until the list is read: what a read sees is every line in full with
// the tools it was drawn with, in its place among the other commands, through a change of
// pen, a pen released while selected (which changes the tools), the list growing past its room
// while lines wait, a copy made before any read, a move, and the list reused for a new frame. The
// same calls onto a canvas, which keeps every command in full as it is made, give the same list.
TEST(DisplayList, LinesKeptShortReadInFullWhereverTheyWereDrawn) {
  struct Expected {
    size_t at;
    sim::DrawCommand::Kind kind;
    int x0, y0, x1, y1;
    DWORD colour;
    int penStyle, penWidth;
  };
  auto draw = [](sim::HudTools& tools, sim::HudSketchpad& skp) {
    oapi::Pen* red = tools.CreatePen(1, 3, 0x000000FF);
    oapi::Pen* dashed = tools.CreatePen(2, 1, 0x00FF0000);
    skp.MoveTo(1, 2);
    skp.LineTo(3, 4);  // the sketchpad's own pen
    skp.SetPen(red);
    skp.LineTo(5, 6);
    skp.Text(7, 8, "A", 1);
    skp.Line(10, 11, 12, 13);
    skp.SetPen(dashed);
    skp.LineTo(14, 15);  // from the end of Line
    skp.Ellipse(0, 0, 4, 4);
    tools.Release(dashed);  // while selected: the tools change, the pen draws on
    skp.LineTo(16, 17);
    skp.SetPen(red);
    for (int k = 0; k < 700; ++k) skp.LineTo(k, 2 * k);  // past the list's first room
    skp.Text(1, 1, "B", 1);
    skp.SetPen(nullptr);
    tools.Release(red);
  };
  const Expected expected[] = {
      {0, sim::DrawCommand::LINE, 1, 2, 3, 4, 0x0000FF00, 1, 1},
      {1, sim::DrawCommand::LINE, 3, 4, 5, 6, 0x000000FF, 1, 3},
      {2, sim::DrawCommand::TEXT, 7, 8, 0, 0, 0x0000FF00, 1, 3},
      {3, sim::DrawCommand::LINE, 10, 11, 12, 13, 0x000000FF, 1, 3},
      {4, sim::DrawCommand::LINE, 12, 13, 14, 15, 0x00FF0000, 2, 1},
      {5, sim::DrawCommand::ELLIPSE, 0, 0, 4, 4, 0x00FF0000, 2, 1},
      {6, sim::DrawCommand::LINE, 14, 15, 16, 17, 0x00FF0000, 2, 1},
      {7, sim::DrawCommand::LINE, 16, 17, 0, 0, 0x000000FF, 1, 3},
      {8, sim::DrawCommand::LINE, 0, 0, 1, 2, 0x000000FF, 1, 3},
      {706, sim::DrawCommand::LINE, 698, 1396, 699, 1398, 0x000000FF, 1, 3},
      {707, sim::DrawCommand::TEXT, 1, 1, 0, 0, 0x0000FF00, 1, 3},
  };
  auto check = [&](const sim::DisplayList& list, const char* what) {
    ASSERT_EQ(list.size(), 708u) << what;
    for (const Expected& e : expected) {
      const sim::DrawCommand& c = list[e.at];
      EXPECT_EQ(c.kind, e.kind) << what << " at " << e.at;
      EXPECT_EQ(c.x0, e.x0) << what << " at " << e.at;
      EXPECT_EQ(c.y0, e.y0) << what << " at " << e.at;
      if (e.kind != sim::DrawCommand::TEXT) {
        EXPECT_EQ(c.x1, e.x1) << what << " at " << e.at;
        EXPECT_EQ(c.y1, e.y1) << what << " at " << e.at;
        EXPECT_EQ(c.text, "") << what << " at " << e.at;
      }
      EXPECT_EQ(c.colour, e.colour) << what << " at " << e.at;
      EXPECT_EQ(c.penStyle, e.penStyle) << what << " at " << e.at;
      EXPECT_EQ(c.penWidth, e.penWidth) << what << " at " << e.at;
    }
    EXPECT_EQ(sim::TextsOf(list), (std::vector<std::string>{"A", "B"})) << what;
  };

  sim::HudTools paintedTools;
  sim::HudCanvas canvas(800, 600, 0);
  sim::HudSketchpad painted(paintedTools, 800, 600, 0x0000FF00, &canvas);
  draw(paintedTools, painted);
  check(painted.Commands(), "painted");

  sim::HudTools fullTools;
  sim::HudSketchpad full(fullTools, 800, 600, 0x0000FF00);
  full.WriteLinesInFull();  // as for a list read after every frame
  draw(fullTools, full);
  check(full.Commands(), "written in full");

  sim::HudTools tools;
  sim::DisplayList frame;
  {
    sim::HudSketchpad skp(tools, 800, 600, 0x0000FF00);
    draw(tools, skp);
    const sim::DisplayList copy(skp.Commands());  // copied before anything read it
    check(copy, "copy");
    frame = skp.TakeCommands();
  }
  check(frame, "moved");
  for (size_t k = 0; k < frame.size(); ++k) {
    const sim::DrawCommand& a = frame[k];
    const sim::DrawCommand& b = painted.Commands()[k];
    EXPECT_TRUE(a.kind == b.kind && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 &&
                a.colour == b.colour && a.penStyle == b.penStyle && a.penWidth == b.penWidth &&
                a.filled == b.filled && a.text == b.text && a.font.face == b.font.face &&
                a.font.height == b.font.height)
        << "command " << k;
  }

  // A frame nobody read, its list reused by the next: nothing of its lines comes back.
  sim::DisplayList unread;
  {
    sim::HudSketchpad skp(tools, 800, 600, 0x0000FF00, nullptr, std::move(frame));
    draw(tools, skp);
    unread = skp.TakeCommands();
  }
  sim::HudSketchpad next(tools, 800, 600, 0x0000FF00, nullptr, std::move(unread));
  next.MoveTo(0, 0);
  next.LineTo(1, 1);
  next.Text(2, 2, "C", 1);
  ASSERT_EQ(next.Commands().size(), 2u);
  EXPECT_EQ(next.Commands()[0].kind, sim::DrawCommand::LINE);
  EXPECT_EQ(next.Commands()[0].x1, 1);
  EXPECT_EQ(next.Commands()[1].text, "C");
}

// Lines drawn on from one another are kept as their ends alone until read: a run ends at a
// move of the pen, at any other command, at a read, and goes on past nothing else.
TEST(DisplayList, RunsOfLinesEndWhereThePenMovesOrTheListIsRead) {
  sim::HudTools tools;
  sim::HudSketchpad skp(tools, 800, 600, 0x0000FF00);
  skp.MoveTo(0, 0);
  skp.LineTo(1, 1);
  skp.LineTo(2, 2);
  ASSERT_EQ(skp.Commands().size(), 2u);  // read in the middle of a run
  EXPECT_EQ(skp.Commands()[1].x0, 1);
  EXPECT_EQ(skp.Commands()[1].y1, 2);
  skp.LineTo(3, 3);
  skp.MoveTo(10, 10);
  skp.LineTo(11, 11);
  skp.Text(5, 5, "T", 1);
  skp.LineTo(12, 12);
  skp.Line(20, 21, 22, 23);
  skp.LineTo(24, 25);
  struct Line {
    sim::DrawCommand::Kind kind;
    int x0, y0, x1, y1;
  };
  const Line expected[] = {
      {sim::DrawCommand::LINE, 0, 0, 1, 1},     {sim::DrawCommand::LINE, 1, 1, 2, 2},
      {sim::DrawCommand::LINE, 2, 2, 3, 3},     {sim::DrawCommand::LINE, 10, 10, 11, 11},
      {sim::DrawCommand::TEXT, 5, 5, 0, 0},     {sim::DrawCommand::LINE, 11, 11, 12, 12},
      {sim::DrawCommand::LINE, 20, 21, 22, 23}, {sim::DrawCommand::LINE, 22, 23, 24, 25},
  };
  const sim::DisplayList& list = skp.Commands();
  ASSERT_EQ(list.size(), std::size(expected));
  for (size_t i = 0; i < list.size(); ++i) {
    const sim::DrawCommand& c = list[i];
    EXPECT_EQ(c.kind, expected[i].kind) << i;
    EXPECT_EQ(c.x0, expected[i].x0) << i;
    EXPECT_EQ(c.y0, expected[i].y0) << i;
    if (c.kind == sim::DrawCommand::LINE) {
      EXPECT_EQ(c.x1, expected[i].x1) << i;
      EXPECT_EQ(c.y1, expected[i].y1) << i;
      EXPECT_EQ(c.colour, 0x0000FF00u) << i;
      EXPECT_EQ(c.penWidth, 1) << i;
    }
  }
}

// Many frames of calls in a random order, with reads between them, give the same list with
// lines kept short as with every line written in full when made: runs that start and end
// everywhere, tools that change under them, lists that grow and are handed on.
TEST(DisplayList, LinesKeptShortMatchLinesWrittenInFullInAnyOrderOfCalls) {
  std::mt19937 random(20270101);
  sim::HudTools shortTools, fullTools;
  sim::DisplayList shortList, fullList;
  for (int frame = 0; frame < 40; ++frame) {
    sim::HudSketchpad shortPad(shortTools, 800, 600, 0x0000FF00, nullptr, std::move(shortList));
    sim::HudSketchpad fullPad(fullTools, 800, 600, 0x0000FF00, nullptr, std::move(fullList));
    fullPad.WriteLinesInFull();
    oapi::Pen* shortPens[2] = {shortTools.CreatePen(1, 2, 0x000000FF),
                               shortTools.CreatePen(2, 1, 0x00FF0000)};
    oapi::Pen* fullPens[2] = {fullTools.CreatePen(1, 2, 0x000000FF),
                              fullTools.CreatePen(2, 1, 0x00FF0000)};
    const int calls = std::uniform_int_distribution<int>(0, 900)(random);
    for (int k = 0; k < calls; ++k) {
      const int op = std::uniform_int_distribution<int>(0, 99)(random);
      const int x = std::uniform_int_distribution<int>(-5, 805)(random);
      const int y = std::uniform_int_distribution<int>(-5, 605)(random);
      if (op < 70) {
        shortPad.LineTo(x, y);
        fullPad.LineTo(x, y);
      } else if (op < 78) {
        shortPad.MoveTo(x, y);
        fullPad.MoveTo(x, y);
      } else if (op < 82) {
        shortPad.Line(y, x, x, y);
        fullPad.Line(y, x, x, y);
      } else if (op < 85) {
        shortPad.Text(x, y, "t", 1);
        fullPad.Text(x, y, "t", 1);
      } else if (op < 87) {
        shortPad.Ellipse(x, y, x + 3, y + 3);
        fullPad.Ellipse(x, y, x + 3, y + 3);
      } else if (op < 93) {
        const int pen = op % 3;
        shortPad.SetPen(pen < 2 ? shortPens[pen] : nullptr);
        fullPad.SetPen(pen < 2 ? fullPens[pen] : nullptr);
      } else if (op < 95) {
        shortTools.Release(shortTools.CreateBrush(0x00123456));  // the tools change
        fullTools.Release(fullTools.CreateBrush(0x00123456));
      } else {
        ASSERT_EQ(shortPad.Commands().size(), fullPad.Commands().size());  // a read
        if (!shortPad.Commands().empty()) {
          EXPECT_EQ(shortPad.Commands().back().x1, fullPad.Commands().back().x1);
        }
      }
    }
    shortPad.SetPen(nullptr);
    fullPad.SetPen(nullptr);
    for (oapi::Pen* pen : shortPens) shortTools.Release(pen);
    for (oapi::Pen* pen : fullPens) fullTools.Release(pen);
    // Every third frame's list is handed on unread, to be refilled.
    if (frame % 3 == 2) {
      shortList = shortPad.TakeCommands();
      fullList = fullPad.TakeCommands();
      continue;
    }
    const sim::DisplayList& a = shortPad.Commands();
    const sim::DisplayList& b = fullPad.Commands();
    ASSERT_EQ(a.size(), b.size()) << "frame " << frame;
    for (size_t i = 0; i < a.size(); ++i) {
      const sim::DrawCommand& p = a[i];
      const sim::DrawCommand& q = b[i];
      ASSERT_TRUE(p.kind == q.kind && p.x0 == q.x0 && p.y0 == q.y0 && p.x1 == q.x1 &&
                  p.y1 == q.y1 && p.colour == q.colour && p.penStyle == q.penStyle &&
                  p.penWidth == q.penWidth && p.filled == q.filled && p.fill == q.fill &&
                  p.text == q.text && p.font.face == q.font.face)
          << "frame " << frame << ", command " << i;
    }
    shortList = shortPad.TakeCommands();
    fullList = fullPad.TakeCommands();
  }
}

// Every command carries the tools and alignment in force when it was made, looked up from
// the pointers selected at that moment, however the tools change under the sketchpad: tools
// made in the place of a stale pointer that is selected, selected tools released, the same
// tool selected again and put back, two sketchpads drawing at once with tools of one world.
// The reference looks every pointer up afresh for each command.
TEST(HudSketchpad, CommandsCarryTheToolsSelectedWhenTheyWereMade) {
  struct Reference {
    oapi::Font* font = nullptr;
    oapi::Pen* pen = nullptr;
    oapi::Brush* brush = nullptr;
    oapi::Sketchpad::TAlign_horizontal alignH = oapi::Sketchpad::LEFT;
    oapi::Sketchpad::TAlign_vertical alignV = oapi::Sketchpad::TOP;
    DWORD textColour = kGreen;
    int penX = 0, penY = 0;
    std::vector<sim::DrawCommand> made;
  };
  sim::HudTools tools;
  std::deque<std::string> faces;
  auto expected = [&](const Reference& r, sim::DrawCommand::Kind kind) {
    sim::DrawCommand c;
    c.kind = kind;
    c.colour = kGreen;
    if (const sim::HudPen* p = tools.FindPen(r.pen)) {
      c.colour = p->colour;
      c.penStyle = p->style;
      c.penWidth = p->width;
    }
    if (const sim::HudBrush* b = tools.FindBrush(r.brush)) {
      c.filled = true;
      c.fill = b->colour;
    }
    c.font.face = kind == sim::DrawCommand::TEXT ? "Sans" : "";
    if (const sim::HudFont* f = tools.FindFont(r.font)) {
      if (f->height > 0) c.font.height = f->height;
      // The face as it is now: the tool's record takes the next font's face once released.
      if (kind == sim::DrawCommand::TEXT && !f->face.empty())
        c.font.face = faces.emplace_back(f->face);
      c.font.style = f->style;
    }
    c.alignH = r.alignH;
    c.alignV = r.alignV;
    return c;
  };
  std::mt19937 random(20270102);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  // Every tool ever made, live or released: a released one is a stale pointer, whose
  // place the next tool of its kind is made in.
  std::vector<oapi::Font*> fonts;
  std::vector<oapi::Pen*> pens;
  std::vector<oapi::Brush*> brushes;
  const char* const faceNames[] = {"Sans", "Mono", "", "Serif"};
  sim::DisplayList lists[2];
  for (int frame = 0; frame < 30; ++frame) {
    std::optional<sim::HudSketchpad> pads[2];
    Reference refs[2];
    const int drawing = frame % 4 == 3 ? 2 : 1;  // now and then two at once
    for (int k = 0; k < drawing; ++k)
      pads[k].emplace(tools, 800, 600, kGreen, nullptr, std::move(lists[k]));
    const int calls = pick(400);
    for (int n = 0; n < calls; ++n) {
      const int k = pick(drawing);
      sim::HudSketchpad& skp = *pads[k];
      Reference& r = refs[k];
      const int op = pick(100);
      const int x = pick(800), y = pick(600);
      if (op < 4) {
        fonts.push_back(tools.CreateFont(pick(3) * 10, true, faceNames[pick(4)], pick(2), 0));
      } else if (op < 8) {
        pens.push_back(
            tools.CreatePen(1 + pick(2), 1 + pick(3), static_cast<DWORD>(pick(1 << 24))));
      } else if (op < 14) {
        brushes.push_back(tools.CreateBrush(static_cast<DWORD>(pick(1 << 24))));
      } else if (op < 20) {
        const int kind = pick(3);
        if (kind == 0 && !fonts.empty()) tools.Release(fonts[pick(static_cast<int>(fonts.size()))]);
        if (kind == 1 && !pens.empty()) tools.Release(pens[pick(static_cast<int>(pens.size()))]);
        if (kind == 2 && !brushes.empty())
          tools.Release(brushes[pick(static_cast<int>(brushes.size()))]);
      } else if (op < 25) {
        oapi::Font* font =
            fonts.empty() || pick(4) == 0 ? nullptr : fonts[pick(static_cast<int>(fonts.size()))];
        EXPECT_EQ(skp.SetFont(font), r.font);
        r.font = font;
      } else if (op < 30) {
        oapi::Pen* pen =
            pens.empty() || pick(4) == 0 ? nullptr : pens[pick(static_cast<int>(pens.size()))];
        EXPECT_EQ(skp.SetPen(pen), r.pen);
        r.pen = pen;
      } else if (op < 38) {
        // As a dot does it: a brush selected for one shape and the one before put back.
        oapi::Brush* brush = brushes.empty() || pick(4) == 0
                                 ? nullptr
                                 : brushes[pick(static_cast<int>(brushes.size()))];
        EXPECT_EQ(skp.SetBrush(brush), r.brush);
        r.brush = brush;
      } else if (op < 41) {
        r.alignH = static_cast<oapi::Sketchpad::TAlign_horizontal>(pick(3));
        r.alignV = static_cast<oapi::Sketchpad::TAlign_vertical>(pick(3));
        skp.SetTextAlign(r.alignH, r.alignV);
      } else if (op < 44) {
        r.textColour = static_cast<DWORD>(pick(1 << 24));
        skp.SetTextColor(r.textColour);
      } else if (op < 52) {
        sim::DrawCommand c = expected(r, sim::DrawCommand::TEXT);
        c.text = "t";
        c.x0 = x, c.y0 = y, c.colour = r.textColour;
        r.made.push_back(c);
        skp.Text(x, y, "t", 1);
      } else if (op < 60) {
        skp.MoveTo(x, y);
        r.penX = x, r.penY = y;
      } else if (op < 85) {
        sim::DrawCommand c = expected(r, sim::DrawCommand::LINE);
        c.x0 = r.penX, c.y0 = r.penY, c.x1 = x, c.y1 = y;
        r.made.push_back(c);
        skp.LineTo(x, y);
        r.penX = x, r.penY = y;
      } else if (op < 90) {
        sim::DrawCommand c = expected(r, sim::DrawCommand::LINE);
        c.x0 = y, c.y0 = x, c.x1 = x, c.y1 = y;
        r.made.push_back(c);
        skp.Line(y, x, x, y);
        r.penX = x, r.penY = y;
      } else if (op < 96) {
        sim::DrawCommand c = expected(r, sim::DrawCommand::ELLIPSE);
        c.x0 = x, c.y0 = y, c.x1 = x + 4, c.y1 = y + 4;
        r.made.push_back(c);
        skp.Ellipse(x, y, x + 4, y + 4);
      } else {
        ASSERT_EQ(skp.Commands().size(), r.made.size());  // a read in the middle
      }
    }
    for (int k = 0; k < drawing; ++k) {
      const sim::DisplayList& list = pads[k]->Commands();
      ASSERT_EQ(list.size(), refs[k].made.size()) << "frame " << frame;
      for (size_t i = 0; i < list.size(); ++i) {
        ASSERT_EQ(list[i], refs[k].made[i])
            << "frame " << frame << ", pad " << k << ", command " << i;
      }
      lists[k] = pads[k]->TakeCommands();
    }
  }
  tools.TakeProblems();  // stale pointers selected and released: told, and nothing followed
}

}  // namespace

namespace {

// Texts of every length from none to past the room a short copy takes, each in its own
// characters, go into the list whole and leave their neighbours whole; a length given past
// a terminator stops at it, and a text in a list that has no room left grows the store.
TEST(HudSketchpad, TextsOfEveryLengthAreKeptWholeBesideEachOther) {
  const std::string letters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-*/=()[]{}<>";
  ASSERT_EQ(letters.size(), 75u);
  sim::HudTools tools;
  std::vector<std::string> expected;
  sim::DisplayList reuse;
  reuse.reserve(4, 16);  // far too little: the later texts find no room
  sim::HudSketchpad skp(tools, 800, 600, 0x0000FF00, nullptr, std::move(reuse));
  for (size_t n = 0; n <= 70; ++n) {
    std::string text(n, '.');
    for (size_t i = 0; i < n; ++i) text[i] = letters[(i + n) % letters.size()];
    skp.Text(0, static_cast<int>(n), text.data(), static_cast<int>(n));
    expected.push_back(text);  // length 0: a terminated text, here the empty one
  }
  const char cut[] = "ab\0cdefghijklmnopq";
  skp.Text(0, 100, cut, 18);
  expected.push_back("ab");
  EXPECT_EQ(skp.Texts(), expected);
  // Each text lies in its own bytes: none was written over by the copy of the next.
  EXPECT_EQ(skp.Commands()[33].text, "HIJKLMNOPQRSTUVWXYZ0123456789+-*/");
  EXPECT_EQ(skp.Commands()[64].text,
            "*/=()[]{}<>abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0");
}

}  // namespace
