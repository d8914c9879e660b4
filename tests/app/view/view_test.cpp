// `vexa-sim view`: the page data made from a trace (poses relative to a reference vessel
// in double precision, packed columns, thinning), the page put together safely, and the
// command as a user meets it: bad traces named by file and line, nothing written then,
// the demo's page small enough to mail.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <string>

#include "app/trace/trace_reader.h"
#include "app/view/page_codec.h"
#include "app/view/relative_pose.h"
#include "app/view/view_data.h"
#include "app/view/view_page.h"
#include "sim/base/diagnostics.h"
#include "tests/support/cli_test.h"

namespace {

using json = nlohmann::json;

// One trace line: vessels as (name, x, y, z) with identity attitude, optional extras.
std::string Frame(double t, const std::string& vessels, const std::string& extra = "") {
  return "{\"t\":" + std::to_string(t) + ",\"vessels\":[" + vessels + "]" + extra + "}\n";
}
std::string Vessel(const std::string& name, double x, double y, double z,
                   const std::string& extra = "") {
  std::ostringstream s;
  s.precision(17);
  s << "{\"name\":\"" << name << "\",\"pos\":[" << x << "," << y << "," << z
    << "],\"rot\":[[1,0,0],[0,1,0],[0,0,1]]" << extra << "}";
  return s.str();
}

app::RecordedRun Read(const std::string& text) {
  std::istringstream in(text);
  return app::ReadTrace(in, "t.jsonl");
}

app::PageData Page(const std::string& text, size_t maxFrames = 20000) {
  app::PageSettings s;
  s.meshDir = std::string(VEXA_DEFAULT_DATA_ROOT) + "/meshes";
  s.maxFrames = maxFrames;
  return app::MakePageData(Read(text), s, "t.jsonl");
}

// The page's blob, unpacked here with zlib and a base64 reader of the test's own.
std::string Unpacked(const std::string& base64) {
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (char c : base64) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(digits, c);
    if (c == '=' || !at) continue;
    bits = bits << 6 | static_cast<unsigned>(at - digits);
    if ((count += 6) >= 8) bytes += static_cast<char>((bits >> (count -= 8)) & 0xFF);
  }
  std::string out(bytes.size() * 50 + 1024, '\0');
  uLongf size = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()),
            Z_OK);
  out.resize(size);
  return out;
}

// A column of `frames` values, read back from its descriptor and the unpacked blob.
std::vector<double> Decoded(const json& d, const std::string& blob, size_t frames) {
  std::vector<double> out;
  if (d[0] == 0) return std::vector<double>(frames, d[1].get<double>());
  if (d[0] == 2) {
    out.resize(frames);
    std::memcpy(out.data(), blob.data() + d[1].get<size_t>(), frames * 8);
    return out;
  }
  const double step = d[1];
  long long q = d[2], dq = 0;
  const size_t at = d[3], bytes = d[4];
  for (size_t k = 0; k < frames; ++k) {
    long long e = 0;
    if (bytes == 1) e = static_cast<int8_t>(blob[at + k]);
    if (bytes == 2)
      e = static_cast<int16_t>(static_cast<uint8_t>(blob[at + 2 * k]) |
                               static_cast<uint8_t>(blob[at + 2 * k + 1]) << 8);
    if (bytes == 4) {
      int32_t x;
      std::memcpy(&x, blob.data() + at + 4 * k, 4);
      e = x;
    }
    if (k > 0) {
      dq += e;
      q += dq;
    }
    out.push_back(static_cast<double>(q) * step);
  }
  return out;
}

// Column c of a page over its frames.
std::vector<double> ColumnOf(const json& data, size_t c) {
  return Decoded(data["columns"][c], Unpacked(data["blob"]), data["frames"]);
}

// A channel's column: a vessel's slot plus an offset in it.
size_t Slot(const json& data, size_t vessel, const char* slot, size_t k = 0) {
  const json& s = data["layout"]["vessels"][vessel][slot];
  return (s.is_array() ? s[0].get<size_t>() : s.get<size_t>()) + k;
}

