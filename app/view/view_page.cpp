/*
 * Puts the viewer page together from a template, a script and the run's data as JSON.
 * LoadViewerParts reads the first two from disk and ComposePage fills the template's three
 * markers. Each text is made fit for its place: the title is escaped for HTML, '<' in the data is
 * written as a JSON escape, and a script that could end its own element is refused.
 */
#include "app/view/view_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "sim/base/file_io.h"
#include "sim/base/text_util.h"

namespace app {
namespace {

constexpr const char* kTitleMarker = "{{TITLE}}";
constexpr const char* kScriptMarker = "{{SCRIPT}}";
constexpr const char* kDataMarker = "{{DATA}}";

std::string ReadPart(const std::filesystem::path& file) {
  std::error_code ec;
  // With an error code this returns false for a missing or unreadable path instead of throwing, so
  // such cases get the message below.
  if (!std::filesystem::is_regular_file(file, ec)) {
    throw std::runtime_error(
        fmt::format("{}: missing; the viewer page is built with the project once scripts/setup has "
                    "installed its npm packages (then build again)",
                    file.string()));
  }
  return sim::ReadWholeFile(file, "viewer page part");
}

bool ContainsNoCase(const std::string& text, const std::string& what) {
  return sim::ToLower(text).find(sim::ToLower(what)) != std::string::npos;
}

struct Slot {
  // Offset of the marker in the unfilled template.
  size_t at;
  const char* marker;
  const std::string* text;
};

}  // namespace

std::string LoadViewerScript(const std::filesystem::path& file) {
  std::string script = ReadPart(file);
  // HTML ends a script element at this text in any letter case, even inside a JavaScript string,
  // so the rest of the script would show up as page content.
  if (ContainsNoCase(script, "</script"))
    throw std::runtime_error(file.string() + ": holds \"</script\", cannot be embedded");
  return script;
}

ViewerParts LoadViewerParts(const std::filesystem::path& dir) {
  ViewerParts parts{ReadPart(dir / "page.html"), LoadViewerScript(dir / "viewer.js")};
  return parts;
}

std::string EscapeHtml(const std::string& text) {
  std::string out;
  // One pass over the input, so the '&' of an entity just added is not escaped again: "a<b" gives
  // "a&lt;b".
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ComposePage(const ViewerParts& parts, const std::string& title,
                        const std::string& dataJson) {
  // '<' occurs in JSON only inside strings, where \u003c means the same.
  std::string data;
  data.reserve(dataJson.size());
  for (char c : dataJson) {
    if (c == '<')
      data += "\\u003c";
    else
      data += c;
  }
  // Every marker is found in the template before anything is filled in, so that text
  // that looks like a marker (a vessel's name, say) stays as it is.
  const std::string escapedTitle = EscapeHtml(title);
  const std::string& escapedData = data;
  std::vector<Slot> slots;
  for (const auto& [marker, text] :
       {std::pair{kTitleMarker, &escapedTitle}, std::pair{kScriptMarker, &parts.script},
        std::pair{kDataMarker, &escapedData}}) {
    // Only the first occurrence is filled; a repeated marker would stay in the page as text.
    const size_t at = parts.page.find(marker);
    if (at == std::string::npos)
      throw std::runtime_error(std::string("the page template has no ") + marker);
    slots.push_back({at, marker, text});
  }
  // Sorted by offset, so the template may hold the markers in any order while the copy below runs
  // forward only.
  std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.at < b.at; });
  std::string page;
  page.reserve(parts.page.size() + parts.script.size() + data.size() + escapedTitle.size());
  size_t from = 0;
  for (const Slot& s : slots) {
    page.append(parts.page, from, s.at - from);
    page += *s.text;
    // Skips the marker itself. For "a{{TITLE}}b" the marker is at 1 and 9 long, so copying resumes
    // at 10 with "b".
    from = s.at + std::string_view(s.marker).size();
  }
  page.append(parts.page, from, std::string::npos);
  return page;
}

}  // namespace app
