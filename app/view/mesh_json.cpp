#include "app/view/mesh_json.h"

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
  const double scale = std::pow(10.0, decimals);
  const double r = std::round(x * scale) / scale;
  return r == 0 ? 0.0 : r;  // no "-0"
}

json MeshJson(const sim::MeshModel& mesh) {
  json groups = json::array();
  for (const sim::MeshGroup& g : mesh.groups) {
    std::vector<double> p, n;
    p.reserve(g.vertices.size() * 3);
    n.reserve(g.vertices.size() * 3);
    for (const NTVERTEX& v : g.vertices) {
      for (float x : {v.x, v.y, v.z}) p.push_back(Rounded(x, kPositionDecimals));
      for (float x : {v.nx, v.ny, v.nz}) n.push_back(Rounded(x, kNormalDecimals));
    }
    const DWORD material = mesh.ResolvedMaterial(g);
    groups.push_back({{"p", p},
                      {"n", n},
                      {"i", g.indices},
                      {"material", material == SPEC_DEFAULT ? -1 : static_cast<int>(material)}});
  }
  json materials = json::array();
  for (const sim::MeshMaterial& m : mesh.materials) {
    const MATERIAL& c = m.colours;
    materials.push_back({{"diffuse", Colour(c.diffuse)},
                         {"ambient", Colour(c.ambient)},
                         {"specular", Colour(c.specular)},
                         {"emissive", Colour(c.emissive)},
                         {"power", Rounded(c.power, 2)}});
  }
  return {{"groups", groups}, {"materials", materials}};
}

}  // namespace app
