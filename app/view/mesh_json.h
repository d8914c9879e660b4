// A mesh as the viewer page draws it: per group its vertex positions and normals (mesh
// frame, mesh units), its triangles as the file gives them (clockwise seen from outside)
// and its material, and the mesh's materials' colours. Numbers are rounded to what a
// picture shows, so the page stays small.
#pragma once

#include <nlohmann/json.hpp>

#include "sim/visual/mesh_model.h"

namespace app {

//   {"groups": [{"p": [x, y, z, ...], "n": [nx, ny, nz, ...], "i": [a, b, c, ...],
//                "material": 0}],     (0-based; -1: the default white)
//    "materials": [{"diffuse": [r, g, b, a], "ambient": [..], "specular": [..],
//                   "emissive": [..], "power": p}]}
nlohmann::json MeshJson(const sim::MeshModel& mesh);

// x rounded to a multiple of 10^-decimals.
double Rounded(double x, int decimals);

}  // namespace app
