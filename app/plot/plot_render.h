// Charts of a traced run as a picture, drawn by PLplot through its cairo driver onto a
// cairo surface of ours: PNG or SVG, held in memory, so nothing is written unless it all
// worked (PLplot itself would end the program on a file it cannot open).
#pragma once

#include <string>

#include "app/plot/plot_data.h"

namespace app {

enum class PlotFormat { kPng, kSvg };

constexpr int kMinPlotSide = 200, kMaxPlotSide = 8192;  // px

// The charts side by side, two a row when there are more than two, each with its title,
// axes, grid and legend; joint angles unwrapped (see UnwrapDegrees). Throws
// std::runtime_error when the chart library cannot draw (its cairo driver missing).
std::string RenderPlot(const PlotData& data, PlotFormat format, int width, int height);

}  // namespace app
