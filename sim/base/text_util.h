// Small text helpers for reading users' files: trimming, comparison without regard to
// case, strict number parsing, UTF-8 checks and file lookup without regard to case.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Without leading and trailing blanks (space, tab, CR, LF, FF, VT).
std::string_view Trim(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
std::string ToLower(std::string_view s);
// A hash that agrees with EqualsNoCase: texts equal without regard to case hash alike.
size_t HashNoCase(std::string_view s);
// The two as function objects, for unordered containers keyed without regard to case.
struct NoCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return HashNoCase(s); }
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }
};

// Words separated by blanks.
std::vector<std::string_view> SplitWords(std::string_view s);
// The first of them (empty when there is none), without making the list: a scenario's key
// lines are read by their first word, a few for each of a scene's many vessels.
std::string_view FirstWord(std::string_view s);

// The whole text must be one finite number (after trimming); otherwise nullopt: "nan",
// "inf" and numbers past the range of a double (1e400) are not numbers to the stand-in.
std::optional<double> ParseDouble(std::string_view s);
// Why a word that ParseDouble refused is no number: "'nan' is not a finite number",
// "'1e400' is too large for a number", or "'x' is not a number".
std::string NumberProblem(std::string_view word);
std::optional<int> ParseInt(std::string_view s);
// Three numbers separated by blanks, and nothing else.
struct Vec3Parse {
  double x, y, z;
};
std::optional<Vec3Parse> ParseVec3(std::string_view s);

// Text from a user's file as a message may show it: at most maxChars bytes ("..." after a
// cut) and every control byte as '?', so that a message never drives the terminal.
std::string Printable(std::string_view s, size_t maxChars = 60);

// True for well-formed UTF-8 (no overlong forms, no surrogates, no code point past U+10FFFF).
bool IsValidUtf8(std::string_view s);
// A line is text when it holds no NUL, no control character but tab, and is valid UTF-8.
bool IsTextLine(std::string_view s);

// Looks up root/relative where relative may use '\' or '/' as separators and every
// component is matched without regard to case (an exact match wins). The file must exist.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& root,
                                                    std::string_view relative);

}  // namespace sim
