// `vexa-sim plot`: the series read from a trace (and its faults named by file and line),
// the table a spreadsheet gets, and the pictures of a bundled scenario's run as a user
// makes them.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/plot/plot_csv.h"
#include "app/plot/plot_data.h"
#include "app/plot/plot_json.h"
#include "sim/base/diagnostics.h"
#include "tests/support/cli_test.h"

namespace {

// Stands for "no value here": in a series of angles a gap is a NaN rather than a missing element,
// so positions still match the frames.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The order counts as well as the contents: ReadPlotData lays out its charts, and so the table's
// columns, in the order of this list.
std::vector<app::PlotKind> AllKinds() {
  return {app::PlotKind::kJoints, app::PlotKind::kDistances, app::PlotKind::kPlatform,
          app::PlotKind::kMass};
}

// Parses a trace held in a string, so no file is needed. The name "run.jsonl" is only a label, the
// one that the expected fault messages begin with.
app::PlotData Read(const std::string& text, std::vector<app::PlotKind> kinds = AllKinds()) {
  std::istringstream in(text);
  return app::ReadPlotData(in, "run.jsonl", kinds);
}

// An arm's record with the fields the charts read; joints given in an order of their own.
std::string Arm(const std::string& name, double root, double shoulder, const std::string& closest,
                double platform, double coreMass) {
  // Pasted together without escaping: `name` must already be escaped for JSON, and `closest` is
  // raw JSON, either "null" or an object. SHOULDER_ROT is put before ROOT_ROT on purpose, as the
  // charts must still list the root first. The target's offset [3,-4,0] has length 5, which is the
  // distance expected in every row.
  return "{\"name\":\"" + name +
         "\",\"class\":\"VEXA\",\"arm\":{\"core\":\"STATION\",\"joints\":{"
         "\"SHOULDER_ROT\":{\"angle\":" +
         std::to_string(shoulder) + "},\"ROOT_ROT\":{\"angle\":" + std::to_string(root) +
         "}},\"platform\":{\"position\":" + std::to_string(platform) +
         "},\"target\":{\"offset\":[3,-4,0]},\"payload\":{\"closest\":" + closest +
         "},\"core_mass\":" + std::to_string(coreMass) + "}}";
}

// Covers the layout of the table: a column exists if any frame has a value for it, and a frame
// without one leaves the cell empty so that later columns stay in place. The blank line after the
// first frame must be skipped.
TEST(PlotData, ATableHasAColumnPerCurveWithItsUnitAndGapsWhereTheTraceHasNone) {
  // Frame 2 has no arm B; its closest object appears in frame 3, when A has none.
  const std::string trace =
      "{\"t\":0.5,\"vessels\":[{\"name\":\"STATION\"}," +
      Arm("A", 10, 20, "{\"name\":\"BOX\",\"distance\":1.25}", 28, 250000) + "," +
      Arm("B", 1, 2, "null", 3, 250000) + "]}\n\n" + "{\"t\":1,\"vessels\":[" +
      Arm("A", 350.5, 21, "{\"name\":\"BOX\",\"distance\":0.75}", 28.5, 250850) + "]}\n" +
      "{\"t\":1.5,\"vessels\":[" + Arm("A", 340, 22, "null", 29, 250850) + "," +
      Arm("B", 4, 5, "{\"name\":\"BOX\",\"distance\":2}", 6, 250850) + "]}\n";
  // The root goes from 10 to 350.5 and stays so: the table keeps the trace's angles, unlike the
  // page's charts, which unwrap them. Both arms report the mass of the same core, which gives one
  // STATION column and not one for each arm.
  EXPECT_EQ(app::PlotCsv(Read(trace)),
            "time (s),A root (deg),A shoulder (deg),B root (deg),B shoulder (deg),"
            "A to the target (m),A to the closest object (m),B to the target (m),"
            "B to the closest object (m),A platform (m),B platform (m),STATION mass (kg)\n"
            "0.5,10,20,1,2,5,1.25,5,,28,3,250000\n"
            "1,350.5,21,,,5,0.75,,,28.5,,250850\n"
            "1.5,340,22,4,5,5,,5,2,29,6,250850\n");
  // Only what was asked for, in the order asked.
  EXPECT_EQ(app::PlotCsv(Read(trace, {app::PlotKind::kMass, app::PlotKind::kPlatform})),
            "time (s),STATION mass (kg),A platform (m),B platform (m)\n"
            "0.5,250000,28,3\n"
            "1,250850,28.5,\n"
            "1.5,250850,29,6\n");
  // A name with a comma is quoted, as spreadsheets read it.
  EXPECT_EQ(app::PlotCsv(Read(
                "{\"t\":0,\"vessels\":[" + Arm("ARM, \\\"fore\\\"", 1, 2, "null", 3, 4) + "]}\n",
                {app::PlotKind::kPlatform})),
            "time (s),\"ARM, \"\"fore\"\" platform (m)\"\n0,3\n");
}

// Each fault must stop the reading with an InputError whose whole text is compared, so a change of
// wording in the reader has to be made here too.
TEST(PlotData, NamesTheLineOfEveryFault) {
  const std::string good = "{\"t\":0,\"vessels\":[]}\n";
  // The byte in the syntax error counts from 1 within its own line: in {"t":0,"vessels":[} the
  // stray brace is the 19th character. The number 1e999 is well-formed JSON but too large for a
  // double, hence its own message.
  const struct {
    std::string text, message;
  } cases[] = {
      {"", "run.jsonl: the trace holds no frame"},
      {good + "{\"t\":0,\"vessels\":[}\n",
       "run.jsonl:2: not a JSON object (at byte 19 of the line)"},
      {good + "[1,2]\n", "run.jsonl:2: the line is not a JSON object"},
      {good + "\n{\"vessels\":[]}\n", "run.jsonl:3: the frame has no \"t\""},
      {"{\"t\":2,\"vessels\":[]}\n{\"t\":1,\"vessels\":[]}\n",
       "run.jsonl:2: the time goes back, from 2 s to 1 s"},
      {"{\"t\":0,\"vessels\":{}}\n", "run.jsonl:1: the frame's vessels is not a list"},
      {"{\"t\":0,\"vessels\":[{\"name\":\"A\",\"arm\":{\"joints\":{\"ROOT_ROT\":{\"angle\":\"x\"}}}"
       "}]}"
       "\n",
       "run.jsonl:1: the arm of A: joint ROOT_ROT angle is not a number"},
      {"{\"t\":0,\"vessels\":[{\"name\":\"A\",\"arm\":{\"target\":{\"offset\":[1,2]}}}]}\n",
       "run.jsonl:1: the arm of A: the target's offset is not a list of 3 numbers"},
      {"{\"t\":0,\"vessels\":[{\"name\":\"A\",\"arm\":{\"payload\":{\"closest\":{\"distance\":true}"
       "}}"
       "}]}\n",
       "run.jsonl:1: the arm of A: the closest object's distance is not a number"},
      {"{\"t\":0,\"vessels\":[{\"name\":\"A\",\"arm\":{\"core_mass\":1e999}}]}\n",
       "run.jsonl:1: holds a number out of range"},
      {"{\"t\":0,\"vessels\":[{\"name\":\"A\",\"arm\":[]}]}\n",
       "run.jsonl:1: the arm of A is not an object"},
  };
  for (const auto& c : cases) {
    try {
      Read(c.text);
      // Reached only if Read returned normally. It records the failure without leaving the loop,
      // so the remaining cases are still tried.
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const sim::InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}

// UnwrapDegrees adds whole turns to a value until it lies within half a turn of the last known
// one. From 350 to 10 is a step of -340, so 10 becomes 370, and the 30 after it becomes 390; from
// 10 to 350 is +340, so 350 becomes -10.
TEST(PlotData, AJointThatTurnsThroughZeroStaysOneCurve) {
  const struct {
    std::vector<double> in, out;
  } cases[] = {
      {{350, 10, 30}, {350, 370, 390}},
      {{10, 350, 330}, {10, -10, -30}},
      {{0, 170, 340, 170}, {0, 170, 340, 170}},  // steps of less than half a turn
      {{355, kNaN, 5}, {355, kNaN, 365}},        // across a gap, from where it was
      {{kNaN, 20}, {kNaN, 20}},
  };
  for (const auto& c : cases) {
    const std::vector<double> got = app::UnwrapDegrees(c.in);
    // Must stop the test on a mismatch, because the loop below indexes both vectors with the same
    // i.
    ASSERT_EQ(got.size(), c.out.size());
    for (size_t i = 0; i < got.size(); ++i) {
      // A NaN is unequal even to itself, so a gap needs this check of its own; the comparison
      // below would fail on it.
      if (std::isnan(c.out[i])) {
        EXPECT_TRUE(std::isnan(got[i])) << i;
      } else {
        EXPECT_DOUBLE_EQ(got[i], c.out[i]) << i;
      }
    }
  }
}

// Follows one trace through PlotPageData twice, once with a limit below its five frames and once
// with a limit equal to them.
TEST(PlotData, ThePagesChartsAreThinnedRoundedAndUnwrapped) {
  std::string trace;
  // The step from 355.123456 to 2 passes through zero, so the last three should come out as 362,
  // 368 and 372. The long fraction shows the rounding to four decimals, 355.1235.
  const double roots[] = {350, 355.123456, 2, 8, 12};
  for (int i = 0; i < 5; ++i) {
    // Only frame 2 has a closest object. With a limit of 3 the frames kept are 0, 2 and 4, so its
    // distance survives the thinning with a gap on either side.
    trace += "{\"t\":" + std::to_string(i * 0.5) + ",\"vessels\":[" +
             Arm("A", roots[i], 20, i == 2 ? "{\"distance\":0.333333}" : "null", 28, 1) + "," +
             Arm("B", 1, 2, "null", 3, 4) + "]}\n";
  }
  const nlohmann::json page =
      app::PlotPageData(Read(trace, {app::PlotKind::kJoints, app::PlotKind::kDistances}), 3);
  // Every second frame and the last.
  EXPECT_EQ(page["t"].dump(), "[0.0,1.0,2.0]");
  const nlohmann::json& joints = page["charts"][0];
  EXPECT_EQ(joints["kind"], "joints");
  EXPECT_EQ(joints["title"], "Joint angles");
  EXPECT_EQ(joints["unit"], "deg");
  // Compared as text, which works because nlohmann::json keeps an object's keys in alphabetical
  // order, whatever order they were set in.
  EXPECT_EQ(joints["series"][0].dump(),
            R"({"label":"A root","quantity":"root","values":[350.0,362.0,372.0],"vessel":"A"})");
  EXPECT_EQ(joints["series"][3]["label"], "B shoulder");
  const nlohmann::json& distances = page["charts"][1];
  // Series 0 is arm A's distance to the target, so index 1 is its distance to the closest object.
  // Gaps are written as null, since JSON has no NaN.
  EXPECT_EQ(distances["series"][1]["values"].dump(), "[null,0.3333,null]");
  // Thinned only past the limit.
  const nlohmann::json all = app::PlotPageData(Read(trace, {app::PlotKind::kJoints}), 5);
  EXPECT_EQ(all["t"].dump(), "[0.0,0.5,1.0,1.5,2.0]");
  EXPECT_EQ(all["charts"][0]["series"][0]["values"].dump(), "[350.0,355.1235,362.0,368.0,372.0]");
}

// Adds nothing to the base; it gives these tests a suite name. In them, Read is the fixture's own,
// which returns a file's text and hides the Read above.
class PlotCommand : public clitest::CliTest {};

struct Picture {
  int width = 0, height = 0;
  int curvePixels = 0, whitePixels = 0;  // the blues of the curves; the background
};

// Decoded with cairo: its size and how much of it is drawn in the blues of the first curves
// (the first and the sixth colour: nothing else in a chart is blue, and smoothed edges
// stay blue).
Picture ReadPng(const std::filesystem::path& file) {
  // Stays all zeros if the file can't be decoded, so the caller's check of the width fails instead
  // of the helper.
  Picture p;
  // On failure cairo returns a surface in an error state, not a null pointer; that is why the
  // status is checked, and the surface destroyed, on this path too.
  cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return p;
  }
  p.width = cairo_image_surface_get_width(s);
  p.height = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      // Rows are `stride` bytes apart, which may be more than width * 4. Each pixel is a native
      // 32-bit word with red above green above blue; the mask drops the top byte, so white is
      // 0xffffff whatever that byte holds.
      const unsigned px = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xffffff;
      const int r = px >> 16, b = px & 0xff;
      // The first curve's colour is red 0, green 114, blue 178, a difference of 178. White, black
      // and greys have equal red and blue, so they give 0.
      if (b - r > 100) ++p.curvePixels;
      if (px == 0xffffff) ++p.whitePixels;
    }
  }
  cairo_surface_destroy(s);
  return p;
}

