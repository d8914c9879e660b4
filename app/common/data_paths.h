// Where vexa-sim finds its data (config/, meshes/, scenarios/) and the arm module.
#pragma once

#include <filesystem>

namespace app {

struct DataPaths {
  // env VEXA_DATA_ROOT, else <exe dir>/../share/vexa when installed, else the source tree
  std::filesystem::path dataRoot;
  // env VEXA_MODULE_DIR, else <exe dir>/Modules, else <exe dir>/../lib/vexa/Modules when
  // installed, else the build's
  std::filesystem::path moduleDir;
  // the viewer page's parts: env VEXA_VIEWER_DIR, else <exe dir>/viewer, else
  // <exe dir>/../share/vexa/viewer when installed
  std::filesystem::path viewerDir;
  std::filesystem::path DemoScenario() const { return dataRoot / "scenarios" / "demo.scn"; }
  std::filesystem::path DemoScript() const { return dataRoot / "scenarios" / "demo.vxs"; }
  // A scenario or script named on the command line: from the current folder; a relative
  // path that is not there is looked for under the data root, then in its scenarios/.
  std::filesystem::path FindInput(const std::filesystem::path& given) const;
};

DataPaths FindDataPaths();

}  // namespace app
