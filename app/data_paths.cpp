/*
 * Settles the folders for data, module and viewer: an environment variable wins, then a build-time
 * default or a folder beside the executable.
 */
#include "app/data_paths.h"

#include <cstdlib>
#include <system_error>

namespace app {
namespace {

// An empty variable counts as unset.
std::filesystem::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

// If the link cannot be read the path is empty, and "Modules" and "viewer" are then relative to
// the current folder.
std::filesystem::path ExecutableDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

DataPaths FindDataPaths() {
  DataPaths paths;
  paths.dataRoot = FromEnvironment("VEXA_DATA_ROOT");
  if (paths.dataRoot.empty()) paths.dataRoot = VEXA_DEFAULT_DATA_ROOT;

  paths.moduleDir = FromEnvironment("VEXA_MODULE_DIR");
  if (paths.moduleDir.empty()) {
    const std::filesystem::path beside = ExecutableDir() / "Modules";
    std::error_code ec;
    // The error code keeps a missing folder from throwing; it just selects the build's default.
    paths.moduleDir = std::filesystem::is_directory(beside, ec)
                          ? beside
                          : std::filesystem::path(VEXA_DEFAULT_MODULE_DIR);
  }
  paths.viewerDir = FromEnvironment("VEXA_VIEWER_DIR");
  if (paths.viewerDir.empty()) paths.viewerDir = ExecutableDir() / "viewer";
  return paths;
}

}  // namespace app
