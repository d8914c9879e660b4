// A vessel's meshes, their visibility, and its animations. Owned by sim::Vessel; always
// present in the stand-in.
//
// A mesh is shared, as loaded, by every vessel that shows it, until this vessel asks for a
// mesh it may write (materials to change, vertices to read in the present pose of its
// animations): then it gets a copy of its own. The shared mesh stays the modelled pose that
// the animations move from.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/orbiter_types.h"
#include "sim/visual/animation.h"
#include "sim/visual/mesh_model.h"

namespace sim {

class VesselVisual {
 public:
  VesselVisual();
  ~VesselVisual();
  VesselVisual(const VesselVisual&) = delete;
  VesselVisual& operator=(const VesselVisual&) = delete;

  // Adds a mesh (shared with whoever else shows it) at offset (vessel frame, m) and returns
  // its index, counted from 0 in the order of adding. A null mesh takes an index but shows
  // nothing. Visibility starts at MESHVIS_EXTERNAL.
  UINT AddMesh(std::shared_ptr<const MeshModel> mesh, const VECTOR3& offset = {0, 0, 0});
  // The same with a copy of `mesh` as it is now.
  UINT AddMesh(const MeshModel* mesh, const VECTOR3& offset = {0, 0, 0});
  UINT MeshCount() const { return static_cast<UINT>(meshes_.size()); }
  // MESHVIS_* bits; false for a bad index.
  bool SetVisibility(UINT idx, WORD mode);
  std::optional<WORD> Visibility(UINT idx) const;
  std::optional<VECTOR3> Offset(UINT idx) const;

  // Mesh idx as the vessel shows it (null for a bad index or an empty slot), shared or its
  // own, without copying; its vertices may lag the animations.
  const MeshModel* View(UINT idx) const;
  // The vessel's own copy of mesh idx, made now if it has none: its materials are the
  // vessel's to change. Its vertices may lag the animations.
  MeshModel* Mesh(UINT idx);
  // Mesh idx with its vertices in the present pose of the animations; a copy of its own is
  // made only when an animation moves one of its groups.
  const MeshModel* CurrentMesh(UINT idx);
  // Mesh(idx) brought up to the present pose, as Mesh then CurrentMesh give it, in one
  // look-up: what a module gets to read and write the vertices of (oapiMeshGroup).
  MeshModel* CurrentOwnMesh(UINT idx);
  // Whether mesh idx is still the shared one (no copy of its own yet).
  bool Shares(UINT idx) const;

  // Vertices of a group in the present pose (mesh frame, mesh units; add Offset for the
  // vessel frame); null for a bad index.
  const std::vector<NTVERTEX>* GroupVertices(UINT mesh, UINT group);
  // Brings every mesh's vertices up to the present animation states, if they lag.
  void RefreshVertices();

  // The handle that names mesh idx (see VisualMeshHandles), once one was issued; null before.
  MESHHANDLE MeshHandle(UINT idx) const;
  void SetMeshHandle(UINT idx, MESHHANDLE h);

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
    std::shared_ptr<const MeshModel> shared;  // as loaded: the modelled pose
    std::unique_ptr<MeshModel> own;           // the vessel's copy, once it asked for one
    std::vector<bool> moved;                  // per group of `own`: differs from `shared`
    VECTOR3 offset{0, 0, 0};                  // vessel frame, m
    WORD visibility = MESHVIS_EXTERNAL;
    uint64_t revision = 0;  // animator mesh revision the vertices show
    MESHHANDLE handle = nullptr;
  };
  Entry* Find(UINT idx);
  static MeshModel& Own(Entry& e);
  void Refresh(UINT idx, Entry& e);

  std::vector<Entry> meshes_;
  Animator animator_;
  VISHANDLE handle_;
  bool rendered_ = true;
};

}  // namespace sim
