/*
 * Turns a trace, one JSON object a line, into one shared list of times and, for each chart asked
 * for, curves with one value a frame. ReadPlotData parses each line and passes it to ReadFrame,
 * which sends each vessel's arm through ReadArm into the ChartBuilders and then closes the frame.
 * Index i therefore means the same frame in the times and in every curve. A Fault raised while
 * reading a line leaves as a sim::InputError with the file and line number. CurveLabels and
 * UnwrapDegrees work on the finished data.
 */
#include "app/plot/plot_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <system_error>

#include "app/trace/json_fields.h"
#include "app/trace/trace_reader.h"
#include "sim/base/diagnostics.h"

namespace app {
namespace {

using json = nlohmann::json;
using namespace json_fields;

// Marks a frame without a value. NaN is unequal even to itself, so test for it with std::isnan,
// not with ==.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// An absent member comes back as a null pointer, which callers take as nothing to read; a member
// of another type fails the line.
const json* Object(const json& parent, const char* key, const std::string& what) {
  const json* v = Optional(parent, key);
  if (v && !v->is_object()) Fail(fmt::format("{} is not an object", what));
  return v;
}

// The joints' names as the arm exports them, and how a chart calls them.
std::string JointLabel(const std::string& name) {
  static const std::map<std::string, std::string> known = {{"ROOT_ROT", "root"},
                                                           {"SHOULDER_ROT", "shoulder"},
                                                           {"ELBOW_ROT", "elbow"},
                                                           {"WRIST_ROT_H", "wrist horizontal"},
                                                           {"WRIST_ROT_V", "wrist vertical"},
                                                           {"WRIST_ROT_R", "wrist roll"}};
  if (const auto it = known.find(name); it != known.end()) return it->second;
  // A name outside the table is still made readable: "GRIP_ROT" becomes "grip rot".
  std::string label = name;
  for (char& c : label) c = c == '_' ? ' ' : static_cast<char>(std::tolower(c));
  return label;
}

// The series of one chart, filled frame by frame; a series seen first in a later frame
// has no values before it, one that is not in a frame none there.
class ChartBuilder {
 public:
  explicit ChartBuilder(PlotChart chart) : chart_(std::move(chart)) {}

  // The series under key (made on first sight, named so) takes its value for the frame.
  void Set(const std::string& key, const std::string& vessel, const std::string& label,
           const std::string& column, double value, size_t frame) {
    // The key alone identifies a curve. Its place in the chart, label and column come from the
    // first call, and later calls with that key add only values.
    auto [it, added] = index_.try_emplace(key, chart_.series.size());
    if (added) {
      chart_.series.push_back({label, fmt::format("{} ({})", column, chart_.unit), vessel,
                               std::vector<double>(frame, kNone)});
    }
    std::vector<double>& v = chart_.series[it->second].values;
    // The first value in a frame wins. After it the size is frame + 1, so a second call with the
    // same key in that frame changes nothing; ReadArm relies on this for two arms on one core
    // ship.
    if (v.size() == frame) v.push_back(value);
  }

  // Takes the number of frames so far, the current one included, and pads curves that got no value
  // in it. Set needs this after each frame: it expects every curve to hold exactly as many values
  // as there were frames before.
  void EndFrame(size_t frames) {
    for (PlotSeries& s : chart_.series) s.values.resize(frames, kNone);
  }

  PlotKind Kind() const { return chart_.kind; }
  // Moves the chart out, so the builder must not be filled again afterwards.
  PlotChart Take() { return std::move(chart_); }

