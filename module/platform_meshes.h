// The platform under the arm: five meshes to choose from (PLATFORM_MESH), each shown or
// hidden whole, and scaled with the arm.
#pragma once

#include "host/host.h"

constexpr int kPlatformCount = 5;

struct PlatformEntry {
  UINT meshIndex = 0;
  MESHHANDLE mesh = nullptr;  // null when the mesh file could not be loaded
  UINT groups[500] = {};
  char meshFile[256] = {};
  char label[256] = {};
};

struct PlatformMeshes {
  PlatformEntry entries[kPlatformCount] = {};
  int selected = 0;            // PLATFORM_MESH; a number without a mesh shows none
  UINT scaleAnimation = 0;     // scales the arm and its platform by SCALE_FACTOR
  UINT prescaleAnimation = 0;  // brings the platform meshes to the arm's mesh units
};
