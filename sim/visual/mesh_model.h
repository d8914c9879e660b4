// A mesh as the stand-in holds it: groups of vertices and triangles, materials and
// texture names, with the plug-in interface's MESHGROUP and MATERIAL views onto them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/orbiter_types.h"

// MESHHANDLE points to this tag; every mesh the stand-in hands out is a sim::MeshModel.
struct MeshTag {};

namespace sim {

// TEXWRAP bits.
inline constexpr int kTexWrapU = 1;
inline constexpr int kTexWrapV = 2;

struct MeshGroup {
  std::string label;      // empty: none
  int materialIndex = 0;  // 1-based as in the file; 0 = default material
  int textureIndex = 0;   // 1-based as in the file; 0 = no texture
  int texWrap = 0;        // kTexWrapU | kTexWrapV
  DWORD flags = 0;
  WORD zBias = 0;
  std::vector<NTVERTEX> vertices;  // mesh frame, mesh units; unit normals
  std::vector<WORD> indices;       // three per triangle, clockwise seen from outside
  size_t TriangleCount() const { return indices.size() / 3; }
};

struct MeshMaterial {
  std::string name;
  MATERIAL colours{};
};

class MeshModel : public ::MeshTag {
 public:
  std::vector<MeshGroup> groups;
  std::vector<MeshMaterial> materials;
  std::vector<std::string> textures;
  // The name the mesh was loaded by ("VEXA\VEXA"), relative to the mesh folder; empty for a
  // mesh made in code. A vessel's copy keeps it, so tools can tell which file it shows.
  std::string sourceName;

  MESHHANDLE Handle() { return this; }
  // Only for a handle already known to be a live MeshModel (see the mesh registries).
  static MeshModel* FromHandle(MESHHANDLE h) { return static_cast<MeshModel*>(h); }

  // The interface's view of group i (null past the end). The pointers inside stay
  // valid until the model's geometry changes size; MtrlIdx is 0-based or SPEC_DEFAULT
  // (also for a material index past the list), TexIdx likewise. The view is refilled from
  // the group on every call: change materials through HostMaterial, not MtrlIdx.
  MESHGROUP* HostGroup(size_t i);
  // Material i, 0-based (null past the end). Changes through it are the model's.
  MATERIAL* HostMaterial(size_t i);

  // The 0-based material of a group, or SPEC_DEFAULT when it uses the default material.
  DWORD ResolvedMaterial(const MeshGroup& g) const;

 private:
  std::vector<MESHGROUP> hostGroups_;
};

// The platform's default material: plain white.
MATERIAL DefaultMaterial();

}  // namespace sim
