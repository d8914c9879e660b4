// A link between two vessels that a scenario names before both exist.
#pragma once

#include <string>

namespace sim {

// A link named by ATTACHED or DOCKINFO, resolved once every vessel exists.
struct PendingLink {
  int line = 0;
  int ownIndex = 0;    // ATTACHED: the child's to-parent point; DOCKINFO: own port
  int otherIndex = 0;  // ATTACHED: the parent's to-child point; DOCKINFO: the other's port
  std::string other;   // the other vessel's name
};

}  // namespace sim
