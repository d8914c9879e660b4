// vexa-sim: runs the VEXA arm module in the headless stand-in simulator.
#include <iostream>

#include "app/common/data_paths.h"
#include "app/live/live_run.h"
#include "app/run/command_line.h"
#include "app/run/runner.h"
#include "app/view/view_command.h"

// Hands the words to ParseCommandLine and runs the first command it filled in, in the order plot,
// view, live, run, returning that command's exit code. With none filled in, the parser's own
// exitCode is returned.
int main(int argc, char** argv) {
  const app::CommandLine cli = app::ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (cli.plot) return app::RunPlot(*cli.plot, std::cout, std::cerr);
  if (cli.view) return app::RunView(*cli.view, app::FindDataPaths(), std::cout, std::cerr);
  if (cli.live) return app::RunLive(*cli.live, app::FindDataPaths(), std::cout, std::cerr);
  if (!cli.run) return cli.exitCode;
  return app::RunSimulation(*cli.run, app::FindDataPaths(), std::cout, std::cerr);
}
