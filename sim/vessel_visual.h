// A vessel's meshes (per-vessel copies of global meshes), their visibility, and its
// animations. Owned by sim::Vessel; always present in the stand-in.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/orbiter_types.h"
#include "sim/animation.h"
#include "sim/mesh_model.h"

namespace sim {

class VesselVisual {
 public:
  VesselVisual();
  ~VesselVisual();
  VesselVisual(const VesselVisual&) = delete;
  VesselVisual& operator=(const VesselVisual&) = delete;

  // Adds this vessel's own copy of a global mesh (its groups and materials) at offset
  // (vessel frame, m) and returns its index, counted from 0 in the order of adding.
  // A null mesh takes an index but shows nothing. Visibility starts at MESHVIS_EXTERNAL.
  UINT AddMesh(const MeshModel* global, const VECTOR3& offset = {0, 0, 0});
  UINT MeshCount() const { return static_cast<UINT>(meshes_.size()); }
  // MESHVIS_* bits; false for a bad index.
  bool SetVisibility(UINT idx, WORD mode);
  std::optional<WORD> Visibility(UINT idx) const;
  std::optional<VECTOR3> Offset(UINT idx) const;

  // The vessel's copy of mesh idx (null for a bad index or an empty slot), as it stands:
  // its vertices may lag the animations; materials are the vessel's to change.
  MeshModel* Mesh(UINT idx);
  // The same with its vertices brought up to the present animation states.
  MeshModel* CurrentMesh(UINT idx);
  // Index of one of this visual's meshes, without dereferencing h.
  std::optional<UINT> FindMesh(MESHHANDLE h) const;

  // Vertices of a group in the present pose (mesh frame, mesh units; add Offset for the
  // vessel frame); null for a bad index.
  const std::vector<NTVERTEX>* GroupVertices(UINT mesh, UINT group);
  // Brings every mesh's vertices up to the present animation states, if they lag.
  void RefreshVertices();

  Animator& Animations() { return animator_; }
  const Animator& Animations() const { return animator_; }
  // Present state of every animation, in creation order (for the trace).
  std::vector<double> AnimationStates() const { return animator_.States(); }

  // What oapiObjectVisualPtr points to: a handle that identifies this visual.
  VISHANDLE Handle() const { return handle_; }
  VISHANDLE* HandlePtr() { return &handle_; }

  // Whether the simulator renders the vessel now. While it does not, modules see no
  // visual (oapiObjectVisualPtr gives null), as for a vessel out of the camera's view;
  // animations go on. Rendered again, its meshes' materials are those of the mesh files,
  // as in a newly made visual. Rendered from the start.
  void SetRendered(bool rendered);
  bool IsRendered() const { return rendered_; }

 private:
  struct Entry {
    std::unique_ptr<MeshModel> mesh;              // the vessel's copy; its address is its handle
    std::vector<MeshMaterial> fileMaterials;      // as loaded, for a visual made anew
    std::vector<std::vector<NTVERTEX>> modelled;  // per group, as loaded
    std::vector<bool> moved;                      // per group: differs from modelled
    VECTOR3 offset{0, 0, 0};                      // vessel frame, m
    WORD visibility = MESHVIS_EXTERNAL;
    uint64_t revision = 0;  // animator mesh revision the vertices show
  };
  void Refresh(UINT idx, Entry& e);

  std::vector<Entry> meshes_;
  Animator animator_;
  VISHANDLE handle_;
  bool rendered_ = true;
};

}  // namespace sim
