#include "sim/world/dynamics.h"

#include <cmath>

#include "sim/world/dynamics_math.h"
#include "sim/world/vessel.h"

namespace sim {

namespace {

// Angular acceleration about body axes; an axis with no inertia gets none.
VECTOR3 AngularAcceleration(const VECTOR3& torque, const VECTOR3& w, const VECTOR3& inertia) {
  VECTOR3 iw{inertia.x * w.x, inertia.y * w.y, inertia.z * w.z};
  VECTOR3 net = torque - crossp(w, iw);
  auto axis = [](double t, double i) { return i > 0 ? t / i : 0.0; };
  return {axis(net.x, inertia.x), axis(net.y, inertia.y), axis(net.z, inertia.z)};
}

// GravityAt, here where the frame loop can inline it (the library's exported functions may
// be interposed, so calls to them stay calls).
inline VECTOR3 Gravity(const VECTOR3& pos, double gm) {
  double r2 = dotp(pos, pos);
  if (gm == 0 || r2 == 0) return {0, 0, 0};
  return pos * (-gm / (r2 * std::sqrt(r2)));
}

// Velocity Verlet for the centre of mass: kick half a step, drift, kick half a step with the
// gravity at the new position. forceAccel (global frame, m/s^2) acts for the whole step.
inline void VerletStep(VECTOR3& pos, VECTOR3& vel, const VECTOR3& forceAccel, double gm,
                       double dt) {
  VECTOR3 v = vel + (Gravity(pos, gm) + forceAccel) * (dt / 2);
  const VECTOR3 p = pos + v * dt;
  v += (Gravity(p, gm) + forceAccel) * (dt / 2);
  pos = p;
  vel = v;
}

// The same for a vessel that nothing but gravity acts on.
inline void CoastStep(VECTOR3& pos, VECTOR3& vel, double gm, double dt) {
  VECTOR3 v = vel + Gravity(pos, gm) * (dt / 2);
  const VECTOR3 p = pos + v * dt;
  v += Gravity(p, gm) * (dt / 2);
  pos = p;
  vel = v;
}

}  // namespace

VECTOR3 GravityAt(const VECTOR3& pos, double gm) { return Gravity(pos, gm); }

void IntegrateFreeBody(Vessel& v, double dt, double gm) {
  VECTOR3 force = v.Force(), torque = v.Torque();
  if (v.Thrusting()) {
    for (size_t i = 0; i < v.ThrusterCount(); ++i) {
      const Thruster& t = *v.ThrusterAt(i);
      if (t.level == 0) continue;
      VECTOR3 f = t.Force();
      force += f;
      torque += crossp(t.def.pos, f);
    }
  }

  // The vessel's own forces keep, for the whole step, the direction they have in its
  // attitude at the start of the step.
  double mass = v.Mass();
  bool massive = mass > 0 && std::isfinite(mass);
  VECTOR3 forceAccel = massive ? mul(v.Rotation(), force) / mass : VECTOR3{0, 0, 0};
  RigidBody& body = v.Body();
  VerletStep(body.pos, body.vel, forceAccel, gm, dt);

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

void StepBodies(RigidBodyPool& bodies, double dt, bool gravity) {
  constexpr uint32_t kHeld = RigidBody::kAttached | RigidBody::kLanded;
  bodies.ForEachLive([dt, gravity](RigidBody& b, BodyDetail& detail) {
    const double gm = gravity ? b.gm : 0.0;
    if (b.Coasting()) {
      CoastStep(b.pos, b.vel, gm, dt);
      return;
    }
    Vessel& v = *detail.owner;
    if (!(b.flags & kHeld)) IntegrateFreeBody(v, dt, gm);
    v.ClearForces();
  });
}

}  // namespace sim
