/*
 * Matches a scenario line's key as a prefix without regard to case. The values after it are then
 * read one by one. A failed number sets the scanner's text to null, so later reads fail too and
 * outputs not reached keep their values.
 */
#include "base/scenario_scan.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace scenario {

bool MatchesKey(const char* line, const char* key) {
  if (!line || !key) return false;
  for (; *key != '\0'; ++line, ++key) {
    if (*line == '\0') return false;
    const int a = std::toupper(static_cast<unsigned char>(*line));
    const int b = std::toupper(static_cast<unsigned char>(*key));
    if (a != b) return false;
  }
  return true;
}

const char* ValuesAfterKey(const char* line, const char* key) {
  if (!MatchesKey(line, key)) return nullptr;
  while (*key != '\0') ++line, ++key;
  return line;
}

// strtol and strtod report overflow instead of leaving it undefined, as sscanf does.
bool NumberScanner::Int(int& value, int min, int max) {
  if (!text_) return false;
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text_, &end, 10);
  // Beyond the range of long, strtol returns its largest or smallest value, which may equal max or
  // min, so errno is tested too.
  if (end == text_ || errno == ERANGE || parsed < min || parsed > max) {
    text_ = nullptr;
    return false;
  }
  value = static_cast<int>(parsed);
  text_ = end;
  return true;
}

bool NumberScanner::Double(double& value) {
  if (!text_) return false;
  char* end = nullptr;
  const double parsed = std::strtod(text_, &end);
  // Overflow gives an infinity, and strtod also accepts the words inf and nan.
  if (end == text_ || !std::isfinite(parsed)) {
    text_ = nullptr;
    return false;
  }
  value = parsed;
  text_ = end;
  return true;
}

int NumberScanner::Doubles(double* const* fields, int count) {
  int stored = 0;
  while (stored < count && Double(*fields[stored])) ++stored;
  return stored;
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

// The cut to size - 1 characters comes before the trailing trim: " ab cd" with size 4 is cut to
// "ab " and stored as "ab". Blank text leaves the buffer untouched.
bool ScanText(const char* text, char* buffer, size_t size) {
  if (!text || !buffer || size == 0) return false;
  while (IsBlank(*text)) ++text;
  size_t n = 0;
  while (n + 1 < size && text[n] != '\0') ++n;
  while (n > 0 && IsBlank(text[n - 1])) --n;
  if (n == 0) return false;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return true;
}

bool ScanInt(const char* text, int& value) { return NumberScanner(text).Int(value); }

int ScanDoubles(const char* text, double* const* fields, int count) {
  return NumberScanner(text).Doubles(fields, count);
}

}  // namespace scenario
