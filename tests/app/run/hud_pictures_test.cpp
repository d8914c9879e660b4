// Pictures of the head-up display from vexa-sim runs, the script's HUD verbs, and the
// rule that taking pictures changes nothing in the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "sim/draw/png_image.h"
#include "tests/support/cli_test.h"

namespace {

namespace fs = std::filesystem;
using clitest::CliResult;
using clitest::ReadFile;

constexpr DWORD kBackground = 0x00201410;
const std::string kDemo = std::string(VEXA_DEFAULT_DATA_ROOT) + "/scenarios/demo.scn";

class HudPictures : public clitest::CliTest {
 protected:
  std::optional<sim::PngImage> Picture(const std::string& name) const {
    return sim::DecodePng(ReadFile(dir_ / name));
  }
};

int LitPixels(const sim::PngImage& png) {
  int n = 0;
  for (DWORD p : png.pixels) n += p != kBackground;
  return n;
}

// A trace, its keys in order, with the timeline's "hud picture" lines taken out, as a run
// without pictures would have written it.
std::string WithoutPictureLines(const std::string& trace) {
  std::istringstream in(trace);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    nlohmann::json frame = nlohmann::json::parse(line);
    if (frame.contains("timeline")) {
      nlohmann::json kept = nlohmann::json::array();
      for (const auto& entry : frame["timeline"]) {
        if (entry["text"].get<std::string>().rfind("hud picture ", 0) != 0) kept.push_back(entry);
      }
      if (kept.empty()) {
        frame.erase("timeline");
      } else {
        frame["timeline"] = kept;
      }
    }
    out += frame.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  }
  return out;
}

TEST_F(HudPictures, PicturesAtTheAskedTimesShowTheHudAndChangeNothing) {
  const CliResult with = RunSim(
      "run --duration 26 --hud-png 'hud-%t.png' --at 25 --at 2.5 --at 0 --save with.scn "
      "--trace a.jsonl");
  ASSERT_EQ(with.exitCode, 0) << with.err;
  EXPECT_EQ(with.err, "");
  for (const char* name : {"hud-0.png", "hud-2.5.png", "hud-25.png"}) {
    SCOPED_TRACE(name);
    const std::optional<sim::PngImage> png = Picture(name);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 1280);
    EXPECT_EQ(png->height, 720);
    EXPECT_GT(LitPixels(*png), 2000);
    EXPECT_EQ(png->At(640, 20), kBackground);
    EXPECT_NE(with.out.find(std::string("VEXA1  hud picture ") + name), std::string::npos);
  }
  // The rail schematic's line runs down x = 3h = 45 from y = b + 10h = 337.
  EXPECT_NE(Picture("hud-25.png")->At(45, 400), kBackground);

  const CliResult without = RunSim("run --duration 26 --save without.scn --trace b.jsonl");
  ASSERT_EQ(without.exitCode, 0) << without.err;
  EXPECT_EQ(ReadFile(dir_ / "with.scn"), ReadFile(dir_ / "without.scn"));
  // The traces agree frame for frame but for the timeline's word that a picture was taken.
  EXPECT_EQ(WithoutPictureLines(ReadFile(dir_ / "a.jsonl")),
            WithoutPictureLines(ReadFile(dir_ / "b.jsonl")));
}

