// Empty bodies for the pieces still being built, so that main links meanwhile.
#include "host/vessel.h"
#include "sim/input.h"

namespace sim {
void Input::DeliverFrame(World&) {}
}  // namespace sim

UINT VESSEL::AddMesh(const char*, const VECTOR3*) const { return 0; }
