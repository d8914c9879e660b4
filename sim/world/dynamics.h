// Free-body motion in the gravity of a point mass G M at the origin of the global frame,
// plus the forces from AddForce and the thrusters:
//   a = -G M r / |r|^3 + R F / m          (global frame; F in the vessel frame, R its rotation)
// integrated by velocity Verlet (kick half a step, drift, kick half a step with the gravity
// at the new position). The scheme is symplectic and time-reversible: a circular orbit stays
// circular and the orbital energy oscillates without drift, and it is exact for a constant
// force. Angular motion: I dw/dt = tau - w x (I w) about the body axes with I = PMI x mass,
// by semi-implicit Euler; the rotation matrix turns by the exact rotation of the step's
// angular velocity and is re-orthonormalised.
#pragma once

#include "host/orbiter_types.h"

namespace sim {

class Vessel;
class RigidBodyPool;

// Gravitational acceleration (m/s^2, global frame) at pos (m) of a point mass gm (m^3/s^2)
// at the origin. None for gm = 0 (free space) and at the centre itself.
VECTOR3 GravityAt(const VECTOR3& pos, double gm);

// One step of dt seconds for a vessel that hangs from no parent, in the gravity of gm
// (0: free space). Uses the forces accumulated on the vessel; does not clear them.
void IntegrateFreeBody(Vessel& v, double dt, double gm);

// One step of dt for every vessel of the pool: the free ones move (in the gravity of their
// bodies, or in free space when gravity is off), attached and landed ones stay as they are,
// and the forces added since the last step act and are cleared. A vessel that nothing
// pushes or turns costs only the centre-of-mass step.
void StepBodies(RigidBodyPool& bodies, double dt, bool gravity);

}  // namespace sim
