/*
 * Resolves the 1-based indices kept from mesh files into 0-based ones and exposes groups and
 * materials through the plug-in interface's structures, which point into the model's own storage.
 */
#include "sim/visual/mesh_model.h"

namespace sim {

namespace {
// With 3 entries, 1 gives 0 and 3 gives 2, while 0 and 4 give SPEC_DEFAULT.
DWORD OneBasedToIndex(int oneBased, size_t count) {
  if (oneBased <= 0 || static_cast<size_t>(oneBased) > count) return SPEC_DEFAULT;
  return static_cast<DWORD>(oneBased - 1);
}
}  // namespace

DWORD MeshModel::ResolvedMaterial(const MeshGroup& g) const {
  return OneBasedToIndex(g.materialIndex, materials.size());
}

MESHGROUP* MeshModel::HostGroup(size_t i) {
  if (i >= groups.size()) return nullptr;
  // Reallocated only when the number of groups changes, which invalidates views handed out
  // earlier; otherwise a view keeps its address from call to call.
  if (hostGroups_.size() != groups.size()) hostGroups_.assign(groups.size(), MESHGROUP{});
  MeshGroup& g = groups[i];
  MESHGROUP& view = hostGroups_[i];
  view.Vtx = g.vertices.data();
  view.Idx = g.indices.data();
  view.nVtx = static_cast<DWORD>(g.vertices.size());
  view.nIdx = static_cast<DWORD>(g.indices.size());
  view.MtrlIdx = ResolvedMaterial(g);
  view.TexIdx = OneBasedToIndex(g.textureIndex, textures.size());
  view.UsrFlag = 0;
  view.zBias = g.zBias;
  view.Flags = static_cast<WORD>(g.flags);
  return &view;
}

MATERIAL* MeshModel::HostMaterial(size_t i) {
  return i < materials.size() ? &materials[i].colours : nullptr;
}

MATERIAL DefaultMaterial() {
  MATERIAL m{};
  m.diffuse = {1, 1, 1, 1};
  m.ambient = {1, 1, 1, 1};
  m.specular = {0, 0, 0, 1};
  m.emissive = {0, 0, 0, 1};
  m.power = 0;
  return m;
}

}  // namespace sim
