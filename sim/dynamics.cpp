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

VECTOR3 GravityAt(const VECTOR3& pos, double gm) {
  double r2 = dotp(pos, pos);
  if (gm == 0 || r2 == 0) return {0, 0, 0};
  return pos * (-gm / (r2 * std::sqrt(r2)));
}

void IntegrateFreeBody(Vessel& v, double dt, double gm) {
  VECTOR3 force = v.Force(), torque = v.Torque();
  for (size_t i = 0; i < v.ThrusterCount(); ++i) {
    const Thruster& t = *v.ThrusterAt(i);
    if (t.level == 0) continue;
    VECTOR3 f = t.Force();
    force += f;
    torque += crossp(t.def.pos, f);
  }

  // The vessel's own forces keep, for the whole step, the direction they have in its
  // attitude at the start of the step.
  double mass = v.Mass();
  bool massive = mass > 0 && std::isfinite(mass);
  VECTOR3 forceAccel = massive ? mul(v.Rotation(), force) / mass : VECTOR3{0, 0, 0};
  VECTOR3 vel = v.GlobalVel() + (GravityAt(v.GlobalPos(), gm) + forceAccel) * (dt / 2);
  VECTOR3 pos = v.GlobalPos() + vel * dt;
  vel += (GravityAt(pos, gm) + forceAccel) * (dt / 2);
  v.SetGlobalPos(pos);
  v.SetGlobalVel(vel);

  if (massive) {
    VECTOR3 pmi = v.Shape().pmi;
    VECTOR3 inertia{pmi.x * mass, pmi.y * mass, pmi.z * mass};
    v.SetAngularVel(v.AngularVel() + AngularAcceleration(torque, v.AngularVel(), inertia) * dt);
  }

  VECTOR3 w = v.AngularVel();
  double rate = length(w);
  if (rate > 0) {
    // dR/dt = R [w]x with w in the vessel frame: turn about w/|w| by |w| dt.
    v.SetRotation(Orthonormalised(Multiply(v.Rotation(), AxisAngle(w / rate, rate * dt))));
  }
}

}  // namespace sim
