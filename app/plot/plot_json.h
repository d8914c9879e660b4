// The charts' data for the viewer page's plots panel (viewer/src/plots.js): times, charts
// and their curves as plain lists, thinned to what a chart a few hundred pixels wide shows.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>

#include "app/plot/plot_data.h"

namespace app {

// {"t": [...], "charts": [{"kind", "title", "unit", "series": [{"label", "quantity",
// "vessel", "values"}]}]}: at most maxSamples times (every k-th frame and the last), values
// rounded to 1e-4 of their unit, null where there is none; joint angles unwrapped.
nlohmann::json PlotPageData(const PlotData& data, size_t maxSamples = 1500);

}  // namespace app