TEST_F(PlotCommand, DrawsABundledScenariosRunAsPngAndSvgOfTheAskedSize) {
  ASSERT_EQ(RunSim("run scenarios/two_arms.scn --script scenarios/two_arms.vxs --duration 6 "
                   "--trace run.jsonl --quiet")
                .exitCode,
            0);
  const auto png = RunSim("plot run.jsonl -o run.png --size 640x480");
  ASSERT_EQ(png.exitCode, 0) << png.err;
  // The 19 curves are six joints, two distances and one platform position for each of two arms,
  // plus one mass. Six seconds at 60 frames a second make 360 frames, the first at 1/60 s, printed
  // as 0.02.
  EXPECT_EQ(png.out,
            "wrote run.png: a PNG picture of 4 charts (19 curves, 640x480 px), 360 frames, 0.02 s "
            "to 6.00 s\n");
  const Picture p = ReadPng(dir_ / "run.png");
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.height, 480);
  // Mostly background, and curves drawn in the first curve's colour (several charts' worth).
  EXPECT_GT(p.whitePixels, 640 * 480 / 2);
  EXPECT_GT(p.curvePixels, 1500);

  // The -q silences the line about the written file, so standard output must be empty.
  const auto mass = RunSim("plot run.jsonl -o mass.png --what mass --size 300x200 -q");
  ASSERT_EQ(mass.exitCode, 0) << mass.err;
  EXPECT_EQ(mass.out, "");
  const Picture m = ReadPng(dir_ / "mass.png");
  EXPECT_EQ(m.width, 300);
  EXPECT_EQ(m.height, 200);
  EXPECT_GT(m.curvePixels, 200);  // one flat line across the chart
  EXPECT_LT(m.curvePixels, p.curvePixels);

  ASSERT_EQ(RunSim("plot run.jsonl -o run.svg --size 640x480 --what joints,distances -q").exitCode,
            0);
  const std::string svg = Read("run.svg");
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // file begins with the XML declaration.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("width=\"640px\" height=\"480px\""), std::string::npos);
  // The same blue that ReadPng counts, as fractions of 255: 114/255 and 178/255.
  EXPECT_NE(svg.find("stroke:rgb(0%,44.705882%,69.803922%)"), std::string::npos);  // a curve
}

