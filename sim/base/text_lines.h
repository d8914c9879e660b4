// Text files as users' editors write them: lines ended by LF, CR LF or a lone CR (old Mac
// editors), perhaps behind a UTF-8 byte-order mark. Every reader of scenario and script
// files splits them here, so that both kinds read alike; a writer gives back what was read.
#pragma once

#include <string_view>
#include <vector>

namespace sim {

enum class LineEnd { kLf, kCrLf, kCr };

struct TextLines {
  std::vector<std::string_view> lines;  // without their line ends; views into the text
  LineEnd end = LineEnd::kLf;           // the first line end of the text (LF when none)
  bool byteOrderMark = false;           // the text began with one (it is not in a line)
};

// The lines of text. A line end at the very end of the text makes no empty line after it.
inline TextLines SplitTextLines(std::string_view text) {
  TextLines out;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    out.byteOrderMark = true;
    text.remove_prefix(3);
  }
  bool seenEnd = false;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) {
      out.lines.push_back(text.substr(at));
      break;
    }
    out.lines.push_back(text.substr(at, end - at));
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    if (!seenEnd) {
      out.end = crlf ? LineEnd::kCrLf : text[end] == '\r' ? LineEnd::kCr : LineEnd::kLf;
      seenEnd = true;
    }
    at = end + (crlf ? 2 : 1);
  }
  return out;
}

inline const char* LineEndText(LineEnd end) {
  switch (end) {
    case LineEnd::kCrLf:
      return "\r\n";
    case LineEnd::kCr:
      return "\r";
    case LineEnd::kLf:
      break;
  }
  return "\n";
}

}  // namespace sim
