/*
 * Trims a stored name by moving its start and shortening its length before one bounded copy, and
 * finds a vessel by whole name, then by first word.
 */
#include "payload/stored_name.h"

#include <cctype>
#include <cstring>

namespace stored_name {
namespace {

// The cast is needed because std::isspace is undefined for negative values other than EOF, which a
// plain char can hold.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void ReadRestOfLine(const char* text, char* out, size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  if (!text) return;
  while (*text != '\0' && IsBlank(*text)) ++text;
  size_t n = std::strlen(text);
  while (n > 0 && IsBlank(text[n - 1])) --n;
  if (n > size - 1) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

OBJHANDLE FindVessel(const char* name) {
  if (!name || name[0] == '\0') return nullptr;
  // The whole name goes first, since "Station One" cut to "Station" could find a different vessel.
  if (OBJHANDLE whole = oapiGetVesselByName(name)) return whole;
  char first[256];
  size_t n = 0;
  while (name[n] != '\0' && !IsBlank(name[n]) && n < sizeof first - 1) {
    first[n] = name[n];
    ++n;
  }
  first[n] = '\0';
  if (name[n] == '\0') return nullptr;  // one word: already looked up
  return oapiGetVesselByName(first);
}

}  // namespace stored_name
