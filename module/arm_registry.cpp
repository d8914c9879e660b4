/*
 * Lookups search a shared list of arm pointers by address, so an unknown or outdated pointer is
 * compared but not dereferenced, and a match is returned only if Counts accepts it.
 */
#include "module/arm_registry.h"

#include <algorithm>
#include <vector>

#include "module/VEXA.h"

namespace arm_registry {
namespace {

// One list per loaded module: the arms are this module's objects.
std::vector<VEXA*>& Entries() {
  static std::vector<VEXA*> entries;
  return entries;
}

bool Counts(const VEXA* arm) {
  const OBJHANDLE h = arm->GetHandle();
  // The handle is checked first, so one left from an earlier simulation never reaches
  // oapiGetVesselInterface.
  return h && oapiIsVessel(h) && oapiGetVesselInterface(h) == arm;
}

}  // namespace

void Add(VEXA* arm) {
  if (arm) Entries().push_back(arm);
}

void Remove(VEXA* arm) {
  auto& entries = Entries();
  // Drops duplicates too; an arm that is not listed changes nothing.
  entries.erase(std::remove(entries.begin(), entries.end(), arm), entries.end());
}

VEXA* Find(const VESSEL* vessel) {
  if (!vessel) return nullptr;
  for (VEXA* arm : Entries()) {
    if (static_cast<const VESSEL*>(arm) == vessel) return Counts(arm) ? arm : nullptr;
  }
  return nullptr;
}

VEXA* FindByHandle(OBJHANDLE hVessel) {
  if (!hVessel || !oapiIsVessel(hVessel)) return nullptr;
  return Find(oapiGetVesselInterface(hVessel));
}

VEXA* FindByContext(const void* context) {
  if (!context) return nullptr;
  for (VEXA* arm : Entries()) {
    // Matches only a context made from the VEXA pointer itself.
    if (static_cast<const void*>(arm) == context) return Counts(arm) ? arm : nullptr;
  }
  return nullptr;
}

int EntryCount() { return static_cast<int>(Entries().size()); }

VEXA* LiveEntry(int i) {
  auto& entries = Entries();
  if (i < 0 || i >= static_cast<int>(entries.size())) return nullptr;
  // Null here does not mean the end of the list: later entries may still count.
  return Counts(entries[i]) ? entries[i] : nullptr;
}

}  // namespace arm_registry
