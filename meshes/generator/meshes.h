// The meshes the project ships, each built from code so that the files can be made again.
#pragma once

#include "sim/visual/mesh_model.h"

namespace meshgen {

// The arm, in mesh units (a tenth of the arm's size at scale factor 1), modelled with
// every joint at its stow angle; 112 groups in the joint assignment the module animates.
sim::MeshModel ArmMesh();

// The platforms under the arm: metres, arm frame (arm base at the origin, platform below).
sim::MeshModel RailPlatform1();
sim::MeshModel RailPlatform2();
sim::MeshModel CustomPlatform1();
sim::MeshModel CustomPlatform2();
sim::MeshModel CustomPlatform3();

// Generic vessels, metres.
sim::MeshModel StationMesh();
sim::MeshModel CargoMesh();
sim::MeshModel TugMesh();

}  // namespace meshgen
