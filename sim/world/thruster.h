// A vessel's thruster. THRUSTER_HANDLE is the address of one of these, held in its
// vessel's contiguous list for the vessel's whole life; the vessel checks a handle against
// its own list before using it. Levels change through the vessel, which counts the
// thrusters that are not idle.
#pragma once

#include "host/orbiter_types.h"
#include "sim/files/vessel_class.h"

namespace sim {

struct Thruster {
  const ThrusterDef& def;  // the vessel class's, which outlives the vessel
  double level = 0;        // -1..1 (scenarios may hold negative levels)

  // Force on the vessel for the present level, vessel frame, N.
  VECTOR3 Force() const { return def.dir * (def.maxThrust * level); }
  THRUSTER_HANDLE Handle() const {
    return reinterpret_cast<THRUSTER_HANDLE>(const_cast<Thruster*>(this));
  }
};

}  // namespace sim
