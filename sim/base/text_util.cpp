/*
 * Reads and checks text by ASCII rules that ignore the locale: the same two small helpers decide
 * what a blank is and fold case for trimming, splitting, comparing and hashing. Returned views
 * point into the caller's text, which must outlive them. The number parsers trim first and then
 * demand that from_chars use up the whole word; ParseVec3 builds on FirstWord and ParseDouble. The
 * file lookup walks down from the root one path component at a time.
 */
#include "sim/base/text_util.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace sim {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Bytes outside A-Z pass unchanged, so UTF-8 sequences stay intact and accented letters still
// differ by case.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// Folds with the same LowerAscii as EqualsNoCase; changing one alone would break containers keyed
// by both.
size_t HashNoCase(std::string_view s) {
  // FNV-1a over the folded bytes.
  uint64_t h = 14695981039346656037ull;
  for (char c : s) {
    // Without the cast, a negative char would sign-extend and flip the upper bits of h too.
    h ^= static_cast<unsigned char>(LowerAscii(c));
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::vector<std::string_view> SplitWords(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    // After trailing blanks start equals i, at the end of s, and no empty word is added.
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

std::string_view FirstWord(std::string_view s) {
  size_t start = 0;
  while (start < s.size() && IsBlank(s[start])) ++start;
  size_t end = start;
  while (end < s.size() && !IsBlank(s[end])) ++end;
  return s.substr(start, end - start);
}

std::optional<double> ParseDouble(std::string_view s) {
  s = Trim(s);
  // from_chars takes a minus sign but no plus.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars accepts "nan" and "inf", hence the finite check; "1.5x" fails because end stops at
  // the x.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string NumberProblem(std::string_view word) {
  std::string_view s = Trim(word);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Even when the value is out of range, from_chars sets end past the matched digits, so 1e400
  // counts as whole while 1e400x does not.
  const bool whole = !s.empty() && end == s.data() + s.size();
  const std::string shown = "'" + Printable(Trim(word)) + "'";
  if (whole && ec == std::errc::result_out_of_range) return shown + " is too large for a number";
  if (whole && ec == std::errc() && !std::isfinite(value)) return shown + " is not a finite number";
  return shown + " is not a number";
}

std::optional<int> ParseInt(std::string_view s) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // "3.5" is refused here, as parsing stops at the point; a value outside int sets ec.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<Vec3Parse> ParseVec3(std::string_view s) {
  // Word by word into a fixed array (a fourth word is enough to refuse the line): every
  // vessel of a scene has its RPOS and RVEL, and a list per line would be heap work for each.
  std::string_view words[4];
  size_t count = 0;
  for (std::string_view rest = s; count < 4;) {
    const std::string_view word = FirstWord(rest);
    if (word.empty()) break;
    words[count++] = word;
    // Drops the leading blanks along with the word: for "  1 2 3" the word "1" starts at offset 2,
    // so 3 bytes go and " 2 3" remains.
    rest.remove_prefix(static_cast<size_t>(word.data() + word.size() - rest.data()));
  }
  if (count != 3) return std::nullopt;
  auto x = ParseDouble(words[0]), y = ParseDouble(words[1]), z = ParseDouble(words[2]);
  if (!x || !y || !z) return std::nullopt;
  return Vec3Parse{*x, *y, *z};
}

std::string Printable(std::string_view s, size_t maxChars) {
  std::string out;
  for (char c : s.substr(0, maxChars)) {
    const auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7F) ? '?' : c;
  }
  if (s.size() > maxChars) out += "...";
  return out;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last byte needed is at i + extra: a lone E2 82 has size 2 and extra 2, so it is refused
    // before s[2] is read.
    if (i + extra >= s.size()) return false;  // cut short
    for (int k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr uint32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 decodes to 0, below 0x80) and surrogates (ED A0 80 decodes to
    // 0xD800).
    if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool IsTextLine(std::string_view s) {
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t') return false;
    if (u == 0x7F) return false;
  }
  return IsValidUtf8(s);
}

std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& root,
                                                    std::string_view relative) {
  namespace fs = std::filesystem;
  std::vector<std::string> parts;
  std::string current;
  for (char c : relative) {
    if (c == '\\' || c == '/') {
      // Empty components are dropped, so a leading or doubled separator has no effect and the path
      // stays relative to root.
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  if (parts.empty()) return std::nullopt;

  fs::path at = root;
  std::error_code ec;
  for (const std::string& part : parts) {
    if (part == "..") return std::nullopt;  // stay below the root
    fs::path exact = at / part;
    if (fs::exists(exact, ec)) {
      at = exact;
      continue;
    }
    std::optional<fs::path> found;
    // A directory that cannot be listed sets ec, which ends the loop with nothing found.
    for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
      if (EqualsNoCase(it->path().filename().string(), part)) {
        found = it->path();
        break;
      }
    }
    if (!found) return std::nullopt;
    at = *found;
  }
  // The last component may have matched a directory, which is no result.
  if (!fs::is_regular_file(at, ec)) return std::nullopt;
  return at;
}

}  // namespace sim
