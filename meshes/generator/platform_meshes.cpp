// The platforms shown under the arm. Metres, in the arm's frame: the arm's base plate
// (0.3 m square at scale factor 1) sits at the origin and its feet reach down to
// y = -0.1, where every platform's top face lies.
#include "meshes/generator/mesh_builder.h"
#include "meshes/generator/meshes.h"

namespace meshgen {

namespace {

constexpr double kTop = -0.1;  // y of the platforms' top faces, m

struct PlatformMaterials {
  int deck, metal, dark, stripe;
};

PlatformMaterials AddMaterials(MeshBuilder& b) {
  return {b.AddMaterial("deck", {0.75f, 0.76f, 0.78f}, 0.2f, 10),
          b.AddMaterial("metal", {0.5f, 0.52f, 0.55f}, 0.5f, 30),
          b.AddMaterial("dark", {0.15f, 0.15f, 0.16f}, 0.1f, 5),
          b.AddMaterial("stripe", {0.95f, 0.75f, 0.1f}, 0.1f, 5)};
}

// A round mounting pad under the arm's base plate.
void MountingPad(MeshBuilder& b, const PlatformMaterials& mt, double height) {
  b.BeginGroup("mounting pad", mt.metal);
  b.Cylinder({0, kTop - height, 0}, {0, kTop, 0}, 0.35, 20);
}

}  // namespace

// A deck that slides on two rail shoes.
sim::MeshModel RailPlatform1() {
  MeshBuilder b;
  const PlatformMaterials mt = AddMaterials(b);
  MountingPad(b, mt, 0.1);
  b.BeginGroup("deck", mt.deck);
  b.Box({0, kTop - 0.2, 0}, {1.0, 0.1, 1.0});
  b.BeginGroup("deck edge stripe", mt.stripe);
  b.Box({0, kTop - 0.2, 1.005}, {1.0, 0.03, 0.005});
  for (double x : {-0.6, 0.6}) {
    b.BeginGroup("rail shoe", mt.dark);
    b.Box({x, kTop - 0.36, 0}, {0.15, 0.06, 0.8});
  }
  return b.Take();
}

// A carriage: a chassis on four wheels that ride the rail, with the rail beneath.
sim::MeshModel RailPlatform2() {
  MeshBuilder b;
  const PlatformMaterials mt = AddMaterials(b);
  MountingPad(b, mt, 0.15);
  b.BeginGroup("chassis", mt.deck);
  b.Box({0, kTop - 0.3, 0}, {0.6, 0.05, 0.9});
  for (double x : {-0.45, 0.45})
    for (double z : {-0.6, 0.6}) {
      b.BeginGroup("wheel", mt.dark);
      b.Cylinder({x - 0.05, kTop - 0.45, z}, {x + 0.05, kTop - 0.45, z}, 0.12, 16);
    }
  b.BeginGroup("rail", mt.metal);
  b.Box({0, kTop - 0.62, 0}, {0.55, 0.05, 2.0});
  b.BeginGroup("chassis stripe", mt.stripe);
  b.Box({0, kTop - 0.3, 0.905}, {0.6, 0.02, 0.005});
  return b.Take();
}

// A tall round pedestal.
sim::MeshModel CustomPlatform1() {
  MeshBuilder b;
  const PlatformMaterials mt = AddMaterials(b);
  b.BeginGroup("pedestal", mt.deck);
  b.Cylinder({0, kTop - 1.5, 0}, {0, kTop, 0}, 0.3, 20);
  b.BeginGroup("flange", mt.metal);
  b.Cylinder({0, kTop - 1.6, 0}, {0, kTop - 1.5, 0}, 0.6, 20);
  b.BeginGroup("pedestal stripe", mt.stripe);
  b.Cylinder({0, kTop - 0.25, 0}, {0, kTop - 0.15, 0}, 0.305, 20);
  return b.Take();
}

// A square tower of four legs with cross braces.
sim::MeshModel CustomPlatform2() {
  MeshBuilder b;
  const PlatformMaterials mt = AddMaterials(b);
  constexpr double kHeight = 2.0, kHalf = 0.4;
  b.BeginGroup("top plate", mt.deck);
  b.Box({0, kTop - 0.04, 0}, {0.5, 0.04, 0.5});
  for (double x : {-kHalf, kHalf})
    for (double z : {-kHalf, kHalf}) {
      b.BeginGroup("leg", mt.metal);
      b.Box({x, kTop - 0.08 - kHeight / 2, z}, {0.04, kHeight / 2, 0.04});
    }
  for (double y : {kTop - 0.6, kTop - 1.3}) {
    b.BeginGroup("brace", mt.dark);
    b.Box({0, y, -kHalf}, {kHalf, 0.025, 0.025});
    b.Box({0, y, kHalf}, {kHalf, 0.025, 0.025});
    b.Box({-kHalf, y, 0}, {0.025, 0.025, kHalf});
    b.Box({kHalf, y, 0}, {0.025, 0.025, kHalf});
  }
  return b.Take();
}

// A cantilever: a boom reaching out sideways from a foot, the arm at its tip.
sim::MeshModel CustomPlatform3() {
  MeshBuilder b;
  const PlatformMaterials mt = AddMaterials(b);
  b.BeginGroup("tip plate", mt.deck);
  b.Box({0, kTop - 0.1, 0}, {0.4, 0.1, 0.4});
  b.BeginGroup("cantilever", mt.metal);
  b.BoxAlong({0, kTop - 0.3, 0}, {-2.0, kTop - 1.0, 0}, 0.15, 0.15, {0, 0, 1});
  b.BeginGroup("foot", mt.dark);
  b.Box({-2.0, kTop - 1.1, 0}, {0.5, 0.1, 0.5});
  return b.Take();
}

}  // namespace meshgen
