// The charts' data as a table for spreadsheets: comma-separated, one row a frame, a
// header row naming each column with its unit.
#pragma once

#include <string>

#include "app/plot/plot_data.h"

namespace app {

// "time (s)" first, then every series of every chart in chart order. Values as the trace
// has them (joint angles not unwrapped), with ten significant digits; a cell is empty where
// the trace has no value.
std::string PlotCsv(const PlotData& data);

}  // namespace app