TEST_F(HudPictures, SizeAndEndOfRunByDefault) {
  const CliResult r = RunSim("run --duration 1 --hud-png small.png --hud-size 640x400 --quiet");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::optional<sim::PngImage> png = Picture("small.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 640);
  EXPECT_EQ(png->height, 400);
  EXPECT_GT(LitPixels(*png), 1000);
}

// The display scales with the screen's height, and at the corners of the sizes people fly
// it stays clear of the picture's edges: no text runs off. At 25 s of the demo the arm is
// on-line with the elbow camera (no cross hairs, which run from edge to edge).
TEST_F(HudPictures, AtTheCornersOfTheScreenSizesNothingReachesTheEdge) {
  struct Case {
    const char* size;
    int W, H;
    int railX, railY;  // a point on the rail schematic: x = 3h, y within b + 10h to b + 31h
  } cases[] = {
      {"800x600", 800, 600, 27, 300},        // unit 18 (from the width), h 9, b 112
      {"3840x2160", 3840, 2160, 135, 1500},  // unit 90, h 45, b 562
      {"3840x600", 3840, 600, 36, 300},      // unit 25, h 12, b 93
      {"800x2160", 800, 2160, 27, 300},      // unit 18
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string file = std::string("hud-") + c.size + ".png";
    const CliResult r =
        RunSim("run --duration 25 --quiet --hud-png " + file + " --hud-size " + c.size);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::optional<sim::PngImage> png = Picture(file);
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, c.W);
    ASSERT_EQ(png->height, c.H);
    EXPECT_NE(png->At(c.railX, c.railY), kBackground) << "the rail schematic";
    int left = c.W, right = -1, top = c.H, bottom = -1;
    for (int y = 0; y < c.H; ++y) {
      for (int x = 0; x < c.W; ++x) {
        if (png->At(x, y) == kBackground) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    EXPECT_GE(left, 4);
    EXPECT_GE(top, 4);
    EXPECT_LT(right, c.W - 4) << "the key help and the name end inside";
    EXPECT_LT(bottom, c.H - 4);
  }
}

TEST_F(HudPictures, ScriptVerbsSwitchTheHudTurnTheViewAndOpenDisplays) {
  Write("s.vxs",
        "0.5 hud png a.png\n"
        "1.0 hud off\n"
        "1.5 hud png b.png\n"
        "2.0 hud on\n"
        "2.0 mfd left 3\n"
        "2.5 view 5 0\n"
        "3.0 hud png no/such/dir/c.png\n");
  const CliResult r = RunSim("run '" + kDemo + "' --script s.vxs --trace t.jsonl --record rec.vxs");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // A picture is of the frame that follows its event: drawn at 0.5167 s.
  for (const char* line : {"   0.52 s  VEXA1  hud picture a.png", "VEXA1  head-up display off",
                           "   1.52 s  hud picture b.png", "left MFD opened in mode 3",
                           "view turned 5 deg right, 0 deg up"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
  EXPECT_NE(r.err.find("warning: b.png: no head-up display was drawn at 1.52 s"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("warning: s.vxs:7: no/such/dir/c.png: cannot write"), std::string::npos)
      << r.err;
  EXPECT_TRUE(Picture("a.png"));
  EXPECT_TRUE(Picture("b.png"));

  std::istringstream trace(ReadFile(dir_ / "t.jsonl"));
  int framesWithoutHud = 0;
  for (std::string line; std::getline(trace, line);) {
    const nlohmann::json frame = nlohmann::json::parse(line);
    const double t = frame["t"];
    if (t < 0.99) {
      EXPECT_EQ(frame["mfd"], nlohmann::json::array({0, 0})) << t;
      ASSERT_TRUE(frame["hud"].is_object()) << t;
      EXPECT_EQ(frame["hud"]["vessel"], "VEXA1");
      EXPECT_EQ(frame["hud"]["texts"][0], "stowed");
    } else if (t > 1.05 && t < 1.99) {
      EXPECT_TRUE(frame["hud"].is_null()) << t;
      ++framesWithoutHud;
    } else if (t > 2.05) {
      EXPECT_EQ(frame["mfd"], nlohmann::json::array({3, 0})) << "stays open: " << t;
      EXPECT_TRUE(frame["hud"].is_object()) << t;
    }
  }
  EXPECT_GT(framesWithoutHud, 50);

  const std::string record = ReadFile(dir_ / "rec.vxs");
  for (const char* line : {"1.000 hud off", "2.000 hud on", "2.000 mfd left 3", "2.500 view 5 0"}) {
    EXPECT_NE(record.find(line), std::string::npos) << line << "\n" << record;
  }
  EXPECT_EQ(record.find("png"), std::string::npos) << "pictures are not input";
}

TEST_F(HudPictures, BadPictureRequestsExitWithCodeAndWhy) {
  struct Case {
    std::string args;
    int exitCode;
    std::string message;
  } cases[] = {
      {"run --at 3", 2, "--at needs --hud-png"},
      {"run --hud-png h.png --at 1 --at 2", 2, "put %t in its file name"},
      {"run --hud-png 'h-%t.png' --at -1", 2, "--at -1 is out of range"},
      {"run --duration 44 --hud-png h.png --at 50", 2,
       "--at 50 is after the end of the run at 44 s"},
      {"run --hud-png h.png --hud-size 8x8", 2, "--hud-size '8x8' is not WIDTHxHEIGHT"},
      {"run --hud-png h.png --hud-size 1280", 2, "--hud-size '1280' is not WIDTHxHEIGHT"},
      {"run --duration 0.1 --hud-png no/such/h.png", 1,
       "error: --hud-png no/such/h.png: the folder 'no/such' does not exist"},
  };
  for (const Case& c : cases) {
    const CliResult r = RunSim(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }
}

}  // namespace
