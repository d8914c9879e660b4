#include "sim/dynamics.h"

#include <cmath>

#include "sim/dynamics_math.h"
#include "sim/vessel.h"

namespace sim {

namespace {

// Angular acceleration about body axes; an axis with no inertia gets none.
VECTOR3 AngularAcceleration(const VECTOR3& torque, const VECTOR3& w, const VECTOR3& inertia) {
  VECTOR3 iw{inertia.x * w.x, inertia.y * w.y, inertia.z * w.z};
  VECTOR3 net = torque - crossp(w, iw);
  auto axis = [](double t, double i) { return i > 0 ? t / i : 0.0; };
  return {axis(net.x, inertia.x), axis(net.y, inertia.y), axis(net.z, inertia.z)};
}

}  // namespace

void IntegrateFreeBody(Vessel& v, double dt) {
  VECTOR3 force = v.Force(), torque = v.Torque();
  for (size_t i = 0; i < v.ThrusterCount(); ++i) {
    const Thruster& t = *v.ThrusterAt(i);
    if (t.level == 0) continue;
    VECTOR3 f = t.Force();
    force += f;
    torque += crossp(t.def.pos, f);
  }

  double mass = v.Mass();
  if (mass > 0 && std::isfinite(mass)) {
    v.SetGlobalVel(v.GlobalVel() + mul(v.Rotation(), force) * (dt / mass));
    VECTOR3 pmi = v.Shape().pmi;
    VECTOR3 inertia{pmi.x * mass, pmi.y * mass, pmi.z * mass};
    v.SetAngularVel(v.AngularVel() + AngularAcceleration(torque, v.AngularVel(), inertia) * dt);
  }
  v.SetGlobalPos(v.GlobalPos() + v.GlobalVel() * dt);

  VECTOR3 w = v.AngularVel();
  double rate = length(w);
  if (rate > 0) {
    // dR/dt = R [w]x with w in the vessel frame: turn about w/|w| by |w| dt.
    v.SetRotation(Orthonormalised(Multiply(v.Rotation(), AxisAngle(w / rate, rate * dt))));
  }
}

}  // namespace sim
