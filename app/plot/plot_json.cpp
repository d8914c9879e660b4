/*
 * Picks one list of frame indices and applies it to the times and to every curve, so the k-th
 * value of a curve belongs to the k-th time.
 */
#include "app/plot/plot_json.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

nlohmann::json Rounded(double v) {
  // JSON has no NaN or infinity, so a gap goes out as null.
  if (!std::isfinite(v)) return nullptr;
  return std::round(v * 1e4) / 1e4;
}

}  // namespace

nlohmann::json PlotPageData(const PlotData& data, size_t maxSamples) {
  const size_t n = data.t.size();
  // Rounded up, so the stride alone keeps within the limit; a limit of 0 counts as 1 here to avoid
  // dividing by zero. For 10 frames and a limit of 5 the step is 2: 0, 2, 4, 6, 8, then 9 replaces
  // 8.
  const size_t step = std::max<size_t>(
      1, (n + std::max<size_t>(1, maxSamples) - 1) / std::max<size_t>(1, maxSamples));
  std::vector<size_t> picked;
  for (size_t i = 0; i < n; i += step) picked.push_back(i);
  if (n > 0 && picked.back() != n - 1) {
    // The last frame always, in place of the one before it when that would pass the limit.
    if (picked.size() >= maxSamples && picked.size() > 1) picked.pop_back();
    picked.push_back(n - 1);
  }

  nlohmann::json out = {{"t", nlohmann::json::array()}, {"charts", nlohmann::json::array()}};
  for (size_t i : picked) out["t"].push_back(Rounded(data.t[i]));
  for (const PlotChart& chart : data.charts) {
    const std::vector<std::string> labels = CurveLabels(chart);
    std::string kind;
    for (const auto& [name, k] : PlotKindNames())
      if (k == chart.kind) kind = name;
    nlohmann::json c = {{"kind", kind},
                        {"title", chart.title},
                        {"unit", chart.unit},
                        {"series", nlohmann::json::array()}};
    for (size_t s = 0; s < chart.series.size(); ++s) {
      const PlotSeries& series = chart.series[s];
      // Unwrapped before thinning: between picked frames a joint may turn more than 180 degrees,
      // which would pass for a wrap.
      const std::vector<double> values =
          chart.kind == PlotKind::kJoints ? UnwrapDegrees(series.values) : series.values;
      nlohmann::json v = nlohmann::json::array();
      // Unchecked index: each series must have a value for every time.
      for (size_t i : picked) v.push_back(Rounded(values[i]));
      c["series"].push_back({{"label", labels[s]},
                             {"quantity", series.label},
                             {"vessel", series.vessel},
                             {"values", std::move(v)}});
    }
    out["charts"].push_back(std::move(c));
  }
  return out;
}

}  // namespace app