TEST_F(PlotCommand, WritesAShortKnownRunAsATable) {
  // The shoulder driven up from its stowed 14 deg, then the platform along the rail.
  Write("up.vxs", "0.0 key J\n0.0 manual pitch 1.0 1.0\n0.5 hold NUMPAD_ADD 0.5\n");
  // One second sampled every 0.25 s gives four frames, the first at 0.25 and none at 0.
  ASSERT_EQ(RunSim("run scenarios/demo.scn --script up.vxs --duration 1 --trace-interval 0.25 "
                   "--trace run.jsonl --quiet")
                .exitCode,
            0);
  // With "-o -" the table goes to standard output, and the comparison below is exact, so no
  // message may be mixed into it.
  const auto csv = RunSim("plot run.jsonl --csv -o - --what joints,platform,mass");
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  // The shoulder gains more in each interval because it is still speeding up. The platform key
  // goes down at 0.5 s, so that row still reads 28 and the movement first shows at 0.75.
  EXPECT_EQ(csv.out,
            "time (s),VEXA1 root (deg),VEXA1 shoulder (deg),VEXA1 elbow (deg),VEXA1 wrist "
            "horizontal (deg),VEXA1 wrist vertical (deg),VEXA1 wrist roll (deg),VEXA1 platform "
            "(m),STATION mass (kg)\n"
            "0.25,0,14.16666667,0,104,104,0,28,250000\n"
            "0.5,0,14.64583333,0,104,104,0,28,250000\n"
            "0.75,0,15.4375,0,104,104,0,28.01666667,250000\n"
            "1,0,16.54166667,0,104,104,0,28.06458333,250000\n");
  // By its name, beside the trace.
  const auto named = RunSim("plot run.jsonl --what mass -o mass.csv");
  // The .csv ending alone chooses a table here, without --csv. Its two columns are the time and
  // the one curve.
  ASSERT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(named.out,
            "wrote mass.csv: a table of 1 chart (1 curves, 2 columns), 4 frames, 0.25 s to 1.00 "
            "s\n");
  EXPECT_EQ(Read("mass.csv"),
            "time (s),STATION mass (kg)\n0.25,250000\n0.5,250000\n0.75,250000\n1,250000\n");
}

