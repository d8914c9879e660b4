// One `vexa-sim run`: loads the scenario and the script, steps the world, plays the
// script's events at their times, writes the timeline, the trace and the saves, and
// ends with a summary line.
#pragma once

#include <ostream>

#include "app/common/data_paths.h"
#include "app/run/run_options.h"

namespace app {

// Returns the exit code: 0 done, 1 the run failed, 3 bad input ("file:line: ...").
int RunSimulation(const RunOptions& options, const DataPaths& paths, std::ostream& out,
                  std::ostream& err);

}  // namespace app