// Smooth motion packs to one byte a frame (the change of the change is 0 or a rounding
// step), a constant to nothing, and a jump too big for 32 bits is kept as it is.
TEST(PageCodec, ColumnsKeepTheChangeOfTheChangeInTheFewestBytes) {
  app::Blob blob;
  const json line = app::EncodeColumn({1.0, 1.5, 2.0, 2.5, 3.5}, 0.5, blob);
  EXPECT_EQ(line, json::parse("[1, 0.5, 2, 0, 1]"));
  EXPECT_EQ(blob.Bytes(), std::string("\x00\x01\x00\x00\x01", 5));
  EXPECT_EQ(app::EncodeColumn({7.25, 7.25, 7.25}, 0.01, blob), json::parse("[0, 7.25]"));
  const json wide = app::EncodeColumn({0.0, 1000.0, 0.0}, 0.001, blob);  // e: 0, 1e6, -2e6
  EXPECT_EQ(wide, json::parse("[1, 0.001, 0, 8, 4]"));
  const json raw = app::EncodeColumn({0.0, 1e7, 0.0}, 1e-6, blob);  // e: 1e13 does not fit
  EXPECT_EQ(raw, json::parse("[2, 24]"));
  EXPECT_EQ(app::Base64("ab"), "YWI=");
  EXPECT_EQ(app::Base64("abc"), "YWJj");
}

// The page holds the header deflated beside the blob: unpacked, it is the data less its
// format and blob, text and all (a name with a quote and a non-ASCII letter included).
TEST(PageCodec, ThePagesHeaderIsTheDataLessItsBlobDeflated) {
  const json data = json::parse(
      R"({"format": 2, "frames": 3, "vessels": [{"name": "A \"B\" é"}], "blob": "eJwDAAAAAAE="})");
  const json packed = app::PackedPageData(data);
  EXPECT_EQ(packed["format"], 3);
  EXPECT_EQ(packed["blob"], "eJwDAAAAAAE=");
  ASSERT_TRUE(packed["header"].is_string());
  EXPECT_EQ(Unpacked(packed["header"]), R"({"frames":3,"vessels":[{"name":"A \"B\" é"}]})");
  EXPECT_EQ(packed.size(), 3u);
}

// The charts' curves travel in the blob: each reads back to its values, to the charts'
// 1e-4, and its gaps (at the start, inside, at the end) are listed apart.
TEST(PageData, CarriesTheChartsCurvesAsColumnsWithTheirGaps) {
  app::PageSettings s;
  s.meshDir = std::string(VEXA_DEFAULT_DATA_ROOT) + "/meshes";
  s.plots = json::parse(R"({"t": [0.5, 1.0, 1.5, 2.0],
    "charts": [{"kind": "mass", "title": "Core ship's mass", "unit": "kg", "series": [
      {"label": "to the closest object", "quantity": "q", "vessel": "A", "values": [null, 0.3333, 0.5, null]},
      {"label": "STATION", "values": [250000.0, 250850.0, null, 250850.0]},
      {"label": "none", "values": [null, null, null, null]},
      {"label": "full", "values": [1, 2.5, 3, 4]}]}]})");
  const app::PageData page =
      app::MakePageData(Read(Frame(0.1, Vessel("A", 0, 0, 0))), s, "t.jsonl");
  const json& plots = page.data["plots"];
  const std::string blob = Unpacked(page.data["blob"]);
  ASSERT_EQ(plots["samples"], 4);
  const auto near = [](const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-9) << k;
  };
  near(Decoded(plots["t"], blob, 4), {0.5, 1.0, 1.5, 2.0});
  const json& chart = plots["charts"][0];
  EXPECT_EQ(chart["title"], "Core ship's mass");
  EXPECT_EQ(chart["unit"], "kg");
  const json& closest = chart["series"][0];
  EXPECT_EQ(closest["label"], "to the closest object");
  EXPECT_EQ(closest["quantity"], "q");
  EXPECT_EQ(closest["vessel"], "A");
  // Through a gap the value before it (after it, at the start).
  near(Decoded(closest["values"], blob, 4), {0.3333, 0.3333, 0.5, 0.5});
  EXPECT_EQ(closest["gaps"], json::parse("[[0, 1], [3, 1]]"));
  near(Decoded(chart["series"][1]["values"], blob, 4), {250000, 250850, 250850, 250850});
  EXPECT_EQ(chart["series"][1]["gaps"], json::parse("[[2, 1]]"));
  EXPECT_EQ(chart["series"][2]["gaps"], json::parse("[[0, 4]]"));
  near(Decoded(chart["series"][3]["values"], blob, 4), {1, 2.5, 3, 4});
  EXPECT_FALSE(chart["series"][3].contains("gaps"));

  s.plots =
      json::parse(R"({"t": [0, 1], "charts": [{"series": [{"label": "x", "values": [1]}]}]})");
  EXPECT_THROW(app::MakePageData(Read(Frame(0.1, Vessel("A", 0, 0, 0))), s, "t.jsonl"),
               std::invalid_argument);
  // Without charts, no "plots".
  s.plots.reset();
  EXPECT_FALSE(app::MakePageData(Read(Frame(0.1, Vessel("A", 0, 0, 0))), s, "t.jsonl")
                   .data.contains("plots"));
}

