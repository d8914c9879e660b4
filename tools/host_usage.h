// The declarations of host/ that the module never uses. host/ declares the simulator's
// interface as the module sees it, and only what the module calls: each function and
// method declared there is one the stand-in must implement. A callback (a clbk* virtual)
// is used when the module overrides it. Functions that host/ defines inline are its own
// helpers, not calls into the simulator; macros, types, constants and enum values are not
// looked at.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace treecheck {

struct HostDeclaration {
  std::string file;  // relative to the top
  int line = 0;      // 1-based, of the name
  std::string name;
  std::string scope;  // the class that declares it; empty for a free function
  bool callback = false;
};

// The functions and methods declared, without a body, by every header under root/host.
std::vector<HostDeclaration> ReadHostDeclarations(const std::filesystem::path& root);

// The product folders of the module side: all but host/ itself, the stand-in, the
// command line and the meshes.
std::vector<std::string> ModuleFolders(const std::filesystem::path& root);

// The declarations whose name appears nowhere in the code of the module side.
std::vector<HostDeclaration> UnusedHostDeclarations(const std::filesystem::path& root);

// Prints one line per unused declaration; returns their number.
int ReportUnusedHostDeclarations(const std::filesystem::path& root, std::ostream& out);

}  // namespace treecheck
