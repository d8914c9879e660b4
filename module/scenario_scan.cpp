/*
 * Matches a line's key and converts the text behind it, storing a number only after its checks
 * pass.
 */
#include "module/scenario_scan.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace scenario {

bool MatchesKey(const char* line, const char* key) {
  for (; *key != '\0'; ++line, ++key) {
    if (*line == '\0') return false;
    // A plain char may be negative, which toupper does not accept.
    const int a = std::toupper(static_cast<unsigned char>(*line));
    const int b = std::toupper(static_cast<unsigned char>(*key));
    if (a != b) return false;
  }
  return true;
}

bool ScanInt(const char* text, int& value) {
  char* end = nullptr;
  // strtol never clears errno, so a stale ERANGE would reject a good number.
  errno = 0;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

int ScanDoubles(const char* text, double* const* fields, int count) {
  int stored = 0;
  for (; stored < count; ++stored) {
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    // With count 3, "1 2 x" stores 1 and 2, stops at x and returns 2.
    if (end == text || !std::isfinite(parsed)) break;
    *fields[stored] = parsed;
    text = end;
  }
  return stored;
}

}  // namespace scenario
