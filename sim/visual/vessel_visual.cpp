/*
 * Keeps the meshes a vessel shows and brings their vertices to the pose of its animations, copying
 * a shared mesh only when the vessel has to write to it. Own makes that copy, and Refresh computes
 * the moved groups in it, starting from the shared vertices. CurrentMesh, CurrentOwnMesh,
 * GroupVertices and RefreshVertices go through Refresh. Each entry remembers the animator revision
 * it shows, so an unchanged pose costs one comparison.
 */
#include "sim/visual/vessel_visual.h"

#include <cmath>

namespace sim {

namespace {

// Writes positions and normals only, so texture coordinates stay as they are in the target, which
// must already hold at least as many vertices as the source.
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
    // A zero normal has no direction to restore and is left as it is, which avoids dividing by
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

UINT VesselVisual::AddMesh(std::shared_ptr<const MeshModel> mesh, const VECTOR3& offset) {
  Entry e;
  e.shared = std::move(mesh);
  e.offset = offset;
  meshes_.push_back(std::move(e));
  return static_cast<UINT>(meshes_.size() - 1);
}

UINT VesselVisual::AddMesh(const MeshModel* mesh, const VECTOR3& offset) {
  return AddMesh(mesh ? std::make_shared<const MeshModel>(*mesh) : nullptr, offset);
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

VesselVisual::Entry* VesselVisual::Find(UINT idx) {
  return (idx < meshes_.size() && meshes_[idx].shared) ? &meshes_[idx] : nullptr;
}

// Needs a non-null shared mesh, which Find ensures. The copy is kept once made and lives on the
// heap, so pointers to it survive the growth of meshes_.
MeshModel& VesselVisual::Own(Entry& e) {
  if (!e.own) {
    e.own = std::make_unique<MeshModel>(*e.shared);
    e.moved.assign(e.own->groups.size(), false);
  }
  return *e.own;
}

const MeshModel* VesselVisual::View(UINT idx) const {
  if (idx >= meshes_.size() || !meshes_[idx].shared) return nullptr;
  const Entry& e = meshes_[idx];
  return e.own ? e.own.get() : e.shared.get();
}

// The materials as loaded are the shared mesh's: a copy of its own gets them back.
void VesselVisual::SetRendered(bool rendered) {
  // Only the change from hidden to rendered resets materials; a repeated call with true keeps what
  // a module has changed.
  if (rendered && !rendered_) {
    for (Entry& e : meshes_) {
      if (e.own) e.own->materials = e.shared->materials;
    }
  }
  rendered_ = rendered;
}

MeshModel* VesselVisual::Mesh(UINT idx) {
  Entry* e = Find(idx);
  return e ? &Own(*e) : nullptr;
}

const MeshModel* VesselVisual::CurrentMesh(UINT idx) {
  Entry* e = Find(idx);
  if (!e) return nullptr;
  Refresh(idx, *e);
  // Looked up after Refresh, which may just have made the copy that is now to be shown.
  return View(idx);
}

MeshModel* VesselVisual::CurrentOwnMesh(UINT idx) {
  Entry* e = Find(idx);
  if (!e) return nullptr;
  MeshModel& own = Own(*e);
  Refresh(idx, *e);
  return &own;
}

bool VesselVisual::Shares(UINT idx) const { return idx < meshes_.size() && !meshes_[idx].own; }

// The result may point into the shared mesh until an animation makes a copy, so fetch it again
// after the animations change.
const std::vector<NTVERTEX>* VesselVisual::GroupVertices(UINT mesh, UINT group) {
  const MeshModel* m = CurrentMesh(mesh);
  if (!m || group >= m->groups.size()) return nullptr;
  return &m->groups[group].vertices;
}

void VesselVisual::RefreshVertices() {
  for (UINT i = 0; i < meshes_.size(); ++i)
    if (meshes_[i].shared) Refresh(i, meshes_[i]);
}

MESHHANDLE VesselVisual::MeshHandle(UINT idx) const {
  return idx < meshes_.size() ? meshes_[idx].handle : nullptr;
}

void VesselVisual::SetMeshHandle(UINT idx, MESHHANDLE h) {
  if (idx < meshes_.size()) meshes_[idx].handle = h;
}

// A group that an animation lists is drawn from the modelled (shared) vertices into the
// vessel's own copy; one that no animation lists any more gets the modelled ones back.
void VesselVisual::Refresh(UINT idx, Entry& e) {
  if (e.revision == animator_.MeshRevision()) return;
  e.revision = animator_.MeshRevision();
  const std::vector<MeshGroup>& modelled = e.shared->groups;
  for (UINT g = 0; g < modelled.size(); ++g) {
    const std::optional<Affine3> t = animator_.GroupTransform(idx, g);
    if (t) {
      MeshModel& own = Own(e);
      // Starting from the modelled vertices each time keeps rounding errors from adding up. The
      // copy must keep the modelled vertex count.
      TransformVertices(*t, t->NormalMap(), modelled[g].vertices, own.groups[g].vertices);
      e.moved[g] = true;
    } else if (e.own && e.moved[g]) {
      // Groups that no animation moved are not touched, so a module's own vertex edits there
      // survive.
      e.own->groups[g].vertices = modelled[g].vertices;
      e.moved[g] = false;
    }
  }
}

}  // namespace sim
