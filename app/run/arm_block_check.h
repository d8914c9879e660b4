// An arm's block in a scenario file, read the way the arm reads it and checked against the
// ranges the arm documents, so that what it limits, replaces or leaves unread is told as a
// warning with its line: SCALE_FACTOR -1 becomes 0.1, a rail with a number that is not
// finite keeps its default from there on, a core ship that is not in the scenario leaves
// the arm waiting. The arm itself stays silent, as a module must; the check works from the
// text alone and asks the module nothing.
#pragma once

#include <string>
#include <vector>

#include "sim/base/diagnostics.h"
#include "sim/files/scenario_document.h"

namespace app {

// The warnings for one arm's block (ship) of a scenario file (file); vessels are the names
// of every vessel the scenario holds, for the core ship's name.
std::vector<sim::Diagnostic> CheckArmBlock(const sim::ShipEntry& ship, const std::string& file,
                                           const std::vector<std::string>& vessels);

}  // namespace app
