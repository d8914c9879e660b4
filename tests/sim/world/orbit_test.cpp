// Orbits: a free vessel moves in the gravity of the body it orbits. A circular orbit keeps
// its radius and Keplerian period at the default step and its energy does not drift; a
// vessel near a station moves relative to it as the Clohessy-Wiltshire equations say; a
// save mid-orbit reloads onto the same orbit; landed vessels stay put; free space is a
// setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>

#include "host/host.h"
#include "sim/world/body_table.h"
#include "sim/world/dynamics.h"
#include "tests/support/sim_fixture.h"

namespace {

using simtest::SimHarness;

constexpr double kStep = 1.0 / 60.0;  // the default step, s
constexpr double kPi = std::numbers::pi;

std::string Number(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", x);
  return buf;
}

std::string Vec(const VECTOR3& v) { return Number(v.x) + " " + Number(v.y) + " " + Number(v.z); }

// A ship block with its state given to the last digit.
std::string Ship(const std::string& header, const std::string& status, const VECTOR3& pos,
                 const VECTOR3& vel) {
  return header + "\n  STATUS " + status + "\n  RPOS " + Vec(pos) + "\n  RVEL " + Vec(vel) +
         "\nEND\n";
}

std::string Scenario(const std::string& ships, const std::string& environment = "") {
  return "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51983.5\n" + environment +
         "END_ENVIRONMENT\nBEGIN_SHIPS\n" + ships + "END_SHIPS\n";
}

double GmOf(sim::World& w, const char* body) {
  const sim::BodyDef* def = w.FindBody(body);
  if (def == nullptr) throw std::runtime_error(std::string("no body ") + body);
  return def->gm;
}

// A circular orbit of radius r about a body of G M gm, starting at r u and moving along w
// (u and w unit and normal to each other).
struct CircularOrbit {
  double gm, r;
  VECTOR3 u, w;
  double Rate() const { return std::sqrt(gm / (r * r * r)); }  // mean motion n, rad/s
  double Period() const { return 2 * kPi / Rate(); }
  VECTOR3 Pos() const { return u * r; }
  VECTOR3 Vel() const { return w * std::sqrt(gm / r); }
};

// A vessel loaded from a scenario block, then flown one step at a time through the
// integrator alone, with the G M its STATUS line gave it: a whole frame of the world costs
// many times one body's step, and ten orbits are 3.3 million steps.
class OneBody {
 public:
  OneBody(const std::string& body, const CircularOrbit& orbit) {
    h_.Load(Scenario(Ship("Probe:Cargo", "Orbiting " + body, orbit.Pos(), orbit.Vel())));
    v_ = &h_.Vessel("Probe");
  }
  void Step() {
    sim::IntegrateFreeBody(*v_, kStep, v_->Status().gm);
    t_ += kStep;
  }
  sim::Vessel& V() { return *v_; }
  double T() const { return t_; }

