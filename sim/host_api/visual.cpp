// The host's mesh, visual and animation functions. Vessels are resolved through the
// current world and meshes through the world's registries (the global cache and every
// vessel's visual), so a stale or foreign handle is recognised, never dereferenced.
#include <memory>
#include <optional>

#include "host/oapi.h"
#include "host/vessel.h"
#include "sim/engine/world.h"
#include "sim/host_api/host_extras.h"
#include "sim/visual/mesh_cache.h"
#include "sim/visual/vessel_visual.h"
#include "sim/visual/visual_mesh_handles.h"
#include "sim/world/vessel.h"

namespace {

constexpr UINT kNoIndex = static_cast<UINT>(-1);

sim::VesselVisual* VisualOf(OBJHANDLE h) {
  sim::World* w = sim::World::Current();
  sim::Vessel* v = w ? w->Find(h) : nullptr;
  return v ? &v->Visual() : nullptr;
}

const std::filesystem::path& MeshDir(const sim::World& w) { return w.MeshFolder(); }

// A global mesh, or mesh `index` of a vessel's visual.
struct ResolvedMesh {
  sim::MeshModel* global = nullptr;
  sim::VesselVisual* visual = nullptr;
  UINT index = 0;

  // The mesh as it is shown, for reading.
  const sim::MeshModel* View() const { return global ? global : visual->View(index); }
  // The mesh for writing: a vessel's own copy; the global mesh, which vessels that share it
  // no longer follow.
  sim::MeshModel* Writable(sim::World& w) const {
    if (global) {
      w.Meshes().Changing(*global);
      return global;
    }
    return visual->Mesh(index);
  }
};

std::optional<ResolvedMesh> ResolveMesh(MESHHANDLE h) {
  sim::World* w = sim::World::Current();
  if (!w || !h) return std::nullopt;
  if (w->Meshes().Owns(h)) return ResolvedMesh{sim::MeshModel::FromHandle(h), nullptr, 0};
  const auto ref = w->MeshHandles().Resolve(h);
  if (!ref || !ref->visual->View(ref->mesh)) return std::nullopt;
  return ResolvedMesh{nullptr, ref->visual, ref->mesh};
}

// What a vessel that adds this mesh shares: the global mesh, or another visual's as it is.
std::shared_ptr<const sim::MeshModel> SharedMesh(sim::World& w, const ResolvedMesh& m) {
  if (m.global) return w.Meshes().Shared(*m.global);
  return std::make_shared<const sim::MeshModel>(*m.View());
}

}  // namespace

// ---- VESSEL: meshes

UINT VESSEL::AddMesh(MESHHANDLE hMesh, const VECTOR3* ofs) const {
  sim::VesselVisual* vis = VisualOf(hVessel_);
  if (!vis) return kNoIndex;
  const auto mesh = ResolveMesh(hMesh);  // an unknown handle adds an empty slot
  std::shared_ptr<const sim::MeshModel> shared =
      mesh ? SharedMesh(*sim::World::Current(), *mesh) : nullptr;
  return vis->AddMesh(std::move(shared), ofs ? *ofs : VECTOR3{0, 0, 0});
}

UINT VESSEL::AddMesh(const char* meshname, const VECTOR3* ofs) const {
  sim::World* w = sim::World::Current();
  sim::VesselVisual* vis = VisualOf(hVessel_);
  if (!w || !vis) return kNoIndex;
  const sim::MeshModel* mesh =
      meshname ? w->Meshes().Load(meshname, MeshDir(*w), w->Warnings()) : nullptr;
  std::shared_ptr<const sim::MeshModel> shared = mesh ? w->Meshes().Shared(*mesh) : nullptr;
  return vis->AddMesh(std::move(shared), ofs ? *ofs : VECTOR3{0, 0, 0});
}

bool VESSEL::SetMeshVisibilityMode(UINT idx, WORD mode) const {
  sim::VesselVisual* vis = VisualOf(hVessel_);
  return vis && vis->SetVisibility(idx, mode);
}

MESHHANDLE VESSEL::GetMesh(VISHANDLE vis, UINT idx) const {
  sim::VesselVisual* own = VisualOf(hVessel_);
  if (!own || !own->IsRendered() || !vis || vis != own->Handle() || !own->View(idx)) return nullptr;
  if (MESHHANDLE h = own->MeshHandle(idx)) return h;
  const MESHHANDLE h = sim::World::Current()->MeshHandles().Add(*own, idx);
  own->SetMeshHandle(idx, h);
  return h;
}

// ---- VESSEL: animations

UINT VESSEL::CreateAnimation(double initial_state) const {
  sim::VesselVisual* vis = VisualOf(hVessel_);
  return vis ? vis->Animations().CreateAnimation(initial_state) : kNoIndex;
}

ANIMATIONCOMPONENT_HANDLE VESSEL::AddAnimationComponent(UINT anim, double state0, double state1,
                                                        MGROUP_TRANSFORM* trans,
                                                        ANIMATIONCOMPONENT_HANDLE parent) const {
  sim::VesselVisual* vis = VisualOf(hVessel_);
  return vis ? vis->Animations().AddComponent(anim, state0, state1, trans, parent) : nullptr;
}

bool VESSEL::SetAnimation(UINT anim, double state) const {
  sim::VesselVisual* vis = VisualOf(hVessel_);
  return vis && vis->Animations().SetState(anim, state);
}

// ---- oapi: meshes and visuals

MESHHANDLE oapiLoadMeshGlobal(const char* fname) {
  sim::World* w = sim::World::Current();
  if (!w || !fname) return nullptr;
  sim::MeshModel* mesh = w->Meshes().Load(fname, MeshDir(*w), w->Warnings());
  return mesh ? mesh->Handle() : nullptr;
}

DWORD oapiMeshGroupCount(MESHHANDLE hMesh) {
  const auto m = ResolveMesh(hMesh);
  return m ? static_cast<DWORD>(m->View()->groups.size()) : 0;
}

// The group's vertices may be written through what this returns: a vessel's mesh is its own
// copy from now on, with its vertices in the present pose of its animations.
MESHGROUP* oapiMeshGroup(MESHHANDLE hMesh, DWORD idx) {
  const auto m = ResolveMesh(hMesh);
  if (!m || idx >= m->View()->groups.size()) return nullptr;
  if (m->global) return m->Writable(*sim::World::Current())->HostGroup(idx);
  return m->visual->CurrentOwnMesh(m->index)->HostGroup(idx);
}

DWORD oapiMeshMaterialCount(MESHHANDLE hMesh) {
  const auto m = ResolveMesh(hMesh);
  return m ? static_cast<DWORD>(m->View()->materials.size()) : 0;
}

// The material may be written through what this returns (highlighting does): a vessel's
// mesh is its own copy from now on.
MATERIAL* oapiMeshMaterial(MESHHANDLE hMesh, DWORD idx) {
  const auto m = ResolveMesh(hMesh);
  if (!m || idx >= m->View()->materials.size()) return nullptr;
  return m->Writable(*sim::World::Current())->HostMaterial(idx);
}

VISHANDLE* oapiObjectVisualPtr(OBJHANDLE hObject) {
  sim::VesselVisual* vis = VisualOf(hObject);
  return (vis && vis->IsRendered()) ? vis->HandlePtr() : nullptr;
}
