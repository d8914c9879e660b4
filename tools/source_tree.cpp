/*
 * Selects the source files of a tree and prepares their text for scanning. ProductSources and
 * ProductFolders apply the same name filters at the top level, so folder names from one can be
 * passed to the other. ReadText loads a file unchanged, and BlankComments then overwrites parts of
 * a copy without changing its length, so offsets and line numbers still fit the file.
 */
#include "tools/source_tree.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace treecheck {

namespace {

// Folders at the top that are not product: tests and their kin, documents, these tools.
bool SkippedAtTop(const std::string& name) {
  static const char* const kNotProduct[] = {"tests", "bench", "fuzz", "viewer", "docs", "tools"};
  // A prefix test, so "build-debug" is skipped as well as "build".
  if (name.rfind("build", 0) == 0) return true;
  return std::find(std::begin(kNotProduct), std::end(kNotProduct), name) != std::end(kNotProduct);
}

bool SkippedAnywhere(const std::string& name) {
  return name.empty() || name[0] == '.' || name == "node_modules";
}

bool IsSource(const fs::path& file) {
  const std::string ext = file.extension().string();
  return ext == ".h" || ext == ".cpp";
}

}  // namespace

std::vector<std::string> ProductFolders(const fs::path& root) {
  std::vector<std::string> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && !SkippedAnywhere(name) && !SkippedAtTop(name)) {
      folders.push_back(name);
    }
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

std::vector<std::string> ProductSources(const fs::path& root,
                                        const std::vector<std::string>& topFolders) {
  std::vector<std::string> files;
  for (const fs::directory_entry& top : fs::directory_iterator(root)) {
    const std::string name = top.path().filename().string();
    // Files directly at the top belong to no folder, so they count only when no folders were asked
    // for.
    if (top.is_regular_file() && IsSource(top.path()) && topFolders.empty()) {
      files.push_back(name);
      continue;
    }
    if (!top.is_directory() || SkippedAnywhere(name) || SkippedAtTop(name)) continue;
    if (!topFolders.empty() &&
        std::find(topFolders.begin(), topFolders.end(), name) == topFolders.end()) {
      continue;
    }
    for (auto it = fs::recursive_directory_iterator(top.path());
         it != fs::recursive_directory_iterator(); ++it) {
      const std::string part = it->path().filename().string();
      if (it->is_directory()) {
        // Must happen before the loop's increment, which is what would descend into the folder.
        if (SkippedAnywhere(part)) it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file() && IsSource(it->path())) {
        files.push_back(it->path().lexically_relative(root).generic_string());
      }
    }
  }
  // Directory iteration has no specified order; sorting makes results repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A single pass in which each branch jumps past the whole comment or literal it recognizes. That
// is why "//" inside a string starts no comment, and a quote inside a comment opens no string.
std::string BlankComments(std::string_view text, bool blankStrings) {
  std::string out(text);
  const size_t n = out.size();
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < n; ++k) {
      if (out[k] != '\n') out[k] = ' ';
    }
  };
  size_t i = 0;
  while (i < n) {
    const char c = out[i];
    if (c == '/' && i + 1 < n && out[i + 1] == '/') {
      size_t end = i;
      // A backslash at the end of the line carries the comment on.
      while (end < n && out[end] != '\n') {
        // Steps over the backslash here and the newline below, so the loop does not stop at that
        // line end.
        if (out[end] == '\\' && end + 1 < n && out[end + 1] == '\n') ++end;
        ++end;
      }
      blank(i, end);
      i = end;
    } else if (c == '/' && i + 1 < n && out[i + 1] == '*') {
      const size_t close = out.find("*/", i + 2);
      const size_t end = close == std::string::npos ? n : close + 2;
      blank(i, end);
      i = end;
    } else if (c == 'R' && i + 1 < n && out[i + 1] == '"' &&
               (i == 0 ||
                !(std::isalnum(static_cast<unsigned char>(out[i - 1])) || out[i - 1] == '_'))) {
      // Raw string: R"delim( ... )delim"
      const size_t open = out.find('(', i + 2);
      if (open == std::string::npos) break;
      // For R"re(...)re" this is )re" and nothing shorter ends the literal, so quotes and
      // backslashes inside it have no effect.
      const std::string closing = ")" + out.substr(i + 2, open - (i + 2)) + "\"";
      const size_t close = out.find(closing, open + 1);
      const size_t end = close == std::string::npos ? n : close + closing.size();
      if (blankStrings) blank(i + 2, end - 1);
      i = end;
    } else if (c == '"' ||
               (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(out[i - 1]))))) {
      // A quote after a digit is a digit separator (1'000), not a character literal.
      size_t end = i + 1;
      while (end < n && out[end] != c && out[end] != '\n') end += out[end] == '\\' ? 2 : 1;
      // A backslash as the last character can carry end past the text, hence the min.
      if (blankStrings) blank(i + 1, std::min(end, n));
      i = end + 1;
    } else {
      ++i;
    }
  }
  return out;
}

std::string FolderOf(const std::string& relativeFile) {
  const std::string folder = fs::path(relativeFile).parent_path().generic_string();
  // A file such as "main.cpp" has an empty parent path; "." gives the top a printable name.
  return folder.empty() ? "." : folder;
}

}  // namespace treecheck
