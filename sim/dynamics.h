// Free-body motion in free space (no gravity): forces from AddForce and the thrusters,
// linear a = F / m in the global frame, angular I dw/dt = tau - w x (I w) about the body
// axes with I = PMI x mass, integrated by semi-implicit Euler (velocities first, then
// position and attitude with the new velocities). The rotation matrix turns by the exact
// rotation of the step's angular velocity and is re-orthonormalised.
#pragma once

namespace sim {

class Vessel;

// One step of dt seconds for a vessel that hangs from no parent. Uses the forces
// accumulated on the vessel; does not clear them.
void IntegrateFreeBody(Vessel& v, double dt);

}  // namespace sim
