// The quantities of a traced run worth a chart, read from the trace (`vexa-sim run
// --trace`): each arm's joint angles, its end effector's distance to the target and to the
// closest object, its platform's place on the rail and its core ship's mass, frame by
// frame. The same data feeds `vexa-sim plot` and the viewer page's plots panel.
#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <utility>
#include <vector>

namespace app {

// What a chart shows; one chart each.
enum class PlotKind { kJoints, kDistances, kPlatform, kMass };

// The names of the kinds as the command line takes them, in chart order.
const std::vector<std::pair<std::string, PlotKind>>& PlotKindNames();

struct PlotSeries {
  std::string label;   // in the chart's legend: "root", "to the target", "STATION"
  std::string column;  // its column in a table: "VEXA1 root (deg)", "STATION mass (kg)"
  std::string vessel;  // the arm it belongs to (for a mass: the core ship)
  // One value a frame, NaN where the trace has none (the vessel absent, no closest object).
  std::vector<double> values;
};

struct PlotChart {
  PlotKind kind{};
  std::string title, unit;  // "Joint angles", "deg"
  std::vector<PlotSeries> series;
};

struct PlotData {
  std::vector<double> t;  // s, one a frame
  std::vector<PlotChart> charts;
};

// The charts asked for, in the order given. A fault is a sim::InputError "file:line: what".
PlotData ReadPlotData(std::istream& in, const std::string& file,
                      const std::vector<PlotKind>& kinds);
PlotData ReadPlotDataFile(const std::filesystem::path& file, const std::vector<PlotKind>& kinds);

// The curves' names in a legend: the series' labels, each with its vessel's name in front
// where the chart holds several arms' curves of one quantity ("ARM_AFT root").
std::vector<std::string> CurveLabels(const PlotChart& chart);

// Joint angles as the arm reports them run from 0 to 360 degrees: a continuous joint that
// turns through 0 jumps by 360. For a chart, each step larger than half a turn is taken as
// that wrap and the curve continued; NaN gaps are kept, and the curve goes on after one
// from where it was.
std::vector<double> UnwrapDegrees(const std::vector<double>& degrees);

}  // namespace app