TEST(RelativePose, KeepsMillimetresAtAnOrbitsRadius) {
  // A reference turned 90 deg about y, both 6778 km out: the offset comes out in its frame.
  const app::Pose ref{{6778000.0, 1234567.0, -7.0}, {0, 0, 1, 0, 1, 0, -1, 0, 0}};
  const app::Pose p{{6778000.001, 1234567.002, -7.003}, {0, 0, 1, 0, 1, 0, -1, 0, 0}};
  const app::Pose rel = app::RelativeTo(ref, p);
  EXPECT_NEAR(rel.pos[0], 0.003, 1e-8);
  EXPECT_NEAR(rel.pos[1], 0.002, 1e-8);
  EXPECT_NEAR(rel.pos[2], 0.001, 1e-8);
  const std::array<double, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(rel.rot[i], identity[i], 1e-15);
}

// The quaternion gives back the matrix it came from, for turns about every axis and at
// half a turn, where the simple formula divides by nothing.
TEST(RelativePose, QuaternionRoundTrips) {
  const double pi = std::numbers::pi;
  for (const double angle : {0.1, 1.0, 2.5, pi}) {
    for (int axis = 0; axis < 3; ++axis) {
      const double c = std::cos(angle), s = std::sin(angle);
      std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
      const int a = (axis + 1) % 3, b = (axis + 2) % 3;
      m[a * 3 + a] = c, m[a * 3 + b] = -s, m[b * 3 + a] = s, m[b * 3 + b] = c;
      const auto q = app::QuaternionOf(m);
      const double x = q[0], y = q[1], z = q[2], w = q[3];
      const std::array<double, 9> back{
          1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
          2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
          2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
      for (size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(back[i], m[i], 1e-12) << angle << " about " << axis;
    }
  }
}

TEST(ViewData, PosesAreRelativeToTheArmsCoreShipAndUnchangingValuesAreStoredOnce) {
  const std::string arm = ",\"arm\":{\"core\":\"CORE\",\"main_status\":2}";
  const app::PageData page = Page(
      Frame(0.1, Vessel("CORE", 6778000, 0, 0) + "," + Vessel("ARM", 6778000, 1.25, 0.5, arm)) +
      Frame(0.2,
            Vessel("CORE", 6778000, 766.85, 0) + "," + Vessel("ARM", 6778000, 768.1, 0.5, arm)));
  EXPECT_EQ(page.reference, "CORE");
  const json& vessels = page.data["vessels"];
  ASSERT_EQ(vessels.size(), 2u);
  for (size_t k = 0; k < 3; ++k)
    EXPECT_EQ(page.data["columns"][Slot(page.data, 0, "pos", k)], json::parse("[0, 0.0]"));
  // Flying along together, 767 m further, the arm's pose in the core ship's frame stays put
  // (to the micrometre), so its columns are constants; the core ship's own global position,
  // which an orbit frame needs, is there to the tenth of a millimetre.
  EXPECT_EQ(page.data["columns"][Slot(page.data, 1, "pos", 1)], json::parse("[0, 1.25]"));
  EXPECT_EQ(page.data["columns"][Slot(page.data, 1, "pos", 2)], json::parse("[0, 0.5]"));
  const std::vector<double> y = ColumnOf(page.data, 2);  // the head's reference y
  ASSERT_EQ(y.size(), 2u);
  EXPECT_NEAR(y[1], 766.85, 1e-9);
  EXPECT_EQ(ColumnOf(page.data, 0), (std::vector<double>{0.1, 0.2}));
  EXPECT_EQ(vessels[1]["status"], json::parse("[[0,[2,0,0]]]"));
}

TEST(ViewData, ALongRunIsThinnedAndAScenePassedOverStillArrives) {
  std::string trace;
  for (int f = 0; f < 10; ++f) {
    const std::string scene =
        f == 1 ? ",\"scene\":{\"meshes\":[],\"animations\":{\"initial\":[],\"components\":[]}}"
               : "";
    trace += Frame(0.1 * (f + 1), Vessel("A", f, 0, 0, scene));
  }
  const app::PageData page = Page(trace, 4);
  // Frames 0, 3, 6, 9: every third, the last among them.
  EXPECT_EQ(page.data["frames"], 4u);
  const std::vector<double> x = ColumnOf(page.data, 1);  // A is the reference: its global x
  EXPECT_EQ(x, (std::vector<double>{0, 3, 6, 9}));
  const json& scenes = page.data["vessels"][0]["scenes"];
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["from"], 1);  // frame 1 was skipped; the next kept frame carries it
}

TEST(ViewData, AMissingMeshIsAWarningAndAnUnknownReferenceAnError) {
  const std::string scene =
      ",\"scene\":{\"meshes\":[{\"file\":\"NoSuchMesh\",\"offset\":[0,0,0],\"visibility\":1}],"
      "\"animations\":{\"initial\":[],\"components\":[]}}";
  const app::PageData page = Page(Frame(0.1, Vessel("A", 0, 0, 0, scene)));
  ASSERT_EQ(page.warnings.size(), 1u);
  EXPECT_NE(page.warnings[0].find("NoSuchMesh.msh: mesh file not found"), std::string::npos)
      << page.warnings[0];
  EXPECT_EQ(page.data["vessels"][0]["scenes"][0]["meshes"][0]["mesh"], -1);

  app::PageSettings s;
  s.reference = "B";
  EXPECT_THROW(app::MakePageData(Read(Frame(0.1, Vessel("A", 0, 0, 0))), s, "t.jsonl"),
               sim::InputError);
}

// What an arm holds (the vessel at its GR_PNT) and what it lights (its payload fields, when
// the trace has them) become lists of changes; a trace without them plays too.
TEST(ViewData, HeldAndGlowingVesselsAreTakenFromTheArmsRecord) {
  const auto arm = [](const std::string& attached, const std::string& payload) {
    return ",\"points\":[{\"id\":\"GR_PNT\",\"pos\":[0,0,1],\"dir\":[0,0,1],\"rot\":[0,1,0],"
           "\"attached\":" +
           attached + "}],\"arm\":{\"main_status\":2" + payload + "}";
  };
  const std::string lit = ",\"payload\":{\"closest\":\"CARGO1\",\"glow\":true}";
  const app::PageData page = Page(Frame(0.1, Vessel("ARM", 0, 0, 0, arm("null", ""))) +
                                  Frame(0.2, Vessel("ARM", 0, 0, 0, arm("null", lit))) +
                                  Frame(0.3, Vessel("ARM", 0, 0, 0, arm("\"CARGO1\"", lit))));
  const json& v = page.data["vessels"][0];
  EXPECT_EQ(v["held"], json::parse("[[0,null],[2,\"CARGO1\"]]"));
  EXPECT_EQ(v["glowing"], json::parse("[[0,null],[1,\"CARGO1\"]]"));
  const double grapple[] = {0, 0, 1, 0, 0, 1, 0, 1, 0};
  for (size_t k = 0; k < 9; ++k)
    EXPECT_EQ(page.data["columns"][Slot(page.data, 0, "grapple", k)], json({0, grapple[k]})) << k;
}

TEST(ViewPage, TextThatLooksLikeMarkupOrAMarkerStaysText) {
  const app::ViewerParts parts{
      "<title>{{TITLE}}</title><script>{{DATA}}</script><script>{{SCRIPT}}</script>", "run();"};
  const std::string page =
      app::ComposePage(parts, "a<b>&{{DATA}}", "{\"name\":\"</script><b>{{SCRIPT}}\"}");
  EXPECT_EQ(
      page,
      "<title>a&lt;b&gt;&amp;{{DATA}}</title>"
      "<script>{\"name\":\"\\u003c/script>\\u003cb>{{SCRIPT}}\"}</script><script>run();</script>");
}

// Broken traces: each names its file and line, and the page is not written.
TEST(TraceReader, NamesTheLineOfEveryFault) {
  const std::string good = Frame(0.1, Vessel("A", 0, 0, 0));
  const std::string scene = [](const std::string& components) {
    return ",\"scene\":{\"meshes\":[],\"animations\":{\"initial\":[0],\"components\":" +
           components + "}}";
  }("[{\"animation\":0,\"range\":[0,1],\"type\":\"none\",\"parent\":1}]");
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {good + "{\"t\":0.2,\"vessels\":[\n", "t.jsonl:2: not a JSON object"},
      {good + "\n" + "{\"vessels\":[]}\n", "t.jsonl:3: the frame has no \"t\""},
      {good + Frame(0.05, ""), "t.jsonl:2: the time goes back, from 0.1 s to 0.05 s"},
      {"{\"t\":0,\"vessels\":[{\"name\":\"A\",\"rot\":[[1,0,0],[0,1,0],[0,0,1]]}]}\n",
       "t.jsonl:1: vessel A has no \"pos\""},
      {"{\"t\":0,\"vessels\":[{\"name\":\"A\",\"pos\":[0,0,0],\"rot\":[[1,0],[0,1,0],[0,0,1]]}]}\n",
       "t.jsonl:1: vessel A rot is not a list of 3 numbers"},
      {Frame(0.1, Vessel("A", 0, 0, 0, scene)),
       "t.jsonl:1: the scene of A: component 0 has the parent 1, which is not an earlier "
       "component"},
      {"\n\n", "t.jsonl: the trace holds no frame"},
  };
  for (const Case& c : cases) {
    try {
      Read(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const sim::InputError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << e.what();
    }
  }
}

class ViewCommand : public clitest::CliTest {};

TEST_F(ViewCommand, WritesOnePageThatCarriesTheRunAndItsScript) {
  Write("a.scn",
        "BEGIN_ENVIRONMENT\n  Gravity Off\nEND_ENVIRONMENT\nBEGIN_SHIPS\nSTATION:Station\n  RPOS 0 "
        "0 0\nEND\nEND_SHIPS\n");
  ASSERT_EQ(RunSim("run a.scn --duration 0.5 --trace a.jsonl --quiet").exitCode, 0);
  const clitest::CliResult r = RunSim("view a.jsonl");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("wrote a.html: 30 frames"), std::string::npos) << r.out;
  const std::string page = Read("a.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<title>a.jsonl - VEXA viewer</title>"), std::string::npos);
  // The run's data: its header deflated beside the blob.
  const std::string open = "<script id=\"vexa-run\" type=\"application/json\">";
  const size_t from = page.find(open);
  ASSERT_NE(from, std::string::npos);
  const size_t to = page.find("</script>", from);
  const json data = json::parse(page.substr(from + open.size(), to - from - open.size()));
  EXPECT_EQ(data["format"], 3);
  const json header = json::parse(Unpacked(data["header"]));
  EXPECT_EQ(header["reference"], "STATION");
  EXPECT_EQ(header["frames"], 30);
  EXPECT_FALSE(Unpacked(data["blob"]).empty());
  EXPECT_EQ(page.find("{{"), std::string::npos) << "a marker left in the page";
  // The script is embedded, not linked: nothing to fetch.
  EXPECT_EQ(page.find("<script src"), std::string::npos);
}

