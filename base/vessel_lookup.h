// Finding the vessel that a name read from the scenario refers to (the core ship's, a
// payload's). Names may hold blanks, so the whole stored text is tried first; files that
// carry further words after a one-word name still find their vessel by the first word.
#pragma once

#include "host/host.h"

namespace scenario {

// The vessel named by the whole text, else the one named by its first word (up to the
// first blank), else null. Null or empty text names no vessel.
OBJHANDLE FindNamedVessel(const char* storedName);

}  // namespace scenario
