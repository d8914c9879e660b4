#include "sim/input/did_you_mean.h"

#include <algorithm>
#include <cctype>

namespace sim {
namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits that turn a into b: letters put in, left out or changed, and two neighbours
// swapped, each one edit.
size_t Distance(std::string_view a, std::string_view b) {
  const size_t n = a.size(), m = b.size();
  std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      const size_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
          Lower(a[i - 2]) == Lower(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

// How many edits still make a slip rather than another word: one in a short name, two
// from five letters on, three from twelve.
size_t Slack(size_t length) { return length < 5 ? 1 : length < 12 ? 2 : 3; }

}  // namespace

std::optional<std::string> NearestName(std::string_view word,
                                       const std::vector<std::string>& names) {
  if (word.empty() || word.size() > 200) return std::nullopt;
  const std::string* best = nullptr;
  size_t bestDistance = 0;
  for (const std::string& name : names) {
    const size_t d = Distance(word, name);
    if (d > Slack(std::max(word.size(), name.size()))) continue;
    if (!best || d < bestDistance) {
      best = &name;
      bestDistance = d;
    }
  }
  if (!best) return std::nullopt;
  return *best;
}

std::string DidYouMean(std::string_view word, const std::vector<std::string>& names) {
  const std::optional<std::string> near = NearestName(word, names);
  return near ? " (did you mean " + *near + "?)" : "";
}

}  // namespace sim
