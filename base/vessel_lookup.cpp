/*
 * Asks the host for the full text first and then for a bounded copy of its first word.
 */
#include "base/vessel_lookup.h"

#include <cstring>

namespace scenario {

namespace {
constexpr size_t kNameBuffer = 256;
}  // namespace

OBJHANDLE FindNamedVessel(const char* storedName) {
  if (!storedName || storedName[0] == '\0') return nullptr;
  if (OBJHANDLE whole = oapiGetVesselByName(storedName)) return whole;
  const size_t wordLength = std::strcspn(storedName, " \t");
  if (storedName[wordLength] == '\0') return nullptr;  // one word: already tried
  char firstWord[kNameBuffer];
  // Longer words are cut to 255 characters, leaving room for the terminator. A leading blank makes
  // n 0, which ends in null below.
  const size_t n = wordLength < kNameBuffer - 1 ? wordLength : kNameBuffer - 1;
  std::memcpy(firstWord, storedName, n);
  firstWord[n] = '\0';
  return n > 0 ? oapiGetVesselByName(firstWord) : nullptr;
}

}  // namespace scenario
