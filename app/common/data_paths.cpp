/*
 * Settles the folders for data, module and viewer, and finds input files under the data root. For
 * each folder an environment variable wins, then come places relative to the executable; the data
 * and module folders end with a default fixed at build time.
 */
#include "app/common/data_paths.h"

#include <cstdlib>
#include <system_error>

namespace app {
namespace {

// A variable set to nothing counts as unset; both give an empty path, which the caller takes as a
// sign to look further.
std::filesystem::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

// The error code form does not throw: a path that is missing or cannot be examined is simply no
// folder.
bool IsFolder(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

}  // namespace

DataPaths FindDataPaths() {
  const std::filesystem::path exe = ExecutableDir();
  DataPaths paths;
  // An installed vexa-sim (bin/) finds its data in share/vexa and its module in lib/vexa.
  const std::filesystem::path installedData = exe.parent_path() / "share" / "vexa";
  const std::filesystem::path installedModules = exe.parent_path() / "lib" / "vexa" / "Modules";
  paths.dataRoot = FromEnvironment("VEXA_DATA_ROOT");
  if (paths.dataRoot.empty()) {
    // Tests for config/vessels rather than for share/vexa, so that a share/vexa folder without
    // vessel files is not taken as the data root.
    paths.dataRoot = IsFolder(installedData / "config" / "vessels")
                         ? installedData
                         : std::filesystem::path(VEXA_DEFAULT_DATA_ROOT);
  }
  paths.moduleDir = FromEnvironment("VEXA_MODULE_DIR");
  if (paths.moduleDir.empty()) {
    if (IsFolder(exe / "Modules")) {
      paths.moduleDir = exe / "Modules";
    } else if (IsFolder(installedModules)) {
      paths.moduleDir = installedModules;
    } else {
      paths.moduleDir = VEXA_DEFAULT_MODULE_DIR;
    }
  }
  paths.viewerDir = FromEnvironment("VEXA_VIEWER_DIR");
  if (paths.viewerDir.empty()) {
    // The folder beside the executable is also the answer when neither exists, so the result may
    // name a missing folder.
    paths.viewerDir = IsFolder(exe / "viewer") || !IsFolder(installedData / "viewer")
                          ? exe / "viewer"
                          : installedData / "viewer";
  }
  return paths;
}

// When nothing is found the path comes back as given, so callers must still expect opening it to
// fail. For example, "demo.scn" can resolve to scenarios/demo.scn under the data root.
std::filesystem::path DataPaths::FindInput(const std::filesystem::path& given) const {
  if (given.is_absolute() || std::filesystem::exists(given)) return given;
  for (const std::filesystem::path& p : {dataRoot / given, dataRoot / "scenarios" / given}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return given;
}

}  // namespace app
