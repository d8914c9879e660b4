// Empty bodies for the pieces other helpers are building, so this branch links.
#include "host/vessel.h"
#include "sim/input.h"
#include "sim/mesh_cache.h"
#include "sim/vessel_visual.h"
#include "sim/window_service.h"

namespace sim {
VesselVisual::VesselVisual() = default;
VesselVisual::~VesselVisual() = default;
MeshCache::MeshCache() = default;
MeshCache::~MeshCache() = default;
Input::Input() = default;
Input::~Input() = default;
void Input::DeliverFrame(World&) {}
WindowService::WindowService() = default;
WindowService::~WindowService() = default;
void WindowService::Tick(World&, double) {}
}  // namespace sim

UINT VESSEL::AddMesh(const char*, const VECTOR3*) const { return 0; }
