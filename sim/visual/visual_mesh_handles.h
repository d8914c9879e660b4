// Handles of the meshes in vessels' visuals (what VESSEL::GetMesh hands out): a vessel's
// meshes may be shared with every vessel of its class, so a handle names the vessel's slot,
// not a mesh object. Generation-checked like every handle of the stand-in: the handle of a
// deleted vessel's mesh resolves to nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/orbiter_types.h"
#include "sim/base/handles.h"

namespace sim {

class VesselVisual;

class VisualMeshHandles {
 public:
  explicit VisualMeshHandles(uint16_t worldTag) : pool_(worldTag) {}

  struct Ref {
    VesselVisual* visual = nullptr;
    UINT mesh = 0;  // index in that visual
  };

  MESHHANDLE Add(VesselVisual& visual, UINT mesh);
  void Remove(MESHHANDLE h);
  // Nothing for a stale or foreign handle, or one that is not of a visual's mesh.
  std::optional<Ref> Resolve(MESHHANDLE h) const;

 private:
  HandlePool<VesselVisual> pool_;
  std::vector<UINT> meshOfSlot_;  // by the pool's slot
};

}  // namespace sim
