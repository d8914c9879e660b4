// The data of a viewer page: a recorded run turned into what the page plays. Poses are
// taken relative to a reference vessel here, in double precision; per-frame numbers are
// channels of a frame laid out by "layout" and packed by column into the blob (see
// page_codec.h), discrete values are lists of changes [[frame, value], ...], meshes are
// binary once per file.
//
//   {"format": 2, "reference": "STATION", "frames": n,
//    "layout": {"width": w, "head": {"t": 0, "refPos": 1, "refVel": 4, "refQuat": 7},
//               "vessels": [{"present": c, "pos": c, "quat": c, "vel": c,
//                            "anim": [c, count], "beacons": [c, count], "grapple": c,
//                            "thrusters": [c, count], "camera": c}]},   (c: first column)
//    "columns": [descriptor per column],
//    "meshes": [{"groups": [{"vertices": n, "p": at, "n": at, "indices": m, "i": at,
//                            "wide": bool, "material": k}], "materials": [..]}],
//    "vessels": [{"name", "class", "scenes": [{"from": frame, "meshes", "initial",
//                 "components", "beacons", "thrusters"}], "held", "status", "glowing",
//                 "reached", "lost", "emissive": changes}],
//    "hud": {"commands": [[..], ..], "lists": {"at": a, "changes": n, "ints": m}},
//           (at `at` in the blob, m int32: per change of the display list the frame, then
//            the first k commands kept, the last j kept, the count put between, the put
//            commands' indices: the list before is its first k, these, its last j)
//    "timeline": [{"t", "vessel", "text"}],
//    "plots": the plots panel's charts, their curves in the blob (packed_plots.h), when given,
//    "blob": base64 of the zlib-packed blob}
//
// A frame of the layout is `width` numbers: the head (time, the reference vessel's global
// position, velocity and attitude, which an orbit frame needs) and per vessel whether it
// is there, its pose relative to the reference, its velocity relative to the reference in
// the reference's frame, its animation states, beacons (active, r, g, b, x, y, z),
// end effector (position, direction, rotation), thruster levels and camera (offset,
// direction, tilt). Absent vessels repeat their nearest values. The page holds this data
// packed further, its header deflated too (PackedPageData in page_codec.h).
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
  // The plots panel's charts (PlotPageData), when the page shows them: their curves go into
  // the blob as columns (packed_plots.h), as "plots".
  std::optional<nlohmann::json> plots;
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
