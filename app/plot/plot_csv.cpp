#include "app/plot/plot_csv.h"

#include <fmt/format.h>

#include <cmath>

namespace app {
namespace {

// A cell as spreadsheets read it: quoted when it holds a comma, a quote or a line break.
std::string Cell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string PlotCsv(const PlotData& data) {
  std::string out = "time (s)";
  std::vector<const std::vector<double>*> columns;
  for (const PlotChart& chart : data.charts) {
    for (const PlotSeries& s : chart.series) {
      out += "," + Cell(s.column);
      columns.push_back(&s.values);
    }
  }
  out += "\n";
  for (size_t i = 0; i < data.t.size(); ++i) {
    out += fmt::format("{:.10g}", data.t[i]);
    for (const std::vector<double>* c : columns) {
      out += ",";
      if (i < c->size() && std::isfinite((*c)[i])) out += fmt::format("{:.10g}", (*c)[i]);
    }
    out += "\n";
  }
  return out;
}

}  // namespace app
