// The module's own list of the arms it has created and not yet destroyed. Other arms
// (highlight exclusivity) and the read-only state export are reached through it, never by
// casting a vessel whose class name looks like an arm's: a generic vessel of a class
// named "VEXA..." has no arm behind it.
//
// Several simulations may run one after the other in one process (tests), and an arm of
// an earlier one may outlive it; an entry counts only while its vessel handle is a
// vessel of the present simulation and that vessel's interface is the arm itself.
#pragma once

#include "host/host.h"

class VEXA;

namespace arm_registry {

void Add(VEXA* arm);
void Remove(VEXA* arm);

// The live arm whose vessel object this is, or null.
VEXA* Find(const VESSEL* vessel);
// The live arm of this vessel handle, or null.
VEXA* FindByHandle(OBJHANDLE hVessel);
// The live arm that a dialog was opened for, by the context it gave the dialog; null for a
// context that is no live arm (a dialog that outlived its arm).
VEXA* FindByContext(const void* context);

// Calls f(VEXA&) for every live arm, in the order they were created. f must not create
// or destroy arms.
template <typename F>
void ForEach(F&& f);

// For ForEach: the number of entries and entry i (null when it does not count now).
int EntryCount();
VEXA* LiveEntry(int i);

template <typename F>
void ForEach(F&& f) {
  const int n = EntryCount();
  for (int i = 0; i < n; ++i) {
    if (VEXA* arm = LiveEntry(i)) f(*arm);
  }
}

}  // namespace arm_registry
