// Reading the arm's scenario lines: a key is recognised at the start of a line without
// regard to case over the key's length, and its numbers are scanned from the character
// right after it. A number that fails to scan ends the scan; the ones before it stay
// stored, the field it was meant for keeps its value.
#pragma once

namespace scenario {

// True when line begins with key, compared without regard to case over the key's length.
bool MatchesKey(const char* line, const char* key);

// Scans one decimal integer ("%d"); false, and value unchanged, when none is there or it
// does not fit an int.
bool ScanInt(const char* text, int& value);

// Scans up to count numbers ("%lf" each) into the fields in order and returns how many
// were stored. A value that is not finite (nan, inf, or out of range) counts as a failed
// scan: geometry built on it would be meaningless.
int ScanDoubles(const char* text, double* const* fields, int count);

}  // namespace scenario
