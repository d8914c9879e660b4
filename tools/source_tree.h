// Reading the product sources of a tree for the layout checks: which files belong to the
// product, and their text with comments (and, on request, string contents) blanked out so
// that a name in a comment or a message never counts as code. Line numbers are kept.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace treecheck {

// The .h and .cpp files of the product, relative to root with '/' separators, sorted:
// everything but build folders, tests, benchmarks, fuzz targets, the viewer, docs, these
// tools, node_modules and hidden folders. With topFolders non-empty, only files under
// those top-level folders.
std::vector<std::string> ProductSources(const std::filesystem::path& root,
                                        const std::vector<std::string>& topFolders = {});

// The top-level folders that ProductSources would look into, sorted.
std::vector<std::string> ProductFolders(const std::filesystem::path& root);

// The file's text; throws std::runtime_error naming the file when it cannot be read.
std::string ReadText(const std::filesystem::path& file);

// The text with every comment replaced by spaces (newlines kept); with blankStrings, the
// contents of string and character literals too (their quotes stay).
std::string BlankComments(std::string_view text, bool blankStrings);

// The folder of a relative file path ("sim/world/x.h" -> "sim/world"); "." at the top.
std::string FolderOf(const std::string& relativeFile);

}  // namespace treecheck