 private:
  SimHarness h_;
  sim::Vessel* v_ = nullptr;
  double t_ = 0;
};

struct OrbitCase {
  const char* name;
  const char* body;
  double radius;  // m
  VECTOR3 u, w;   // start direction and direction of motion
};

void PrintTo(const OrbitCase& c, std::ostream* os) { *os << c.name; }

class CircularOrbitAtTheDefaultStep : public ::testing::TestWithParam<OrbitCase> {};

// After one revolution (the vessel back on its starting direction, the time interpolated
// between the two steps around it) the radius and the period are those of Kepler's circular
// orbit to 1e-6; so is the radius at every step on the way.
TEST_P(CircularOrbitAtTheDefaultStep, KeepsItsRadiusAndKeplerianPeriod) {
  const OrbitCase& c = GetParam();
  double gm = 0;
  {
    SimHarness bodies;
    gm = GmOf(bodies.World(), c.body);
  }
  const CircularOrbit orbit{gm, c.radius, unit(c.u), unit(c.w)};
  OneBody probe(c.body, orbit);
  ASSERT_EQ(probe.V().Status().gm, gm);

  double worstRadius = 0, crossing = 0, sidePrev = 0;
  bool halfway = false;
  while (crossing == 0 && probe.T() < 1.5 * orbit.Period()) {
    probe.Step();
    const VECTOR3 p = probe.V().GlobalPos();
    worstRadius = std::max(worstRadius, std::abs(length(p) - orbit.r) / orbit.r);
    const double side = dotp(p, orbit.w);  // > 0 on the first half of the orbit
    halfway |= side < 0;
    if (halfway && side >= 0) crossing = probe.T() - kStep * side / (side - sidePrev);
    sidePrev = side;
  }
  ASSERT_GT(crossing, 0) << "no full revolution";
  const double periodError = std::abs(crossing - orbit.Period()) / orbit.Period();
  const double radiusError = std::abs(length(probe.V().GlobalPos()) - orbit.r) / orbit.r;
  EXPECT_LE(radiusError, 1e-6);
  EXPECT_LE(worstRadius, 1e-6);
  EXPECT_LE(periodError, 1e-6) << "period " << crossing << " s, Kepler " << orbit.Period();
  RecordProperty("radius_error", Number(radiusError));
  RecordProperty("worst_radius_error", Number(worstRadius));
  RecordProperty("period_error", Number(periodError));
}

INSTANTIATE_TEST_SUITE_P(Orbits, CircularOrbitAtTheDefaultStep,
                         ::testing::Values(
                             // the demo station's orbit, 400 km above the Earth
                             OrbitCase{"LowEarthOrbit", "Earth", 6778000, {1, 0, 0}, {0, 1, 0}},
                             // 100 km above the Moon, in a plane tilted to every axis
                             OrbitCase{
                                 "LowLunarOrbitInclined", "Moon", 1837400, {1, 2, -2}, {2, 1, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Velocity Verlet conserves a nearby energy: the specific orbital energy v^2/2 - GM/r stays
// within (n dt)^2 of its start (3.6e-10 in low Earth orbit; Euler's schemes would leave it
// by n dt or more) and does not drift: in the tenth orbit it strays no further than in the
// first, but for 1e-12 of rounding.
TEST(SimOrbit, EnergyDoesNotDriftOverTenOrbits) {
  SimHarness bodies;
  const CircularOrbit orbit{GmOf(bodies.World(), "Earth"), 6778000, {1, 0, 0}, {0, 1, 0}};
  OneBody probe("Earth", orbit);
  auto energy = [&] {
    const sim::Vessel& v = probe.V();
    return dotp(v.GlobalVel(), v.GlobalVel()) / 2 - orbit.gm / length(v.GlobalPos());
  };
  const double e0 = energy();
  const double bound = std::pow(orbit.Rate() * kStep, 2);
  double firstOrbit = 0, lastOrbit = 0;
  const double period = orbit.Period();
  while (probe.T() < 10 * period) {
    probe.Step();
    const double error = std::abs(energy() - e0) / std::abs(e0);
    if (probe.T() < period) firstOrbit = std::max(firstOrbit, error);
    if (probe.T() >= 9 * period) lastOrbit = std::max(lastOrbit, error);
  }
  EXPECT_LE(firstOrbit, bound);
  EXPECT_LE(lastOrbit, bound);
  EXPECT_LE(lastOrbit, firstOrbit + 1e-12) << "the energy drifts";
  RecordProperty("energy_error_first_orbit", Number(firstOrbit));
  RecordProperty("energy_error_tenth_orbit", Number(lastOrbit));
}

// ---- relative motion near a station

// The Clohessy-Wiltshire solution for a vessel that starts at rest in the station's
// rotating orbital frame (x radial out, y along the station's motion, z along its orbital
// angular momentum) at (x0, y0, z0), n the station's mean motion:
//   x = (4 - 3 cos nt) x0,  y = y0 + 6 (sin nt - nt) x0,  z = z0 cos nt.
VECTOR3 ClohessyWiltshire(const VECTOR3& start, double n, double t) {
  const double c = std::cos(n * t), s = std::sin(n * t);
  return {(4 - 3 * c) * start.x, start.y + 6 * (s - n * t) * start.x, c * start.z};
}

// The vessel's position relative to the station in the station's rotating orbital frame.
VECTOR3 InHillFrame(const sim::Vessel& station, const sim::Vessel& vessel) {
  const VECTOR3 r = station.GlobalPos();
  const VECTOR3 x = unit(r);
  const VECTOR3 z = unit(crossp(r, station.GlobalVel()));
  const VECTOR3 y = crossp(z, x);
  const VECTOR3 d = vessel.GlobalPos() - r;
  return {dotp(d, x), dotp(d, y), dotp(d, z)};
}

struct RelativeCase {
  const char* name;
  VECTOR3 start;  // in the station's rotating orbital frame, m
};

void PrintTo(const RelativeCase& c, std::ostream* os) { *os << c.name; }

class SimOrbitNearAStation : public ::testing::TestWithParam<RelativeCase> {};

// Both vessels loaded from one scenario and flown by the world's frames for 600 s. At rest
// in the rotating frame means an inertial velocity relative to the station of w x d, with
// w = r x v / |r|^2 the station's orbital angular velocity.
TEST_P(SimOrbitNearAStation, MovesAsTheClohessyWiltshireEquationsSay) {
  const RelativeCase& c = GetParam();
  SimHarness h;
  const CircularOrbit orbit{GmOf(h.World(), "Earth"), 6778000, unit({3, 0, 4}), unit({0, 1, 0})};
  const VECTOR3 r = orbit.Pos(), v = orbit.Vel();
  const VECTOR3 x = orbit.u, y = orbit.w, z = unit(crossp(r, v));
  const VECTOR3 offset = x * c.start.x + y * c.start.y + z * c.start.z;
  const VECTOR3 spin = crossp(r, v) / dotp(r, r);
  h.Load(Scenario(Ship("ISS:Station", "Orbiting Earth", r, v) +
                  Ship("Probe:Cargo", "Orbiting Earth", r + offset, v + crossp(spin, offset))));
  const sim::Vessel& station = h.Vessel("ISS");
  const sim::Vessel& probe = h.Vessel("Probe");

  double worstError = 0, worstShare = 0, farthest = 0;
  for (int frame = 1; frame <= 600 * 60; ++frame) {
    h.Step(1, kStep);
    const double t = h.World().SimTime();
    const VECTOR3 expected = ClohessyWiltshire(c.start, orbit.Rate(), t);
    const double displacement = length(expected - c.start);
    const double error = length(InHillFrame(station, probe) - expected);
    const double allowed = std::max(0.01 * displacement, 1e-3);
    ASSERT_LE(error, allowed) << "at t = " << t << " s, displacement " << displacement << " m";
    worstError = std::max(worstError, error);
    worstShare = std::max(worstShare, error / allowed);
    farthest = std::max(farthest, displacement);
  }
  EXPECT_GT(farthest, 1.0) << "the case shows motion";
  RecordProperty("max_error_m", Number(worstError));
  RecordProperty("max_share_of_allowed", Number(worstShare));
  RecordProperty("max_displacement_m", Number(farthest));
}

INSTANTIATE_TEST_SUITE_P(Offsets, SimOrbitNearAStation,
                         ::testing::Values(RelativeCase{"TenMetresRadiallyOut", {10, 0, 0}},
                                           RelativeCase{"TenMetresOutOfPlane", {0, 0, 10}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- saves, landed vessels and free space

VECTOR3 SavedVector(const std::string& saved, const std::string& vessel, const std::string& key) {
  std::istringstream lines(saved.substr(saved.find(vessel + ":")));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    VECTOR3 v{};
    if (words >> word && word == key && words >> v.x >> v.y >> v.z) return v;
    if (word == "END") break;
  }
  ADD_FAILURE() << "no " << key << " for " << vessel << " in\n" << saved;
  return {};
}

// Five minutes into a low Earth orbit the save holds the vessel's present place and velocity
// on its orbit, and a load of that save flies on along the same circle.
TEST(SimOrbit, ASaveMidOrbitReloadsOntoTheSameOrbit) {
  std::string saved;
  CircularOrbit orbit{};
  {
    SimHarness h;
    orbit = {GmOf(h.World(), "Earth"), 6778000, {1, 0, 0}, {0, 1, 0}};
    h.Load(Scenario(Ship("Probe:Cargo", "Orbiting Earth", orbit.Pos(), orbit.Vel())));
    h.Step(300 * 60, kStep);
    saved = h.Save();
    const sim::Vessel& probe = h.Vessel("Probe");
    const VECTOR3 pos = SavedVector(saved, "Probe", "RPOS");
    const VECTOR3 vel = SavedVector(saved, "Probe", "RVEL");
    EXPECT_LE(length(pos - probe.GlobalPos()), 1e-3) << "RPOS is written to the millimetre";
    EXPECT_LE(length(vel - probe.GlobalVel()), 1e-4) << "RVEL to a tenth of a millimetre a second";
    const double angle = orbit.Rate() * 300;
    EXPECT_LE(length(pos - (orbit.u * std::cos(angle) + orbit.w * std::sin(angle)) * orbit.r), 0.01)
        << "five minutes along the circle";
  }
  SimHarness again;
  again.Load(saved);
  double worst = 0;
  for (int frame = 0; frame < 300 * 60; ++frame) {
    again.Step(1, kStep);
    worst = std::max(worst, std::abs(length(again.Vessel("Probe").GlobalPos()) - orbit.r));
  }
  EXPECT_LE(worst / orbit.r, 1e-6);
}

// A landed vessel is held where it is, whatever its velocity line or its engines say.
TEST(SimOrbit, ALandedVesselStaysWhereItIs) {
  SimHarness h;
  const VECTOR3 ground{0, 6371000, 0};
  h.Load(Scenario(Ship("Rover:Tug", "Landed Earth", ground, {0, 0, 465})));
  sim::Vessel& rover = h.Vessel("Rover");
  rover.SetGroupLevel(THGROUP_MAIN, 1.0);
  h.Step(60, kStep);
  EXPECT_EQ(rover.GlobalPos().x, ground.x);
  EXPECT_EQ(rover.GlobalPos().y, ground.y);
  EXPECT_EQ(rover.GlobalPos().z, ground.z);
  EXPECT_NE(h.Save().find("  STATUS Landed Earth\n"), std::string::npos);
}

// A vessel attached to a carrier flies about the carrier's body, and flies on about it once
// released.
TEST(SimOrbit, AReleasedVesselOrbitsItsCarriersBody) {
  SimHarness h;
  const CircularOrbit orbit{GmOf(h.World(), "Moon"), 1837400, {1, 0, 0}, {0, 0, 1}};
  h.Load(Scenario(Ship("Tug1:Tug", "Orbiting Moon", orbit.Pos(), orbit.Vel()) +
                  "Box:Cargo\n  STATUS Orbiting Earth\n  RPOS 1 0 0\n  ATTACHED 0:0,Tug1\nEND\n"));
  sim::Vessel& tug = h.Vessel("Tug1");
  sim::Vessel& box = h.Vessel("Box");
  ASSERT_EQ(box.Parent(), &tug);
  EXPECT_EQ(box.Status().body, "Moon") << "an attached vessel flies about its parent's body";
  ASSERT_TRUE(tug.Interface()->DetachChild(tug.Points(false)[0]->handle, 0.0));
  const double apart = length(box.GlobalPos() - tug.GlobalPos());
  h.Step(600, kStep);
  EXPECT_NEAR(length(box.GlobalPos() - tug.GlobalPos()), apart, 0.01)
      << "in the Earth's pull at this distance the box would fall kilometres away";
}

struct GravitySetting {
  const char* name;
  const char* environment;  // lines of the scenario's environment block
  bool worldGravity;        // the world's definition (vexa-sim --no-gravity sets it false)
  bool curves;
};

void PrintTo(const GravitySetting& c, std::ostream* os) { *os << c.name; }

class SimOrbitGravitySetting : public ::testing::TestWithParam<GravitySetting> {};

// Ten seconds from the demo station's place and velocity: in gravity the path bends toward
// the Earth by 1/2 g t^2 (434 m); in free space it is the straight line.
TEST_P(SimOrbitGravitySetting, TurnsGravityOnOrOff) {
  const GravitySetting& c = GetParam();
  sim::WorldDef def = simtest::DefaultWorldDef();
  def.gravity = c.worldGravity;
  SimHarness h(def);
  const VECTOR3 pos{6778000, 0, 0}, vel{0, 7668.5, 0};
  h.Load(Scenario(Ship("Probe:Cargo", "Orbiting Earth", pos, vel), c.environment));
  EXPECT_EQ(h.World().Gravity(), c.curves);
  h.Step(600, kStep);
  const VECTOR3 straight = pos + vel * 10.0;
  const double fallen = length(h.Vessel("Probe").GlobalPos() - straight);
  if (c.curves) {
    const double g = 3.986004418e14 / (pos.x * pos.x);
    EXPECT_NEAR(fallen, 0.5 * g * 100, 0.5);
  } else {
    EXPECT_LE(fallen, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, SimOrbitGravitySetting,
                         ::testing::Values(GravitySetting{"ByDefault", "", true, true},
                                           GravitySetting{"SaidOn", "  Gravity On\n", true, true},
                                           GravitySetting{"OffInTheScenario", "  gravity off\n",
                                                          true, false},
                                           GravitySetting{"OffInTheWorld", "", false, false},
                                           GravitySetting{"TheWorldOverrulesTheScenario",
                                                          "  Gravity On\n", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
