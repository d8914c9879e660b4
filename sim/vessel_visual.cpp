/*
 * Holds a vessel's own mesh copies and poses their vertices on demand. AddMesh stores the loaded
 * vertices and materials beside each copy, and Refresh always starts from those, so rounding
 * errors do not build up from pose to pose. CurrentMesh, GroupVertices and RefreshVertices all go
 * through Refresh, which returns at once while the animator's mesh revision is unchanged.
 */
#include "sim/vessel_visual.h"

#include <cmath>

namespace sim {

namespace {

// The target must already hold as many vertices as the source. Only positions and normals are
// written; other vertex fields stay as they are.
void TransformVertices(const Affine3& t, const Affine3& normalMap,
                       const std::vector<NTVERTEX>& from, std::vector<NTVERTEX>& to) {
  for (size_t i = 0; i < from.size(); ++i) {
    const NTVERTEX& v = from[i];
    NTVERTEX& out = to[i];
    const VECTOR3 p = t.Apply({v.x, v.y, v.z});
    out.x = static_cast<float>(p.x);
    out.y = static_cast<float>(p.y);
    out.z = static_cast<float>(p.z);
    VECTOR3 n = normalMap.Linear({v.nx, v.ny, v.nz});
    const double len = length(n);
    // The normal map also scales: doubling a mesh turns normal (0, 0, 1) into (0, 0, 4), which
    // this brings back to length 1. A normal flattened to zero is left so, avoiding a division by
    // zero.
    if (len > 1e-30) n = n / len;
    out.nx = static_cast<float>(n.x);
    out.ny = static_cast<float>(n.y);
    out.nz = static_cast<float>(n.z);
  }
}

}  // namespace

VesselVisual::VesselVisual() : handle_(this) {}
VesselVisual::~VesselVisual() = default;

UINT VesselVisual::AddMesh(const MeshModel* global, const VECTOR3& offset) {
  Entry e;
  e.offset = offset;
  if (global) {
    e.mesh = std::make_unique<MeshModel>(*global);
    e.fileMaterials = global->materials;
    e.modelled.reserve(global->groups.size());
    for (const MeshGroup& g : global->groups) e.modelled.push_back(g.vertices);
    e.moved.assign(global->groups.size(), false);
  }
  meshes_.push_back(std::move(e));
  return static_cast<UINT>(meshes_.size() - 1);
}

bool VesselVisual::SetVisibility(UINT idx, WORD mode) {
  if (idx >= meshes_.size()) return false;
  meshes_[idx].visibility = mode;
  return true;
}

std::optional<WORD> VesselVisual::Visibility(UINT idx) const {
  if (idx >= meshes_.size()) return std::nullopt;
  return meshes_[idx].visibility;
}

std::optional<VECTOR3> VesselVisual::Offset(UINT idx) const {
  if (idx >= meshes_.size()) return std::nullopt;
  return meshes_[idx].offset;
}

void VesselVisual::SetRendered(bool rendered) {
  // Only the change from unrendered to rendered restores the materials; repeated calls with true
  // keep what was changed since.
  if (rendered && !rendered_) {
    for (Entry& e : meshes_) {
      if (e.mesh) e.mesh->materials = e.fileMaterials;
    }
  }
  rendered_ = rendered;
}

MeshModel* VesselVisual::Mesh(UINT idx) {
  if (idx >= meshes_.size() || !meshes_[idx].mesh) return nullptr;
  return meshes_[idx].mesh.get();
}

MeshModel* VesselVisual::CurrentMesh(UINT idx) {
  MeshModel* m = Mesh(idx);
  if (m) Refresh(idx, meshes_[idx]);
  return m;
}

std::optional<UINT> VesselVisual::FindMesh(MESHHANDLE h) const {
  if (!h) return std::nullopt;
  for (UINT i = 0; i < meshes_.size(); ++i)
    if (meshes_[i].mesh && meshes_[i].mesh->Handle() == h) return i;
  return std::nullopt;
}

const std::vector<NTVERTEX>* VesselVisual::GroupVertices(UINT mesh, UINT group) {
  MeshModel* m = CurrentMesh(mesh);
  if (!m || group >= m->groups.size()) return nullptr;
  // Points into the live copy, so a later refresh changes the vertices behind it.
  return &m->groups[group].vertices;
}

void VesselVisual::RefreshVertices() {
  for (UINT i = 0; i < meshes_.size(); ++i)
    if (meshes_[i].mesh) Refresh(i, meshes_[i]);
}

void VesselVisual::Refresh(UINT idx, Entry& e) {
  // The revision covers the whole animator, so movement in one mesh sends every mesh through this
  // loop once.
  if (e.revision == animator_.MeshRevision()) return;
  e.revision = animator_.MeshRevision();
  std::vector<MeshGroup>& groups = e.mesh->groups;
  for (UINT g = 0; g < groups.size(); ++g) {
    const std::optional<Affine3> t = animator_.GroupTransform(idx, g);
    if (t) {
      TransformVertices(*t, t->NormalMap(), e.modelled[g], groups[g].vertices);
      e.moved[g] = true;
    } else if (e.moved[g]) {
      groups[g].vertices = e.modelled[g];
      e.moved[g] = false;
    }
  }
}

}  // namespace sim
