// Where a vessel hangs in the attachment tree, for the choice of a core ship: a vessel
// that hangs below the arm (its payload, or anything attached to that) cannot carry it.
#pragma once

#include "host/host.h"

namespace attachment_tree {

// True when h is the vessel top itself or hangs, through any chain of attachment parents,
// below it.
bool IsAtOrBelow(OBJHANDLE h, OBJHANDLE top);

}  // namespace attachment_tree