TEST_F(PlotCommand, BadUsageOrABadTraceWritesNothing) {
  // The first frame is good and the second is not, so the fault appears only after part of the
  // trace has been read.
  Write("run.jsonl",
        "{\"t\":0,\"vessels\":[]}\n{\"t\":1,\"vessels\":[{\"name\":\"A\",\"arm\":[]}]}\n");
  // A picture from before, with known contents: a command that opened its output too early would
  // empty or replace it.
  Write("old.png", "old");
  // Exit code 3 means the trace can't be read or used, 2 that the arguments are wrong. The usage
  // cases name the same faulty trace yet end with 2, so a wrong argument is reported ahead of the
  // trace's fault.
  const struct {
    std::string args;
    int exitCode;
    std::string err;
  } cases[] = {
      {"plot run.jsonl -o old.png", 3, "run.jsonl:2: the arm of A is not an object\n"},
      {"plot missing.jsonl -o old.png", 3, "missing.jsonl: cannot be opened\n"},
      {"plot run.jsonl -o run.jsonl --csv", 2,
       "error: run.jsonl would overwrite the trace; give another -o\n"},
      {"plot run.jsonl -o old.png --what joint", 2,
       "error: --what 'joint' is not a chart: joints, distances, platform, mass or all\nRun "
       "'vexa-sim plot --help' for usage.\n"},
      {"plot run.jsonl -o old.txt", 2,
       "error: -o old.txt: the name says neither .png, .svg nor .csv (--csv writes a table under "
       "any name)\nRun 'vexa-sim plot --help' for usage.\n"},
      {"plot run.jsonl -o old.png --size 100x5000", 2,
       "error: --size '100x5000' is not WIDTHxHEIGHT with each side from 200 to 8192 px\nRun "
       "'vexa-sim plot --help' for usage.\n"},
      {"plot run.jsonl -o -", 2,
       "error: -o - writes to standard output, which takes a table only: add --csv\nRun "
       "'vexa-sim plot --help' for usage.\n"},
      {"plot run.jsonl --csv --size 300x300 -o old.png", 2,
       "error: --size is the size of a picture: a table has none\nRun 'vexa-sim plot --help' for "
       "usage.\n"},
  };
  for (const auto& c : cases) {
    const auto r = RunSim(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
    EXPECT_EQ(Read("old.png"), "old") << c.args;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "run.png")) << c.args;
  }
  // One case names the trace itself as its output, so the trace must still begin with its first
  // frame.
  EXPECT_EQ(Read("run.jsonl").substr(0, 7), "{\"t\":0,");
}

}  // namespace
