/*
 * Matches a key against the start of a line, folding ASCII letters only; a line shorter than the
 * key gives null.
 */
#include "arm/scenario_key.h"

namespace scenario {

namespace {
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

const char* ValuesAfterKey(const char* line, const char* key) {
  if (!line || !key) return nullptr;
  const char* p = line;
  for (const char* k = key; *k; ++k, ++p) {
    if (*p == '\0' || Upper(*p) != Upper(*k)) return nullptr;
  }
  return p;
}

}  // namespace scenario
