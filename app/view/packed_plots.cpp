/*
 * Moves the plots' curves from JSON lists into the page's blob. PackPlots copies charts and series
 * with all their other fields and replaces only the values by the descriptor PackCurve returns.
 * PackCurve fills missing values first, since EncodeColumn needs a number for every sample. The
 * times take the same path but may have no gaps.
 */
#include "app/view/packed_plots.h"

#include <fmt/format.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace app {
namespace {

using json = nlohmann::json;

json PackCurve(const json& values, const std::string& label, size_t samples, Blob& blob,
               json& gaps) {
  if (!values.is_array() || values.size() != samples)
    throw std::invalid_argument(
        fmt::format("plots: the curve \"{}\" has not one value a time ({})", label, samples));
  std::vector<double> filled(samples, 0.0);
  std::optional<double> last;
  size_t gapFrom = 0;
  bool inGap = false;
  // For [null, 5, null, null, 7] the column becomes 5, 5, 5, 5, 7 and the gaps [0, 1] and [2, 2].
  for (size_t k = 0; k < samples; ++k) {
    if (values[k].is_number()) {
      if (inGap) gaps.push_back({gapFrom, k - gapFrom});
      inGap = false;
      filled[k] = values[k].get<double>();
      // A gap at the start takes the first value after it.
      if (!last)
        for (size_t j = 0; j < k; ++j) filled[j] = filled[k];
      last = filled[k];
    } else {
      if (!inGap) gapFrom = k;
      inGap = true;
      filled[k] = last.value_or(0.0);
    }
  }
  // A gap that reaches the end has no later number to close it. A curve of nulls alone becomes one
  // gap over a column of zeros.
  if (inGap) gaps.push_back({gapFrom, samples - gapFrom});
  return EncodeColumn(filled, kPlotStep, blob);
}

}  // namespace

json PackPlots(const json& plots, Blob& blob) {
  const json& t = plots.at("t");
  const size_t samples = t.size();
  // Left null on purpose: the first gap pushed turns it into an array, which the check below
  // detects.
  json none;
  json out = {{"samples", samples},
              {"t", PackCurve(t, "t", samples, blob, none)},
              {"charts", json::array()}};
  if (!none.is_null()) throw std::invalid_argument("plots: a time is missing");
  for (const json& chart : plots.at("charts")) {
    json c = chart;
    // The copy still holds the plain lists, so they are dropped here and read from the original
    // chart instead.
    c["series"] = json::array();
    for (const json& series : chart.at("series")) {
      json s = series;
      json gaps = json::array();
      s["values"] = PackCurve(series.at("values"), series.value("label", ""), samples, blob, gaps);
      if (!gaps.empty()) s["gaps"] = std::move(gaps);
      c["series"].push_back(std::move(s));
    }
    out["charts"].push_back(std::move(c));
  }
  return out;
}

}  // namespace app
