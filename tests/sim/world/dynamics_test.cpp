// Free-body motion in free space: forces and thrusters accelerate, torques spin, attitude
// stays a rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/host.h"
#include "sim/engine/scenario_io.h"
#include "sim/world/dynamics_math.h"
#include "tests/support/sim_fixture.h"

namespace {

TEST(SimDynamics, ConstantForceInTheVesselFrameMovesAlongItsGlobalDirection) {
  simtest::SimHarness h(simtest::FreeSpaceWorldDef());
  sim::Vessel& v = h.World().CreateVessel("Box", "Cargo");  // 800 kg + 50 kg propellant
  v.SetRotation(
      sim::EulerToMatrix({0, std::numbers::pi / 2, 0}));  // vessel +z points along global -x
  const double dt = 0.01, force = 850;
  const int n = 200;
  for (int i = 0; i < n; ++i) {
    // The force is added again before each step because it counts for one step only; the speed
    // expected below is that of 850 N throughout, not of a growing sum.
    v.Interface()->AddForce(_V(0, 0, force), _V(0, 0, 0));
    h.World().Step(dt);
  }
  // 850 N on 850 kg gives 1 m/s^2, and 200 steps of 0.01 s last 2 s, so the box should end at -2
  // m/s and -2 m along global x.
  const double a = force / 850, t = n * dt;
  VECTOR3 dir = mul(v.Rotation(), _V(0, 0, 1));
  EXPECT_NEAR(dir.x, -1, 1e-12);
  EXPECT_NEAR(v.GlobalVel().x, -a * t, 1e-12);
  // Velocity Verlet is exact for a constant acceleration: x = 1/2 a t^2.
  EXPECT_NEAR(v.GlobalPos().x, -0.5 * a * t * t, 1e-12);
  EXPECT_NEAR(v.GlobalPos().y, 0, 1e-12);
}

TEST(SimDynamics, ACoupleSpinsAboutItsAxis) {
  simtest::SimHarness h(simtest::FreeSpaceWorldDef());
  sim::Vessel& v = h.World().CreateVessel("Box", "Cargo");
  // The principal moments in pmi are per unit of mass, so they are multiplied by the mass to get
  // the moment of inertia that divides the torque.
  const double mass = v.Mass(), ixx = v.Shape().pmi.x * mass, dt = 0.01;
  for (int i = 0; i < 100; ++i) {  // up at the nose, down at the tail: nose up
    // Each force has an arm of 1 m, and r x F is -10 N m about x for both: the torques add up to
    // -20 N m while the forces cancel.
    v.Interface()->AddForce(_V(0, 10, 0), _V(0, 0, 1));
    v.Interface()->AddForce(_V(0, -10, 0), _V(0, 0, -1));
    h.World().Step(dt);
  }
  const double rate = 20.0 / ixx;  // torque 20 N m about -x
  EXPECT_NEAR(v.AngularVel().x, -rate * 1.0, 1e-12);
  EXPECT_NEAR(v.AngularVel().y, 0, 1e-12);
  VECTOR3 nose = mul(v.Rotation(), _V(0, 0, 1));
  EXPECT_GT(nose.y, 0) << "the nose rises";
  // From rest the angle is 1/2 rate t^2 with t = 1 s. The tolerance is the turn made in one step
  // at the final speed, which leaves room for how the integrator places the rotation within a
  // step.
  EXPECT_NEAR(std::asin(nose.y), 0.5 * rate, rate * dt);
  EXPECT_NEAR(v.GlobalVel().y, 0, 1e-12) << "a couple does not push";
}

TEST(SimDynamics, SteadySpinTurnsExactlyAndStaysOrthonormal) {
  simtest::SimHarness h(simtest::FreeSpaceWorldDef());
  sim::Vessel& v = h.World().CreateVessel("Box", "Cargo");
  v.SetAngularVel({0, 0, 0.7});
  for (int i = 0; i < 1000; ++i) h.World().Step(0.01);
  // 0.7 rad/s for 10 s is 7 rad, a little over one full turn. The expected matrix is built in a
  // single rotation, so it carries none of the error that 1000 small turns could pile up.
  MATRIX3 expected = sim::AxisAngle({0, 0, 1}, 0.7 * 10);
  MATRIX3 r = v.Rotation();
  const double* a = &r.m11;
  const double* b = &expected.m11;
  // Agreement in all nine elements with a true rotation matrix also shows that the axes have kept
  // unit length and right angles.
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(a[k], b[k], 1e-9) << k;
}

TEST(SimDynamics, ThrustersPushAndTurnTheirVessel) {
  simtest::SimHarness h(simtest::FreeSpaceWorldDef());
  sim::Vessel& tug = h.World().CreateVessel("Tug1", "Tug");
  tug.SetGroupLevel(THGROUP_MAIN, 1.0);
  h.World().Step(1.0);
  // 20 kN on 4500 kg for 1 s gives about 4.444 m/s. The tight tolerance means that propellant
  // burnt in this step must not lower the mass used for it.
  EXPECT_NEAR(tug.GlobalVel().z, 20000.0 / 4500.0, 1e-12);
  // The main engine goes off first, so that the attitude thrusters alone act during the turn.
  tug.SetGroupLevel(THGROUP_MAIN, 0.0);
  tug.SetGroupLevel(THGROUP_ATT_YAWRIGHT, 1.0);
  h.Step(10, 0.1);
  VECTOR3 nose = mul(tug.Rotation(), _V(0, 0, 1));
  EXPECT_GT(nose.x, 0.001) << "yaw right turns the nose to +x";
  EXPECT_NEAR(nose.y, 0, 1e-12);
}

// However a level is set, the vessel accelerates while it is on and coasts once it is 0 again.
TEST(SimDynamics, EveryWayOfSettingALevelPushesUntilItIsZeroAgain) {
  struct Way {
    const char* name;
    // A plain function pointer is enough, as none of the lambdas captures anything. The world is
    // passed for the scenario line parser; the other two ways ignore it.
    void (*set)(sim::World&, sim::Vessel&, double level);
  };
  const Way ways[] = {
      {"thruster level",
       [](sim::World&, sim::Vessel& v, double level) { v.SetThrusterLevel(0, level); }},
      {"group level",
       [](sim::World&, sim::Vessel& v, double level) { v.SetGroupLevel(THGROUP_MAIN, level); }},
      {"THLEVEL line",
       [](sim::World& w, sim::Vessel& v, double level) {
         // to_string writes six decimals, so level 1 is parsed from "THLEVEL 0:1.000000".
         sim::ParseGenericLine(w, v, "THLEVEL 0:" + std::to_string(level), nullptr);
       }},
  };
  for (const Way& way : ways) {
    // A new world for each way starts the tug at rest with its full mass, so one way cannot affect
    // the next.
    simtest::SimHarness h(simtest::FreeSpaceWorldDef());
    sim::Vessel& tug = h.World().CreateVessel("Tug1", "Tug");  // main engine 20 kN, 4500 kg
    way.set(h.World(), tug, 1.0);
    h.World().Step(1.0);
    EXPECT_NEAR(tug.GlobalVel().z, 20000.0 / 4500.0, 1e-12) << way.name;
    way.set(h.World(), tug, 0.0);
    h.Step(3, 1.0);
    EXPECT_NEAR(tug.GlobalVel().z, 20000.0 / 4500.0, 1e-12) << way.name << ": coasts";
    // Half a second's worth of the final speed is covered while accelerating and three seconds'
    // worth while coasting: 4.444 * 3.5 is about 15.56 m.
    EXPECT_NEAR(tug.GlobalPos().z, 20000.0 / 4500.0 * 3.5, 1e-9) << way.name;
  }
}

}  // namespace