// The bundled demo's page, all of it (three.js, the player, the meshes, 6,000 frames, the
// HUD's lists, and the plots panel with its chart library and charts) within one megabyte:
// 0.86 MB, of which 0.67 MB is the script (1.14 MB with Chart.js and the lists beside the
// blob as JSON text). The bound keeps it from growing unnoticed.
TEST_F(ViewCommand, TheDemosPageFitsInOneMegabyte) {
  ASSERT_EQ(RunSim("run --trace demo.jsonl --quiet").exitCode, 0);
  const clitest::CliResult r = RunSim("view demo.jsonl --quiet");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto bytes = std::filesystem::file_size(dir_ / "demo.html");
  EXPECT_GT(bytes, 300000u) << "too small to hold the run";
  EXPECT_LE(bytes, 1000000u);
}

TEST_F(ViewCommand, ABadTraceOrUsageLeavesThePageAsItWas) {
  Write("bad.jsonl", Frame(0.1, Vessel("A", 0, 0, 0)) + "not json\n");
  Write("bad.html", "old page");
  const clitest::CliResult bad = RunSim("view bad.jsonl");
  EXPECT_EQ(bad.exitCode, 3);
  EXPECT_NE(bad.err.find("bad.jsonl:2: not a JSON object"), std::string::npos) << bad.err;
  EXPECT_EQ(Read("bad.html"), "old page");
  // A number past what a double holds is told as such, with its line.
  Write("bad.jsonl", Frame(0.1, Vessel("A", 0, 0, 0)) + "{\"t\": 1e999}\n");
  const clitest::CliResult huge = RunSim("view bad.jsonl");
  EXPECT_EQ(huge.exitCode, 3);
  EXPECT_EQ(huge.err, "error: bad.jsonl:2: holds a number out of range\n");
  EXPECT_EQ(Read("bad.html"), "old page");

  Write("good.jsonl", Frame(0.1, Vessel("A", 0, 0, 0)));
  const clitest::CliResult ref = RunSim("view good.jsonl --reference B -o good.html");
  EXPECT_EQ(ref.exitCode, 3);
  EXPECT_NE(ref.err.find("good.jsonl: no vessel named 'B' in the trace"), std::string::npos)
      << ref.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "good.html"));

  const clitest::CliResult same = RunSim("view good.jsonl -o ./good.jsonl");
  EXPECT_EQ(same.exitCode, 2);
  EXPECT_NE(same.err.find("would overwrite the trace"), std::string::npos) << same.err;
  EXPECT_NE(Read("good.jsonl").find("\"vessels\""), std::string::npos);

  const clitest::CliResult missing = RunSim("view nothing.jsonl");
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_NE(missing.err.find("nothing.jsonl: cannot open the trace: No such file or directory"),
            std::string::npos)
      << missing.err;
}

TEST_F(ViewCommand, WithoutThePagesPartsItSaysWhatIsMissing) {
  Write("good.jsonl", Frame(0.1, Vessel("A", 0, 0, 0)));
  ::setenv("VEXA_VIEWER_DIR", dir_.c_str(), 1);
  const clitest::CliResult r = RunSim("view good.jsonl");
  ::unsetenv("VEXA_VIEWER_DIR");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("page.html: missing"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("scripts/setup"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "good.html"));
}

TEST_F(ViewCommand, HelpSaysHowToUseIt) {
  const clitest::CliResult r = RunSim("view --help");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("vexa-sim view [OPTIONS] TRACE"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("-o,--output"), std::string::npos) << r.out;
}

}  // namespace
