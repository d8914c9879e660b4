// A mesh as the viewer page draws it: per group its vertex positions and normals (mesh
// frame, mesh units), its triangles as the file gives them (clockwise seen from outside)
// and its material, and the mesh's materials' colours (rounded to what a picture shows).
#pragma once

#include <nlohmann/json.hpp>

#include "app/view/page_codec.h"
#include "sim/visual/mesh_model.h"

namespace app {

// Its numbers go into the blob: positions as float32, normals as int8 (times 127), indices
// as uint16, or uint32 when `wide`; the JSON holds their offsets and the materials.
//   {"groups": [{"vertices": n, "p": at, "n": at, "indices": m, "i": at, "wide": false,
//                "material": 0}],     (0-based; -1: the default white)
//    "materials": [{"diffuse": [r, g, b, a], "ambient": [..], "specular": [..],
//                   "emissive": [..], "power": p}]}
nlohmann::json MeshBinary(const sim::MeshModel& mesh, Blob& blob);

// x rounded to a multiple of 10^-decimals.
double Rounded(double x, int decimals);

}  // namespace app
