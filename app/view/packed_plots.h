// The plots panel's charts as the page carries them: each curve's values (and the times)
// a column of the page's blob, packed as the frames' channels are (page_codec.h), in place
// of a list of numbers in JSON text. A curve's gaps, where it has no value, are listed
// apart; the column holds the value before each gap through it (after it, for one at the
// start), which packs to nothing.
//
//   {"samples": n, "t": descriptor,
//    "charts": [{"kind", "title", "unit",
//                "series": [{"label", "quantity", "vessel", "values": descriptor,
//                            "gaps": [[first, count], ...]}]}]}     ("gaps" only where there are)
#pragma once

#include <nlohmann/json.hpp>

#include "app/view/page_codec.h"

namespace app {

// The step the numbers are kept to: the charts' own rounding (plot_json.h).
constexpr double kPlotStep = 1e-4;

// plots: the charts as PlotPageData gives them (plain lists, null where there is no value).
// Throws std::invalid_argument when a curve has not one value a time.
nlohmann::json PackPlots(const nlohmann::json& plots, Blob& blob);

}  // namespace app