 private:
  PlotChart chart_;
  // Key to position in chart_.series. Positions stay valid when the vector grows, where pointers
  // to its elements would not.
  std::map<std::string, size_t> index_;
};

// The unit given here also ends up in each column's heading, through ChartBuilder::Set: "Tug
// elbow" becomes "Tug elbow (deg)".
PlotChart EmptyChart(PlotKind kind) {
  switch (kind) {
    case PlotKind::kJoints:
      return {kind, "Joint angles", "deg", {}};
    case PlotKind::kDistances:
      return {kind, "End effector's distance", "m", {}};
    case PlotKind::kPlatform:
      return {kind, "Platform on the rail", "m", {}};
    case PlotKind::kMass:
      return {kind, "Core ship's mass", "kg", {}};
  }
  return {};
}

// Each builder reads only the members its own chart needs, so a malformed field of a chart that
// was not asked for does not fail the trace. Absent members are skipped and become gaps when the
// frame ends.
void ReadArm(const std::string& arm, const json& record, size_t frame,
             std::vector<ChartBuilder>& charts) {
  const std::string what = "the arm of " + arm;
  for (ChartBuilder& c : charts) {
    switch (c.Kind()) {
      case PlotKind::kJoints:
        if (const json* joints = Object(record, "joints", what + ": joints")) {
          // The arm's own order, root to wrist; names it may add later after them.
          std::vector<std::string> names = {"ROOT_ROT",    "SHOULDER_ROT", "ELBOW_ROT",
                                            "WRIST_ROT_H", "WRIST_ROT_V",  "WRIST_ROT_R"};
          // nlohmann::json keeps an object's members sorted by name, so walking it directly would
          // put the elbow before the root. Names missing from the list above are appended in that
          // sorted order.
          for (const auto& item : joints->items())
            if (std::find(names.begin(), names.end(), item.key()) == names.end())
              names.push_back(item.key());
          for (const std::string& name : names) {
            const auto found = joints->find(name);
            if (found == joints->end()) continue;
            const json& joint = *found;
            const std::string w = fmt::format("{}: joint {}", what, name);
            if (!joint.is_object()) Fail(w + " is not an object");
            const json* angle = Optional(joint, "angle");
            if (!angle) continue;
            const std::string label = JointLabel(name);
            c.Set(arm + "/" + name, arm, label, arm + " " + label, Number(*angle, w + " angle"),
                  frame);
          }
        }
        break;
      case PlotKind::kDistances:
        if (const json* target = Object(record, "target", what + ": target")) {
          if (const json* offset = Optional(*target, "offset")) {
            if (!offset->is_array() || offset->size() != 3)
              Fail(what + ": the target's offset is not a list of 3 numbers");
            // The distance is the length of the offset vector: 3, 4 and 12 m give the root of 169,
            // which is 13 m.
            double sum = 0;
            for (const json& x : *offset) {
              const double d = Number(x, what + ": the target's offset");
              sum += d * d;
            }
            c.Set(arm + "/target", arm, "to the target", arm + " to the target", std::sqrt(sum),
                  frame);
          }
        }
        if (const json* payload = Object(record, "payload", what + ": payload")) {
          const json* closest = Object(*payload, "closest", what + ": the closest object");
          // No closest object: a gap in the curve, but the series is there from the start.
          const double d =
              closest ? Number(closest->contains("distance") ? (*closest)["distance"] : json(),
                               what + ": the closest object's distance")
                      : kNone;
          c.Set(arm + "/closest", arm, "to the closest object", arm + " to the closest object", d,
                frame);
        }
        break;
      case PlotKind::kPlatform:
        if (const json* platform = Object(record, "platform", what + ": platform")) {
          if (const json* p = Optional(*platform, "position"))
            c.Set(arm, arm, arm, arm + " platform", Number(*p, what + ": the platform's position"),
                  frame);
        }
        break;
      case PlotKind::kMass:
        if (const json* mass = Optional(record, "core_mass")) {
          // One curve a core ship: two arms on one ship see the same mass.
          const json* core = Optional(record, "core");
          const std::string ship = core ? Text(*core, what + ": core") : std::string();
          const double kg = Number(*mass, what + ": core_mass");
          const std::string name = ship.empty() ? "core of " + arm : ship;
          // The ship's name is the key, so a second arm on the same ship finds the curve already
          // filled for this frame. Without a ship name the key is made from the arm's name, which
          // keeps such arms apart.
          c.Set(name, ship.empty() ? arm : ship, name, name + " mass", kg, frame);
        }
        break;
    }
  }
}

// frame is the index of this frame, equal to t.size() on entry. The time is appended before the
// vessels are read, so t.size() is already the new frame count when EndFrame gets it.
void ReadFrame(const json& j, size_t frame, std::vector<double>& t,
               std::vector<ChartBuilder>& charts) {
  if (!j.is_object()) Fail("the line is not a JSON object");
  const json* time = Optional(j, "t");
  if (!time) Fail("the frame has no \"t\"");
  const double now = Number(*time, "the frame's time \"t\"");
  // Equal times pass; only a step backwards fails the line.
  if (!t.empty() && now < t.back())
    Fail(fmt::format("the time goes back, from {:g} s to {:g} s", t.back(), now));
  t.push_back(now);
  const json* vessels = Optional(j, "vessels");
  if (!vessels) Fail("the frame has no \"vessels\"");
  if (!vessels->is_array()) Fail("the frame's vessels is not a list");
  for (const json& v : *vessels) {
    if (!v.is_object()) Fail("a vessel is not an object");
    const json* name = Optional(v, "name");
    if (!name) Fail("a vessel has no \"name\"");
    const std::string vessel = Text(*name, "a vessel's name");
    if (const json* arm = Object(v, "arm", "the arm of " + vessel))
      ReadArm(vessel, *arm, frame, charts);
  }
  // Runs for every chart even if no vessel has an arm, or the curves would fall behind the times.
  for (ChartBuilder& c : charts) c.EndFrame(t.size());
}

}  // namespace

// The order here is the order of the charts for "all" and of the names in the help. Names must be
// lower case, since MakePlotOptions lowers the user's word before comparing.
const std::vector<std::pair<std::string, PlotKind>>& PlotKindNames() {
  static const std::vector<std::pair<std::string, PlotKind>> names = {
      {"joints", PlotKind::kJoints},
      {"distances", PlotKind::kDistances},
      {"platform", PlotKind::kPlatform},
      {"mass", PlotKind::kMass}};
  return names;
}

PlotData ReadPlotData(std::istream& in, const std::string& file,
                      const std::vector<PlotKind>& kinds) {
  PlotData data;
  std::vector<ChartBuilder> charts;
  for (PlotKind k : kinds) charts.emplace_back(EmptyChart(k));
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank lines count too, so that the number in a fault matches the line in the file.
    ++number;
    if (IsBlankTraceLine(line)) continue;
    try {
      json j;
      if (const std::string why = ParseTraceLine(line, j); !why.empty()) Fail(why);
      // The second argument is a copy of the size taken before the call, so it stays this frame's
      // index while ReadFrame lengthens data.t.
      ReadFrame(j, data.t.size(), data.t, charts);
    } catch (const Fault& fault) {
      throw sim::InputError({file, number, fault.what});
    }
  }
  // getline ends the loop at the end of the file and on a read error alike; without this check a
  // trace cut short by an error would pass as complete.
  if (in.bad()) throw sim::InputError({file, number, "cannot be read to its end"});
  // Callers may rely on at least one frame: RunPlot takes the first and last time without looking.
  if (data.t.empty()) throw sim::InputError({file, 0, "the trace holds no frame"});
  for (ChartBuilder& c : charts) data.charts.push_back(c.Take());
  return data;
}

