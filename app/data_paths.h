// Where vexa-sim finds its data (config/, meshes/, scenarios/) and the arm module.
#pragma once

#include <filesystem>

namespace app {

struct DataPaths {
  std::filesystem::path dataRoot;   // env VEXA_DATA_ROOT, else the source tree it was built from
  std::filesystem::path moduleDir;  // env VEXA_MODULE_DIR, else <exe dir>/Modules, else the build's
  std::filesystem::path viewerDir;  // the viewer page's parts: env VEXA_VIEWER_DIR, else <exe dir>/viewer
  std::filesystem::path DemoScenario() const { return dataRoot / "scenarios" / "demo.scn"; }
  std::filesystem::path DemoScript() const { return dataRoot / "scenarios" / "demo.vxs"; }
};

DataPaths FindDataPaths();

}  // namespace app
