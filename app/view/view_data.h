// The data of a viewer page: a recorded run turned into what the page plays. Poses are
// taken relative to a reference vessel here, in double precision; per-frame values are
// kept as flat tracks (one row per frame, or a single row when a value never changes),
// discrete ones as lists of changes, meshes once per file.
//
//   {"reference": "STATION", "t": [t0, t1, ...],
//    "meshes": [MeshJson...],
//    "vessels": [{"name", "class", "present": [[first, last], ...],
//                 "scenes": [{"from": frame, "meshes": [{"mesh": i, "offset", "visibility"}],
//                             "initial": [..], "components": [..], "beacons": [..]}],
//                 "pos": {"stride": 3, "rows": [...]}, "quat": {..4..}, "anim": {..},
//                 "beacons": {"stride": 7 per beacon: active, r, g, b, x, y, z},
//                 "grapple": {..9..}, "held": [[frame, name or null], ...],
//                 "status": [[frame, [main, control, camera]], ...],
//                 "glowing": [[frame, name or null], ...]}],
//    "timeline": [{"t", "vessel", "text"}]}
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/trace/trace_reader.h"

namespace app {

struct PageSettings {
  std::optional<std::string> reference;  // none: the first arm's core ship, else the first vessel
  std::filesystem::path meshDir;         // where the scenes' mesh files are found
  // A longer run is shown at every k-th frame (the page interpolates between frames).
  size_t maxFrames = 20000;
};

struct PageData {
  nlohmann::json data;
  std::string reference;
  size_t frames = 0;                  // frames the page holds
  std::vector<std::string> warnings;  // meshes that could not be read, vessels without scene
};

// Throws sim::InputError (file, 0) when the reference vessel is not in the run.
PageData MakePageData(const RecordedRun& run, const PageSettings& settings,
                      const std::string& traceFile);

}  // namespace app
