// Reading the arm's scenario lines, for the vessel's own keys and for its members': a key
// is recognised at the start of a line without regard to case over the key's length, and
// its numbers are scanned from the character right after it. A number that fails to scan
// ends the scan; the ones before it stay stored, the field it was meant for and every
// later one keep their values.
#pragma once

#include <climits>
#include <cstddef>

namespace scenario {

// True when line begins with key, compared without regard to case over the key's length.
bool MatchesKey(const char* line, const char* key);

// The text right after key when line begins with it (MatchesKey), else null.
const char* ValuesAfterKey(const char* line, const char* key);

// Reads the numbers of one line in order. Once a read has failed every later read fails
// too, so a line cut short or spoilt in the middle never shifts values into the wrong
// fields.
class NumberScanner {
 public:
  explicit NumberScanner(const char* text) : text_(text) {}

  // One decimal integer ("%d") within min..max. One that is missing, does not fit an int
  // or lies outside min..max fails to scan, and value keeps what it had.
  bool Int(int& value, int min = INT_MIN, int max = INT_MAX);
  // One number ("%lf"). A value that is not finite (nan, inf, or out of range) fails to
  // scan: geometry or motion built on it would be meaningless.
  bool Double(double& value);
  // Up to count numbers into the fields in order; returns how many were stored.
  int Doubles(double* const* fields, int count);

 private:
  const char* text_;  // where the next number starts; null once a read has failed
};

// The rest of a line as text (a vessel's name may hold blanks): blanks at both ends
// trimmed, cut to size - 1 characters (and trimmed again where the cut ends on a blank),
// always terminated. Text of nothing but blanks fails to scan and leaves buffer as it was.
// The text is copied, never used as a format.
bool ScanText(const char* text, char* buffer, size_t size);

// One integer from text (NumberScanner::Int without limits).
bool ScanInt(const char* text, int& value);
// Up to count numbers from text (NumberScanner::Doubles).
int ScanDoubles(const char* text, double* const* fields, int count);

}  // namespace scenario
