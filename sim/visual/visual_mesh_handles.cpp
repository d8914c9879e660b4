/*
 * Turns handles into a visual and a mesh index: the pool checks the handle and gives the visual,
 * and meshOfSlot_ gives the index for the same slot.
 */
#include "sim/visual/visual_mesh_handles.h"

namespace sim {

MESHHANDLE VisualMeshHandles::Add(VesselVisual& visual, UINT mesh) {
  const HandleId id = pool_.Add(&visual);
  if (id.index >= meshOfSlot_.size()) meshOfSlot_.resize(id.index + 1);
  meshOfSlot_[id.index] = mesh;
  return ToHandle<MESHHANDLE>(id);
}

void VisualMeshHandles::Remove(MESHHANDLE h) {
  if (const auto id = FromHandle(h)) pool_.Remove(*id);
}

std::optional<VisualMeshHandles::Ref> VisualMeshHandles::Resolve(MESHHANDLE h) const {
  const auto id = FromHandle(h);
  VesselVisual* visual = id ? pool_.Resolve(*id) : nullptr;
  // Remove leaves the old index in meshOfSlot_, so only the pool can tell a stale handle.
  if (visual == nullptr) return std::nullopt;
  return Ref{visual, meshOfSlot_[id->index]};
}

}  // namespace sim
