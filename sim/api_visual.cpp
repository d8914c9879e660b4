// The host's mesh, visual and animation functions. Vessels are resolved through the
// current world and meshes through the world's registries (the global cache and every
// vessel's visual), so a stale or foreign handle is recognised, never dereferenced.
#include <optional>

#include "host/oapi.h"
#include "host/vessel.h"
#include "sim/mesh_cache.h"
#include "sim/vessel.h"
#include "sim/vessel_visual.h"
#include "sim/world.h"

namespace {

// The largest UINT, returned in place of a mesh or animation index when the vessel's handle does
// not resolve; a caller has to test for it before using the result as an index.
constexpr UINT kNoIndex = static_cast<UINT>(-1);

// Null both when no world is current and when the current world does not find h. Each call looks
// the vessel up again instead of keeping the pointer, so every caller must test the result.
sim::VesselVisual* VisualOf(OBJHANDLE h) {
  sim::World* w = sim::World::Current();
  sim::Vessel* v = w ? w->Find(h) : nullptr;
  return v ? &v->Visual() : nullptr;
}

std::filesystem::path MeshDir(const sim::World& w) { return w.Def().dataRoot / "meshes"; }

// A null visual marks a mesh of the global cache, and index then means nothing: its 0 is only a
// filler.
struct ResolvedMesh {
  sim::MeshModel* mesh = nullptr;
  sim::VesselVisual* visual = nullptr;  // set for a vessel's own copy
  UINT index = 0;                       // its index in that visual
};

// Asks the cache first, then each vessel's visual in turn, so a handle that nobody owns costs a
// walk over all vessels before it yields nullopt.
std::optional<ResolvedMesh> ResolveMesh(MESHHANDLE h) {
  sim::World* w = sim::World::Current();
  if (!w || !h) return std::nullopt;
  // Ownership is tested before FromHandle, so a handle the cache does not know is never turned
  // into a mesh pointer here.
  if (w->Meshes().Owns(h)) return ResolvedMesh{sim::MeshModel::FromHandle(h), nullptr, 0};
  for (size_t i = 0; i < w->VesselCount(); ++i) {
    sim::VesselVisual& vis = w->VesselAt(i)->Visual();
    // The test is whether idx holds a value, not what the value is: a mesh found at index 0 is a
    // hit and ends the search.
    if (const auto idx = vis.FindMesh(h)) return ResolvedMesh{vis.Mesh(*idx), &vis, *idx};
  }
  return std::nullopt;
}

}  // namespace

// ---- VESSEL: meshes

UINT VESSEL::AddMesh(MESHHANDLE hMesh, const VECTOR3* ofs) const {
  sim::VesselVisual* vis = VisualOf(hVessel_);
  if (!vis) return kNoIndex;
  const auto mesh = ResolveMesh(hMesh);  // an unknown handle adds an empty slot
  return vis->AddMesh(mesh ? mesh->mesh : nullptr, ofs ? *ofs : VECTOR3{0, 0, 0});
}

UINT VESSEL::AddMesh(const char* meshname, const VECTOR3* ofs) const {
  sim::World* w = sim::World::Current();
  sim::VesselVisual* vis = VisualOf(hVessel_);
  if (!w || !vis) return kNoIndex;
  // A null name or a failed load leaves mesh null and still goes on to AddMesh, as an unknown
  // handle does in the overload above; kNoIndex is kept for a missing world or vessel.
  const sim::MeshModel* mesh =
      meshname ? w->Meshes().Load(meshname, MeshDir(*w), w->Warnings()) : nullptr;
  return vis->AddMesh(mesh, ofs ? *ofs : VECTOR3{0, 0, 0});
}

bool VESSEL::SetMeshVisibilityMode(UINT idx, WORD mode) const {
  sim::VesselVisual* vis = VisualOf(hVessel_);
  return vis && vis->SetVisibility(idx, mode);
}

UINT VESSEL::GetMeshCount() const {
  sim::VesselVisual* vis = VisualOf(hVessel_);
  return vis ? vis->MeshCount() : 0;
}

MESHHANDLE VESSEL::GetMesh(VISHANDLE vis, UINT idx) const {
  sim::VesselVisual* own = VisualOf(hVessel_);
  // The visual passed in must be this vessel's own and be rendered; another vessel's handle gives
  // null even if idx would fit there.
  if (!own || !own->IsRendered() || !vis || vis != own->Handle()) return nullptr;
  sim::MeshModel* mesh = own->Mesh(idx);
  return mesh ? mesh->Handle() : nullptr;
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

double VESSEL::GetAnimation(UINT anim) const {
  sim::VesselVisual* vis = VisualOf(hVessel_);
  // An animation without a state reads as 0.0, which a caller cannot tell from one that stands at
  // 0.0.
  return vis ? vis->Animations().State(anim).value_or(0.0) : 0.0;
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
  // 0 stands for an unresolved handle as well as for a mesh without groups.
  return m ? static_cast<DWORD>(m->mesh->groups.size()) : 0;
}

MESHGROUP* oapiMeshGroup(MESHHANDLE hMesh, DWORD idx) {
  const auto m = ResolveMesh(hMesh);
  if (!m) return nullptr;
  // A vessel's copy shows its vertices in the present pose of its animations.
  sim::MeshModel* mesh = m->visual ? m->visual->CurrentMesh(m->index) : m->mesh;
  return mesh->HostGroup(idx);
}

DWORD oapiMeshMaterialCount(MESHHANDLE hMesh) {
  const auto m = ResolveMesh(hMesh);
  return m ? static_cast<DWORD>(m->mesh->materials.size()) : 0;
}

MATERIAL* oapiMeshMaterial(MESHHANDLE hMesh, DWORD idx) {
  const auto m = ResolveMesh(hMesh);
  // Materials come from the resolved mesh itself, even for a vessel's copy; only oapiMeshGroup
  // asks for the posed mesh.
  return m ? m->mesh->HostMaterial(idx) : nullptr;
}

VISHANDLE* oapiObjectVisualPtr(OBJHANDLE hObject) {
  sim::VesselVisual* vis = VisualOf(hObject);
  // The same IsRendered condition as in GetMesh: while a vessel is not rendered, both give null.
  return (vis && vis->IsRendered()) ? vis->HandlePtr() : nullptr;
}
