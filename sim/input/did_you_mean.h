// The nearest of a list of names to a word that is none of them, for "did you mean"
// messages: a slip of one or two letters (a letter left out, doubled, swapped or wrong)
// finds the name meant; a word that is far from every name finds none.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The name nearest to word (without regard to case), if it is near enough to be the one
// meant; the first of equally near names.
std::optional<std::string> NearestName(std::string_view word,
                                       const std::vector<std::string>& names);

// " (did you mean X?)" for the nearest name, else the empty text.
std::string DidYouMean(std::string_view word, const std::vector<std::string>& names);

}  // namespace sim
