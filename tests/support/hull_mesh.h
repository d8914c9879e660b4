// Meshes of long sparse triangles, as real satellite hulls are built: the nearest vertices
// of a point over the middle of a face are that face's far corners.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/host.h"

namespace hulltest {

struct TriangleMesh {
  std::vector<VECTOR3> vertices;
  std::vector<int> triangles;  // index triples
};

// A twelve-sided prism along x, `length` long, its side faces `apothem` from the axis, one
// of them facing -y (at y = -apothem, |z| up to apothem tan 15 deg). Each side face is two
// triangles from end to end, each end a fan of ten: 24 vertices, 44 triangles.
TriangleMesh PrismHull(double length, double apothem);

// The mesh as a .msh file of one group with one material.
std::string MeshText(const TriangleMesh& mesh);

// The bundled data (config/ and meshes/) copied under dir, for a test to add classes of its
// own next to the bundled ones (vexa-sim then runs with VEXA_DATA_ROOT=dir).
void CopyBundledData(const std::filesystem::path& dir);

}  // namespace hulltest
