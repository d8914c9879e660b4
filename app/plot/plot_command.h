// `vexa-sim plot TRACE [-o OUT.png|OUT.svg|OUT.csv] [--what LIST] [--size WxH] [--csv]`:
// charts of a traced run without a browser, or their data as a table.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/plot/plot_data.h"
#include "app/plot/plot_render.h"

namespace app {

enum class PlotOutput { kPng, kSvg, kCsv };

struct PlotOptions {
  std::filesystem::path trace;
  std::filesystem::path output;  // "-": standard output (a table only)
  PlotOutput format = PlotOutput::kPng;
  std::vector<PlotKind> kinds;  // in the order asked for
  int width = 1200, height = 800;
  bool quiet = false;
};

// The command's words as given, filled by CLI11.
struct PlotArguments {
  std::string trace, output, size;
  std::vector<std::string> what;
  bool csv = false, quiet = false;
};

// A usage fault, without "error: ".
struct PlotUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

CLI::App* AddPlotCommand(CLI::App& cli, PlotArguments& args);
// Throws PlotUsageError.
PlotOptions MakePlotOptions(const PlotArguments& args);

// Returns the exit code: 0 written, 1 the picture could not be made or written, 2 the
// output would overwrite the trace, 3 a bad trace ("file:line: ...").
int RunPlot(const PlotOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
