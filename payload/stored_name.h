// Vessel names as a scenario line stores them: the rest of the line after the key, with
// blanks inside, and the lookup of the vessel such a name stands for.
#pragma once

#include <cstddef>

#include "host/host.h"

namespace stored_name {

// The text after the key, blanks trimmed at both ends, cut to size - 1 characters and
// always terminated.
void ReadRestOfLine(const char* text, char* out, size_t size);

// The vessel of that whole name; if none has it, the vessel named by its first word (files
// with text after the name keep working). Null when neither names a vessel.
OBJHANDLE FindVessel(const char* name);

}  // namespace stored_name