PlotData ReadPlotDataFile(const std::filesystem::path& file, const std::vector<PlotKind>& kinds) {
  std::error_code ec;
  // Some systems let a folder be opened as a stream and fail only on reading, so it is ruled out
  // first. A missing file gives false here and is reported by the open below.
  if (std::filesystem::is_directory(file, ec))
    throw sim::InputError({file.string(), 0, "is a folder, not a trace"});
  // Line by line: a long run's trace may be far larger than what its charts need.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw sim::InputError({file.string(), 0, "cannot be opened"});
  return ReadPlotData(in, file.string(), kinds);
}

// Gives one label for each series, in the same order. The vessel's name is added only when the
// chart shows several: "elbow" alone, but "Tug elbow" beside another vessel's curve.
std::vector<std::string> CurveLabels(const PlotChart& chart) {
  std::vector<std::string> vessels;
  for (const PlotSeries& s : chart.series)
    if (std::find(vessels.begin(), vessels.end(), s.vessel) == vessels.end())
      vessels.push_back(s.vessel);
  std::vector<std::string> labels;
  for (const PlotSeries& s : chart.series)
    labels.push_back(vessels.size() > 1 && s.label != s.vessel ? s.vessel + " " + s.label
                                                               : s.label);
  return labels;
}

// Adds whole turns so that neighbouring values differ by at most 180 degrees: 350, 10, 350 becomes
// 350, 370, 350. At the 10 the step is -340, so shift grows to 360; at the next 350 the step is
// 340, and shift returns to 0.
std::vector<double> UnwrapDegrees(const std::vector<double>& degrees) {
  std::vector<double> out(degrees.size(), kNone);
  double shift = 0, last = kNone;
  for (size_t i = 0; i < degrees.size(); ++i) {
    const double d = degrees[i];
    // A gap stays a gap, while last and shift are kept, so the curve goes on after it from the
    // last known angle.
    if (std::isnan(d)) continue;
    if (!std::isnan(last)) {
      const double step = d + shift - last;
      // Rounding removes several turns at once: a step of 720 takes off 720. A step of exactly 180
      // either way is left as it is.
      if (step > 180.0) shift -= 360.0 * std::round(step / 360.0);
      if (step < -180.0) shift += 360.0 * std::round(-step / 360.0);
    }
    out[i] = last = d + shift;
  }
  return out;
}

}  // namespace app
