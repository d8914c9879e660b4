/*
 * Reads a table of bodies, one "Name = GM [RADIUS]" per line, and finds them by name. Read hands
 * the file's text to Parse, which stops at the first bad line by throwing an InputError with file
 * and line number. Parse calls Find on the table built so far to refuse repeats.
 */
#include "sim/world/body_table.h"

#include <cmath>

#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"
#include "sim/base/text_util.h"

namespace sim {

BodyTable BodyTable::Parse(std::string_view text, const std::filesystem::path& file) {
  BodyTable table;
  table.file_ = file;
  // Always throws, so the code after a failed check may rely on it, as where gm and r are
  // dereferenced.
  auto fail = [&](int line, const std::string& what) {
    throw InputError({file.string(), line, what});
  };
  std::istringstream in{std::string(text)};
  int line = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++line;
    // Text from ';' on is dropped: "Rock = 5 20 ; note" leaves GM 5 and radius 20, and a line with
    // only a note is skipped.
    std::string_view s = Trim(std::string_view(raw).substr(0, raw.find(';')));
    if (s.empty()) continue;
    size_t eq = s.find('=');
    if (eq == std::string_view::npos) {
      fail(line, "expected 'Name = GM', got '" + std::string(s) + "'");
    }
    std::string_view name = Trim(s.substr(0, eq)), value = Trim(s.substr(eq + 1));
    if (name.empty() || SplitWords(name).size() != 1) {
      fail(line, "expected one word as the body's name, got '" + std::string(name) + "'");
    }
    const std::vector<std::string_view> words = SplitWords(value);
    if (words.size() > 2) {
      fail(line, "expected 'Name = GM [RADIUS]', got '" + std::string(s) + "'");
    }
    const std::string_view gmText = words.empty() ? value : words[0];
    auto gm = ParseDouble(gmText);
    if (!gm || !std::isfinite(*gm) || !(*gm > 0)) {
      fail(line, "GM of '" + std::string(name) +
                     "' must be a finite number above 0 (m^3/s^2), got '" + std::string(gmText) +
                     "'");
    }
    double radius = 0;
    if (words.size() == 2) {
      auto r = ParseDouble(words[1]);
      if (!r || !std::isfinite(*r) || *r < 0) {
        fail(line, "radius of '" + std::string(name) + "' must be a finite number of m, 0 or " +
                       "more, got '" + std::string(words[1]) + "'");
      }
      radius = *r;
    }
    // Find ignores case, so "Rock" and "ROCK" are the same body.
    if (table.Find(name) != nullptr) fail(line, "body '" + std::string(name) + "' is given twice");
    table.bodies_.push_back({std::string(name), *gm, radius});
  }
  return table;
}

BodyTable BodyTable::Read(const std::filesystem::path& file) {
  std::error_code ec;
  // An absent file is no error: the table is empty but keeps the path.
  if (!std::filesystem::exists(file, ec)) {
    BodyTable none;
    none.file_ = file;
    return none;
  }
  return Parse(ReadWholeFile(file, "body table"), file);
}

// The pointer refers into the table's own vector, so it must not outlive the table.
const BodyDef* BodyTable::Find(std::string_view name) const {
  for (const BodyDef& b : bodies_) {
    if (EqualsNoCase(b.name, name)) return &b;
  }
  return nullptr;
}

}  // namespace sim
