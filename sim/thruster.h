// A vessel's thruster. THRUSTER_HANDLE is the address of one of these, owned by its
// vessel; the vessel checks a handle against its own list before using it.
#pragma once

#include "host/orbiter_types.h"
#include "sim/vessel_class.h"

namespace sim {

struct Thruster {
  ThrusterDef def;
  double level = 0;  // -1..1 (scenarios may hold negative levels)

  // Force on the vessel for the present level, vessel frame, N.
  VECTOR3 Force() const { return def.dir * (def.maxThrust * level); }
  THRUSTER_HANDLE Handle() { return reinterpret_cast<THRUSTER_HANDLE>(this); }
};

}  // namespace sim
