// Empty bodies for the pieces other helpers are building, so this branch links.
#include "host/vessel.h"

UINT VESSEL::AddMesh(const char*, const VECTOR3*) const { return 0; }
