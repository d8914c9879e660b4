// The command line of vexa-sim, read with CLI11.
#pragma once

#include <optional>
#include <ostream>

#include "app/plot/plot_command.h"
#include "app/run/run_options.h"
#include "app/view/view_options.h"

namespace app {

struct CommandLine {
  std::optional<RunOptions> run;                   // set when there is a run to do
  std::optional<ViewOptions> view;                 // set when there is a page to write
  std::optional<LiveOptions> live;                 // set when there is a live run to serve
  int exitCode = kExitDone;                        // when there is not: what to exit with
  std::optional<PlotOptions> plot = std::nullopt;  // set when there are charts to draw
};

// Help and version go to out, usage errors to err ("error: ..." and a hint).
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err);

}  // namespace app
