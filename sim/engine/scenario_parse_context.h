// What a scenario load keeps for each vessel block while it reads it: the status pointer
// of clbkLoadStateEx, and the links the block names before every vessel exists.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/base/diagnostics.h"

namespace sim {

class Vessel;
class ScenarioStream;

// A link named by ATTACHED or DOCKINFO, resolved once every vessel exists.
struct PendingLink {
  int line = 0;
  int ownIndex = 0;    // ATTACHED: the child's to-parent point; DOCKINFO: own port
  int otherIndex = 0;  // ATTACHED: the parent's to-child point; DOCKINFO: the other's port
  std::string other;   // the other vessel's name
};

// The status pointer handed to clbkLoadStateEx: one per vessel block being read.
struct ScenarioParseContext {
  std::string file;
  Vessel* vessel = nullptr;
  const ScenarioStream* stream = nullptr;  // for the line number of the present line
  std::optional<Diagnostic> error;         // the first bad generic line; thrown afterwards
  std::vector<PendingLink> attached, docked;
  int statusLine = 0, positionLine = 0;  // of the STATUS and RPOS lines, if read
  int Line() const;
};

}  // namespace sim
