/*
 * Turns a mesh into what the viewer page draws. MeshBinary puts each group's indices, positions
 * and normals into the caller's blob and returns JSON with their offsets, which mean something
 * only together with that blob. Materials adds the colours as rounded numbers in the JSON itself.
 */
#include "app/view/mesh_json.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

using json = nlohmann::json;

constexpr int kPositionDecimals = 5;  // mesh units: 10 um on the arm's 0.1 m units
constexpr int kNormalDecimals = 3;
constexpr int kColourDecimals = 3;

json Colour(const COLOUR4& c) {
  return {Rounded(c.r, kColourDecimals), Rounded(c.g, kColourDecimals),
          Rounded(c.b, kColourDecimals), Rounded(c.a, kColourDecimals)};
}

}  // namespace

double Rounded(double x, int decimals) {
  // Halves go away from zero. For x = -0.0004 and 3 decimals the scaled -0.4 rounds to -0, which
  // equals 0 and so is returned as plain 0.0.
  const double scale = std::pow(10.0, decimals);
  const double r = std::round(x * scale) / scale;
  return r == 0 ? 0.0 : r;  // no "-0"
}

json Materials(const sim::MeshModel& mesh) {
  json materials = json::array();
  for (const sim::MeshMaterial& m : mesh.materials) {
    const MATERIAL& c = m.colours;
    materials.push_back({{"diffuse", Colour(c.diffuse)},
                         {"ambient", Colour(c.ambient)},
                         {"specular", Colour(c.specular)},
                         {"emissive", Colour(c.emissive)},
                         {"power", Rounded(c.power, 2)}});
  }
  return materials;
}

json MeshBinary(const sim::MeshModel& mesh, Blob& blob) {
  json groups = json::array();
  for (const sim::MeshGroup& g : mesh.groups) {
    std::vector<float> p;
    std::vector<int8_t> n;
    p.reserve(g.vertices.size() * 3);
    n.reserve(g.vertices.size() * 3);
    for (const NTVERTEX& v : g.vertices) {
      for (float x : {v.x, v.y, v.z}) p.push_back(x);
      // Without the clamp, a normal slightly longer than 1 could pass 127 and overflow the byte.
      // 0.5 gives 63.5, stored as 64; -1 gives -127.
      for (float x : {v.nx, v.ny, v.nz})
        n.push_back(static_cast<int8_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 127.0f)));
    }
    // The number of vertices decides, not that of indices: with 65535 vertices the highest valid
    // index is 65534, which fits 16 bits.
    const bool wide = g.vertices.size() > 65535;
    size_t indices = 0;
    if (wide) {
      std::vector<uint32_t> i(g.indices.begin(), g.indices.end());
      indices = blob.Add(i);
    } else {
      std::vector<uint16_t> i(g.indices.begin(), g.indices.end());
      indices = blob.Add(i);
    }
    const DWORD material = mesh.ResolvedMaterial(g);
    // Braced lists are evaluated left to right, so positions enter the blob before normals, both
    // after the indices added above.
    groups.push_back({{"vertices", g.vertices.size()},
                      {"p", blob.Add(p)},
                      {"n", blob.Add(n)},
                      {"indices", g.indices.size()},
                      {"i", indices},
                      {"wide", wide},
                      {"material", material == SPEC_DEFAULT ? -1 : static_cast<int>(material)}});
  }
  return {{"groups", groups}, {"materials", Materials(mesh)}};
}

}  // namespace app
