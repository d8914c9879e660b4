// Meshes of the generic vessels in the scenarios: a truss station, a cargo container and
// a small tug. Metres, vessel frame.
#include "meshes/generator/mesh_builder.h"
#include "meshes/generator/meshes.h"

namespace meshgen {

// A 60 m truss along z with three pressurised modules and two solar wings.
sim::MeshModel StationMesh() {
  MeshBuilder b;
  const int truss = b.AddMaterial("truss", {0.7f, 0.7f, 0.72f}, 0.3f, 20);
  const int module = b.AddMaterial("module", {0.9f, 0.9f, 0.88f}, 0.2f, 10);
  const int solar = b.AddMaterial("solar", {0.1f, 0.15f, 0.4f}, 0.6f, 40);
  const int stripe = b.AddMaterial("stripe", {0.8f, 0.2f, 0.15f}, 0.1f, 5);
  constexpr double kHalfLength = 30, kHalfWidth = 1.0;
  b.BeginGroup("longerons", truss);
  for (double x : {-kHalfWidth, kHalfWidth})
    for (double y : {-kHalfWidth, kHalfWidth}) b.Box({x, y, 0}, {0.06, 0.06, kHalfLength});
  b.BeginGroup("truss frames", truss);
  for (int i = 0; i <= 12; ++i) {
    const double z = -kHalfLength + 5.0 * i;
    for (double y : {-kHalfWidth, kHalfWidth}) b.Box({0, y, z}, {kHalfWidth, 0.04, 0.04});
    for (double x : {-kHalfWidth, kHalfWidth}) b.Box({x, 0, z}, {0.04, kHalfWidth, 0.04});
  }
  for (double z : {-15.0, 0.0, 15.0}) {
    b.BeginGroup("module", module);
    b.Cylinder({0, -3.2, z - 4}, {0, -3.2, z + 4}, 2.0, 20);
    b.BeginGroup("module band", stripe);
    b.Cylinder({0, -3.2, z - 0.2}, {0, -3.2, z + 0.2}, 2.03, 20);
    b.BeginGroup("module strut", truss);
    b.Box({0, -1.1 - 0.05, z}, {0.3, 0.1, 0.3});
  }
  for (double x : {-1.0, 1.0}) {
    b.BeginGroup("solar wing", solar);
    b.Box({x * 9.0, 0, kHalfLength - 3}, {7.5, 0.03, 2.5});
    b.BeginGroup("solar mast", truss);
    b.Box({x * 1.3, 0, kHalfLength - 3}, {0.3, 0.08, 0.08});
  }
  return b.Take();
}

// A 3 m container with a grapple pin on top.
sim::MeshModel CargoMesh() {
  MeshBuilder b;
  const int hull = b.AddMaterial("hull", {0.85f, 0.85f, 0.8f}, 0.2f, 10);
  const int frame = b.AddMaterial("frame", {0.4f, 0.42f, 0.45f}, 0.4f, 20);
  const int stripe = b.AddMaterial("stripe", {0.1f, 0.35f, 0.8f}, 0.1f, 5);
  b.BeginGroup("container", hull);
  b.Box({0, 0, 0}, {1.0, 1.0, 1.5});
  b.BeginGroup("corner blocks", frame);
  for (double x : {-1.0, 1.0})
    for (double y : {-1.0, 1.0})
      for (double z : {-1.5, 1.5}) b.Box({x, y, z}, {0.1, 0.1, 0.1});
  b.BeginGroup("band", stripe);
  b.Box({0, 0, 0}, {1.01, 1.01, 0.15});
  b.BeginGroup("grapple fixture", frame);
  b.Cylinder({0, 1.0, 0}, {0, 1.15, 0}, 0.25, 16);
  b.Cylinder({0, 1.15, 0}, {0, 1.4, 0}, 0.04, 8);
  return b.Take();
}

// A small tug: a cylindrical body, a nose with a docking ring, an engine bell and four
// thruster pods.
sim::MeshModel TugMesh() {
  MeshBuilder b;
  const int hull = b.AddMaterial("hull", {0.8f, 0.8f, 0.82f}, 0.3f, 20);
  const int engine = b.AddMaterial("engine", {0.25f, 0.25f, 0.27f}, 0.6f, 40);
  const int stripe = b.AddMaterial("stripe", {0.9f, 0.5f, 0.1f}, 0.1f, 5);
  b.BeginGroup("body", hull);
  b.Cylinder({0, 0, -2}, {0, 0, 2}, 1.0, 20);
  b.BeginGroup("nose", hull);
  b.Frustum({0, 0, 2}, {0, 0, 2.8}, 1.0, 0.5, 20);
  b.BeginGroup("docking ring", engine);
  b.Cylinder({0, 0, 2.8}, {0, 0, 3.0}, 0.45, 20);
  b.BeginGroup("engine bell", engine);
  b.Frustum({0, 0, -2}, {0, 0, -3.2}, 0.35, 0.8, 20);
  b.BeginGroup("thruster pods", engine);
  for (int k = 0; k < 4; ++k) {
    const double x = (k == 0) - (k == 1), y = (k == 2) - (k == 3);
    b.Box({x * 1.1, y * 1.1, 1.2}, {0.15, 0.15, 0.25});
  }
  b.BeginGroup("band", stripe);
  b.Cylinder({0, 0, 0.5}, {0, 0, 0.9}, 1.01, 20);
  return b.Take();
}

}  // namespace meshgen
