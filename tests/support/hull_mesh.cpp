/*
 * Generates a closed twelve-sided prism as two rings of corners and index triples, writes a mesh
 * as text, and copies bundled data into a directory.
 */
#include "tests/support/hull_mesh.h"

#include <cmath>
#include <numbers>
#include <sstream>

namespace hulltest {

TriangleMesh PrismHull(double length, double apothem) {
  constexpr int kSides = 12;
  constexpr double kPi = std::numbers::pi;
  // A corner lies farther from the axis than the middle of a face: apothem 2.1 gives 2.1 / cos 15
  // deg = 2.174.
  const double radius = apothem / std::cos(kPi / kSides);
  TriangleMesh m;
  for (int end = 0; end < 2; ++end) {
    const double x = end == 0 ? -0.5 * length : 0.5 * length;
    for (int j = 0; j < kSides; ++j) {
      // The corners sit half a face off the face normals, which start at -y.
      const double phi = -0.5 * kPi + kPi / kSides + j * 2.0 * kPi / kSides;
      // Corner 0 is at -75 deg and corner 11 at 255, the same as -105, so the face between them
      // looks to -y.
      m.vertices.push_back({x, radius * std::sin(phi), radius * std::cos(phi)});
    }
  }
  for (int j = 0; j < kSides; ++j) {
    // Ring a is the -x end (0 to 11), ring b the +x end (12 to 23); the modulo joins corner 11
    // back to 0.
    const int a0 = j, a1 = (j + 1) % kSides, b0 = kSides + j, b1 = kSides + (j + 1) % kSides;
    m.triangles.insert(m.triangles.end(), {a0, a1, b1, a0, b1, b0});
  }
  for (int end = 0; end < 2; ++end) {
    for (int j = 1; j + 1 < kSides; ++j) {
      const int base = end * kSides;
      m.triangles.insert(m.triangles.end(), {base, base + j + 1, base + j});
    }
  }
  return m;
}

std::string MeshText(const TriangleMesh& mesh) {
  std::ostringstream m;
  m.precision(17);
  m << "MSHX1\nGROUPS 1\nMATERIAL 1\nGEOM " << mesh.vertices.size() << " "
    << mesh.triangles.size() / 3 << "\n";
  for (const VECTOR3& v : mesh.vertices) m << v.x << " " << v.y << " " << v.z << " 0 1 0 0 0\n";
  for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
    m << mesh.triangles[i] << " " << mesh.triangles[i + 1] << " " << mesh.triangles[i + 2] << "\n";
  }
  m << "MATERIALS 1\nhull\nMATERIAL hull\n0.8 0.8 0.8 1\n0.8 0.8 0.8 1\n0.2 0.2 0.2 1 10\n"
       "0.1 0.2 0.3 1\nTEXTURES 0\n";
  return m.str();
}

void CopyBundledData(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  const fs::path bundled = VEXA_DEFAULT_DATA_ROOT;
  fs::create_directories(dir);
  for (const char* part : {"config", "meshes"}) {
    // Throws when a file is already there, so dir must not hold an earlier copy.
    fs::copy(bundled / part, dir / part, fs::copy_options::recursive);
  }
}

}  // namespace hulltest
