// Payloads end to end through the built vexa-sim, as a user runs it: a cargo grappled at
// seeded random spots the arm can reach, by G and by the target point and Space; carried,
// released and grappled again; its mass on the station; a save held and loaded again; a
// tug's thrust pushing the station; another arm taking the payload; and a run that the
// observer leaves exactly as the stand-in alone would run it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sim/engine/world.h"
#include "sim/input/input.h"
#include "sim/input/script.h"
#include "sim/play/script_player.h"
#include "sim/world/dynamics_math.h"
#include "sim/world/vessel.h"
#include "tests/support/cli_test.h"
#include "tests/support/scenario_text.h"
#include "tests/support/sim_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using scenariotext::FrameTime;
using scenariotext::KeyNumbers;
using scenariotext::KeyText;
using scenariotext::PointOf;
using scenariotext::TraceFrames;
using scenariotext::VesselIn;

constexpr double kPi = std::numbers::pi;
constexpr double kStationMass = 250000.0;
constexpr double kCargoMass = 850.0;  // 800 kg empty, 50 kg of propellant

VECTOR3 Vec(const json& a) { return {a[0].get<double>(), a[1].get<double>(), a[2].get<double>()}; }

MATRIX3 Rot(const json& r) {
  MATRIX3 m;
  double* e = &m.m11;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[3 * i + j] = r[i][j].get<double>();
  return m;
}

VECTOR3 ToGlobal(const json& vessel, const VECTOR3& local) {
  return mul(Rot(vessel.at("rot")), local) + Vec(vessel.at("pos"));
}

// A point's position in the global frame.
VECTOR3 PointGlobal(const json& vessel, const std::string& id) {
  const json* p = PointOf(vessel, id);
  if (!p) throw std::runtime_error("no point " + id);
  return ToGlobal(vessel, Vec(p->at("pos")));
}

std::string Number(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

std::string Ship(const std::string& name, const std::string& cls, const VECTOR3& pos,
                 const VECTOR3& arotDeg = {0, 0, 0}, const std::string& lines = "") {
  return name + ":" + cls + "\n  STATUS Orbiting Earth\n  RPOS " + Number(pos.x) + " " +
         Number(pos.y) + " " + Number(pos.z) + "\n  RVEL 0 0 0\n  AROT " + Number(arotDeg.x) + " " +
         Number(arotDeg.y) + " " + Number(arotDeg.z) + "\n" + lines + "END\n";
}

// Far out, where the whole scene falls alike: a station, and an arm stowed mid-truss.
constexpr VECTOR3 kStationPos{1.0e9, 0, 0};
const std::string kArmLines =
    "  MAIN_STATUS 0\n  JOYSTICK_STATUS 0\n  CORE_NAME STATION\n"
    "  CORE_PARAMS 0 1.1 -28 0 1.1 28 0.5\n";

std::string Scene(const std::string& moreShips) {
  return "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51983.5\nEND_ENVIRONMENT\n"
         "BEGIN_FOCUS\n  Ship VEXA1\nEND_FOCUS\nBEGIN_SHIPS\n" +
         Ship("STATION", "Station", kStationPos) +
         Ship("VEXA1", "VEXA", kStationPos, {}, kArmLines) + moreShips + "END_SHIPS\n";
}

// A target motion from the stowed pose, made up from the seed: the end effector goes where
// the arm can take it.
std::string MotionScript(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> level(0.25, 0.6), time(1.0, 3.0), side(-1.0, 1.0);
  std::ostringstream s;
  s << "1.0 manual pitch " << level(rng) << " " << time(rng) << "\n"
    << "1.0 manual yaw " << level(rng) * (side(rng) < 0 ? -1 : 1) << " " << time(rng) << "\n"
    << "1.0 hold KP_ADD " << time(rng) + 1.0 << "\n";
  return s.str();
}

// The cargo's pose for an end effector at `ee`: its lower face `gap` beyond it, seen from
// the arm's base, turned about that line by a seeded angle. The band around the cargo
// reaches 1.01 m below its centre.
struct Pose {
  VECTOR3 pos;
  VECTOR3 arotDeg;
};
Pose CargoPose(const VECTOR3& ee, const VECTOR3& base, double gap, unsigned seed) {
  const VECTOR3 up = unit(ee - base);
  const VECTOR3 any = std::fabs(up.x) < 0.9 ? VECTOR3{1, 0, 0} : VECTOR3{0, 1, 0};
  const VECTOR3 x0 = unit(any - up * dotp(any, up));
  const VECTOR3 z0 = crossp(x0, up);
  std::mt19937 rng(seed);
  const double roll = std::uniform_real_distribution<double>(-kPi, kPi)(rng);
  const VECTOR3 x = x0 * std::cos(roll) + z0 * std::sin(roll);
  const MATRIX3 r = sim::FromColumns(x, up, crossp(x, up));
  return {ee + up * (1.01 + gap), sim::MatrixToEuler(r) * (180.0 / kPi)};
}

class PayloadSession : public clitest::CliTest {
 protected:
  clitest::CliResult Run(const std::string& scn, const std::string& script,
                         const std::string& options) {
    Write("s.scn", scn);
    Write("s.vxs", script);
    return RunSim("run s.scn --script s.vxs " + options);
  }
  std::vector<std::string> Trace(const std::string& name) const { return TraceFrames(Read(name)); }
  // The first frame at or after time t (s).
  json FrameAt(const std::vector<std::string>& frames, double t) const {
    for (const std::string& f : frames) {
      if (FrameTime(f) >= t - 1e-9) return json::parse(f);
    }
    throw std::runtime_error("no frame at " + std::to_string(t));
  }
};

// ---- grapple, carry, release ---------------------------------------------------------------

TEST_F(PayloadSession, CargoAtSeededReachableSpotsGrappledByTargetPointAndSpaceAndByG) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string motion = MotionScript(seed);
    // Where the motion takes the end effector, with nothing to grapple about.
    ASSERT_EQ(Run(Scene(""), motion, "--dt 0.05 --duration 75 --quiet --trace a.jsonl").exitCode,
              0);
    const json armA = VesselIn(json::parse(Trace("a.jsonl").back()), "VEXA1");
    const VECTOR3 ee = PointGlobal(armA, "GR_PNT");
    const VECTOR3 base = Vec(armA.at("pos"));

    // The same motion with a cargo 0.15 m beyond that spot; Space, a carry, a release, and
    // Space again.
    const Pose near = CargoPose(ee, base, 0.15, seed);
    const std::string session = motion +
                                "75 key SPACE\n76 save held.scn\n77 manual yaw 0.8 3\n"
                                "105 key SPACE\n106 save released.scn\n107 key SPACE\n"
                                "108 save again.scn\n";
    const auto b = Run(Scene(Ship("CARGO1", "Cargo", near.pos, near.arotDeg)), session,
                       "--dt 0.05 --duration 109 --trace b.jsonl");
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_NE(b.out.find("grappled CARGO1 (850 kg)"), std::string::npos) << b.out;
    EXPECT_NE(b.out.find("released CARGO1"), std::string::npos) << b.out;
    EXPECT_EQ(KeyText(Read("held.scn"), "VEXA1", "CARGO_NAME"), "CARGO1");
    EXPECT_EQ(KeyText(Read("held.scn"), "CARGO1", "ATTACHED"), "1:0,VEXA1");
    EXPECT_EQ(KeyText(Read("released.scn"), "VEXA1", "CARGO_NAME"), std::nullopt);
    EXPECT_EQ(KeyText(Read("released.scn"), "CARGO1", "ATTACHED"), std::nullopt);
    EXPECT_EQ(KeyText(Read("again.scn"), "VEXA1", "CARGO_NAME"), "CARGO1");

    const std::vector<std::string> frames = Trace("b.jsonl");
    auto cargoAt = [&](double t) { return VesselIn(FrameAt(frames, t), "CARGO1"); };
    auto stationMass = [&](double t) {
      return VesselIn(FrameAt(frames, t), "STATION").at("empty_mass").get<double>();
    };
    EXPECT_EQ(PointOf(cargoAt(74.9), "PL_PNT"), nullptr);
    EXPECT_NE(PointOf(cargoAt(75.1), "PL_PNT"), nullptr) << "grappled by its new point";
    EXPECT_EQ(PointOf(cargoAt(105.1), "PL_PNT"), nullptr) << "released: the point is gone";
    EXPECT_NE(PointOf(cargoAt(107.1), "PL_PNT"), nullptr) << "grappled again: a new one";
    // The whole scene falls towards the Earth together: where the cargo is, is where it is
    // on the station.
    auto onStation = [&](double t) {
      const json frame = FrameAt(frames, t);
      return Vec(VesselIn(frame, "CARGO1").at("pos")) - Vec(VesselIn(frame, "STATION").at("pos"));
    };
    const VECTOR3 before = onStation(74.9), after = onStation(75.1);
    EXPECT_LT(length(after - before), 1e-6) << "held where it was (positions 1e9 m out)";

    EXPECT_DOUBLE_EQ(stationMass(74.9), kStationMass);
    EXPECT_DOUBLE_EQ(stationMass(75.1), kStationMass + kCargoMass);
    EXPECT_DOUBLE_EQ(stationMass(76.01), kStationMass + kCargoMass) << "a frame after the save";
    EXPECT_DOUBLE_EQ(stationMass(105.1), kStationMass);

    // Carried: the cargo's point stays on GR_PNT while the arm turns with it.
    double moved = 0;
    for (double t = 77.0; t < 104.0; t += 1.0) {
      const json frame = FrameAt(frames, t);
      const VECTOR3 gr = PointGlobal(VesselIn(frame, "VEXA1"), "GR_PNT");
      EXPECT_LT(length(PointGlobal(VesselIn(frame, "CARGO1"), "PL_PNT") - gr), 1e-6) << t;
      moved = std::max(moved, length(onStation(t) - after));
    }
    EXPECT_GT(moved, 0.5) << "the arm carried it somewhere";

    // From the stowed pose, G finds the cargo at the spot and grapples it on arrival.
    const Pose at = CargoPose(ee, base, 0.0, seed);
    const auto c = Run(Scene(Ship("CARGO1", "Cargo", at.pos, at.arotDeg)), "1 key G\n",
                       "--dt 0.05 --duration 150 --save c.scn");
    ASSERT_EQ(c.exitCode, 0) << c.err;
    EXPECT_NE(c.out.find("grappled CARGO1 (850 kg)"), std::string::npos) << c.out;
    EXPECT_EQ(KeyText(Read("c.scn"), "VEXA1", "CARGO_NAME"), "CARGO1");
  }
}

// ---- the closest object flashes --------------------------------------------------------

TEST_F(PayloadSession, TheClosestObjectFlashesInTheTraceThreeFramesLitTwoDarkAtAQuarterSecond) {
  // An arm on-line with a cargo 6 m off: too far, so it flashes red.
  std::string scn = Scene(Ship("CARGO1", "Cargo", kStationPos + VECTOR3{0, 8.0, 0}));
  scn.replace(scn.find("MAIN_STATUS 0"), 13, "MAIN_STATUS 2");
  ASSERT_EQ(Run(scn, "", "--dt 0.25 --duration 2.5 --trace t.jsonl").exitCode, 0);
  std::string pattern;
  for (const std::string& line : Trace("t.jsonl")) {
    const json frame = json::parse(line);
    const json& hull = VesselIn(frame, "CARGO1").at("materials")[0].at("emissive")[0];
    const bool glow = VesselIn(frame, "VEXA1").at("arm").at("payload").at("glowing").get<bool>();
    EXPECT_EQ(hull[0].get<double>() == 1.0, glow) << line.substr(0, 20);
    EXPECT_EQ(hull[1].get<double>(), 0.0) << "red, not green";
    pattern += glow ? '#' : '.';
  }
  EXPECT_EQ(pattern, "###..###..");
}

// ---- a save held, and loaded again ----------------------------------------------------------

TEST_F(PayloadSession, ASaveHeldLoadsHeldWithItsPointWithoutAWarningWhateverTheKeysCase) {
  struct Case {
    const char* what;
    const char* cargo;  // name
    bool lowerCase;     // the payload's keys written in lower case
    bool flashOff;
  };
  const Case cases[] = {{"as saved", "CARGO1", false, false},
                        {"lower-case keys", "CARGO1", true, true},
                        {"a name with a blank", "CARGO ONE", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The stowed end effector sits 0.27 m over the arm's base on the truss.
    const VECTOR3 cargoAt = kStationPos + VECTOR3{0.0, 1.1 + 0.274 + 1.01 + 2.0, 0.0};
    const std::string script =
        std::string(c.flashOff ? "0.5 key D\n" : "") + "1 key G\n60 save held.scn\n";
    const auto run = Run(Scene(Ship(c.cargo, "Cargo", cargoAt)), script, "--dt 0.05 --duration 61");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string held = Read("held.scn");
    ASSERT_EQ(KeyText(held, "VEXA1", "CARGO_NAME"), c.cargo) << held;
    EXPECT_EQ(KeyText(held, "VEXA1", "FLASH_OFF").has_value(), c.flashOff);
    const std::vector<double> point = KeyNumbers(held, "VEXA1", "PL_POINT");
    ASSERT_EQ(point.size(), 9u);
    if (c.lowerCase) {
      for (const char* key : {"CARGO_NAME", "PL_POINT", "CARGO_PARAMS", "FLASH_OFF"}) {
        std::string lower = key;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
        held.replace(held.find(std::string("  ") + key), std::strlen(key) + 2, "  " + lower);
      }
    }
    Write("held.scn", held);
    const auto again = RunSim("run held.scn --duration 0.05 --save again.scn");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err, "") << "no warning about the payload's point";
    EXPECT_NE(again.out.find(", 0 warnings"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find(std::string("holding ") + c.cargo), std::string::npos) << again.out;
    EXPECT_EQ(again.out.find("highlighting off") != std::string::npos, c.flashOff) << again.out;
    const std::string saved = Read("again.scn");
    EXPECT_EQ(KeyText(saved, "VEXA1", "CARGO_NAME"), c.cargo);
    EXPECT_EQ(KeyText(saved, "VEXA1", "PL_POINT"),
              KeyText(Read("held.scn"), "VEXA1", c.lowerCase ? "pl_point" : "PL_POINT"))
        << "the same point to the five decimals written";
    EXPECT_EQ(KeyText(saved, "VEXA1", "FLASH_OFF").has_value(), c.flashOff);
    EXPECT_EQ(KeyText(saved, c.cargo, "ATTACHED"), "1:0,VEXA1");
  }
}

// ---- thrust ------------------------------------------------------------------------------------

TEST_F(PayloadSession, ATugsThrustAcceleratesTheStationByItsForceOverBothMasses) {
  const fs::path data = fs::path(VEXA_DEFAULT_DATA_ROOT) / "scenarios";
  const std::string scn = clitest::ReadFile(data / "tug_push.scn");
  const std::string script = clitest::ReadFile(data / "tug_push.vxs");
  std::string quiet = script;
  quiet.erase(quiet.find("45.0  thrust"),
              quiet.find('\n', quiet.find("45.0  thrust")) - quiet.find("45.0  thrust") + 1);
  ASSERT_EQ(Run(scn, script, "--duration 57 --trace push.jsonl --record rec.vxs --save push.scn")
                .exitCode,
            0);
  ASSERT_EQ(Run(scn, quiet, "--duration 57 --trace coast.jsonl").exitCode, 0);
  const std::vector<std::string> push = Trace("push.jsonl"), coast = Trace("coast.jsonl");
  ASSERT_EQ(push.size(), coast.size());

  // Frame by frame, what the thrust added to the station's velocity (the rest, gravity
  // included, is the same in both runs).
  std::vector<VECTOR3> added;
  std::vector<json> pushFrames;
  for (size_t i = 0; i < push.size(); ++i) {
    const json p = json::parse(push[i]), c = json::parse(coast[i]);
    added.push_back(Vec(VesselIn(p, "STATION").at("vel")) - Vec(VesselIn(c, "STATION").at("vel")));
    pushFrames.push_back(p);
  }
  size_t first = 0;
  while (first < added.size() && length(added[first]) == 0.0) ++first;
  ASSERT_LT(first, added.size()) << "the station never moved";
  const double dt = FrameTime(push[1]) - FrameTime(push[0]);
  EXPECT_NEAR(FrameTime(push[first]), 45.0 + 2 * dt, 1e-6)
      << "pushed from the frame after the engine lit";

  // Worked out here: 20 kN along the tug's +z (as it lay when the force was taken), over
  // the station's own 250 t and the tug's 4.5 t now on it.
  const json& before = pushFrames[first - 1];
  const double mass = VesselIn(before, "STATION").at("empty_mass").get<double>();
  EXPECT_DOUBLE_EQ(mass, kStationMass + 4500.0);
  const VECTOR3 thrust = mul(Rot(VesselIn(before, "TUG").at("rot")), {0, 0, 20000.0});
  const VECTOR3 expected = thrust * (dt / mass);
  // Velocities near 7.7 km/s keep their last digits at about 1e-12 m/s.
  EXPECT_NEAR(length(added[first] - expected), 0.0, 1e-8 * length(expected)) << "one frame";

  // Frames that took the thrust; the others differ only by the gravity of the places the
  // push has taken the station to, a thousand times less.
  int pushedFrames = 0;
  for (size_t i = first; i < added.size(); ++i) {
    pushedFrames += length(added[i] - added[i - 1]) > 0.5 * length(expected);
  }
  EXPECT_EQ(pushedFrames, static_cast<int>(std::lround(10.0 / dt))) << "for the ten seconds";
  EXPECT_NEAR(length(added.back()), 20000.0 * 10.0 / mass, 0.01 * 20000.0 * 10.0 / mass);

  // The record has the thrust, and replays to the same save.
  EXPECT_NE(Read("rec.vxs").find("thrust TUG 0 1 10"), std::string::npos) << Read("rec.vxs");
  ASSERT_EQ(RunSim("run s.scn --script rec.vxs --duration 57 --save replay.scn").exitCode, 0);
  EXPECT_EQ(Read("replay.scn"), Read("push.scn"));
}

// ---- observing changes nothing ------------------------------------------------------------

// The run as the stand-in makes it with nobody looking: the script's events played at the
// same frames as vexa-sim plays them, and one save at the end.
struct AloneRun {
  std::vector<std::vector<VECTOR3>> positions;  // per frame, per vessel in index order
};

AloneRun RunAlone(const fs::path& scn, const fs::path& script, double duration,
                  const fs::path& save) {
  sim::World world(simtest::DefaultWorldDef());
  world.LoadScenario(scn);
  const sim::Script s = sim::LoadScript(script);
  const double dt = 1.0 / 60.0;
  const long frames = static_cast<long>(std::ceil(duration / dt - 1e-9));
  size_t next = 0;
  AloneRun run;
  for (long f = 0; f < frames; ++f) {
    const double now = world.SimTime();
    for (; next < s.events.size() && s.events[next].time <= now + 1e-9; ++next) {
      sim::PlayInputEvent(world, s, s.events[next]);  // saves and notes are not played
    }
    world.Step(dt);
    std::vector<VECTOR3> at;
    for (size_t i = 0; i < world.VesselCount(); ++i) at.push_back(world.VesselAt(i)->GlobalPos());
    run.positions.push_back(at);
  }
  world.SaveScenario(save);
  return run;
}

TEST_F(PayloadSession, ARunWithATugHeldAndThrustingIsTheSameObservedOrNot) {
  const fs::path data = fs::path(VEXA_DEFAULT_DATA_ROOT) / "scenarios";
  Write("s.vxs", clitest::ReadFile(data / "tug_push.vxs"));
  ASSERT_EQ(RunSim("run '" + (data / "tug_push.scn").string() +
                   "' --script s.vxs --duration 57 --trace t.jsonl --save observed.scn")
                .exitCode,
            0);
  const AloneRun alone = RunAlone(data / "tug_push.scn", dir_ / "s.vxs", 57.0, dir_ / "alone.scn");
  EXPECT_EQ(Read("observed.scn"), Read("alone.scn"));
  const std::vector<std::string> frames = Trace("t.jsonl");
  ASSERT_EQ(frames.size(), alone.positions.size());
  for (size_t f = 0; f < frames.size(); f += 7) {
    const json frame = json::parse(frames[f]);
    for (size_t v = 0; v < alone.positions[f].size(); ++v) {
      const VECTOR3 seen = Vec(frame.at("vessels")[v].at("pos"));
      const VECTOR3& there = alone.positions[f][v];
      ASSERT_TRUE(seen.x == there.x && seen.y == there.y && seen.z == there.z)
          << "frame " << f << ", vessel " << v;
    }
  }
}

// ---- another arm takes the payload --------------------------------------------------------

TEST_F(PayloadSession, AnotherArmTakesThePayloadAndItsMassWeighsOnceOnTheStation) {
  auto arm = [](const std::string& name, double z) {
    return Ship(name, "VEXA", kStationPos, {},
                "  MAIN_STATUS 0\n  JOYSTICK_STATUS 0\n  CORE_NAME STATION\n  CORE_PARAMS 0 1.1 " +
                    Number(z) + " 0 1.1 " + Number(z) + " 0.5\n");
  };
  const std::string scn = "BEGIN_FOCUS\n  Ship ARM_A\nEND_FOCUS\nBEGIN_SHIPS\n" +
                          Ship("STATION", "Station", kStationPos) + arm("ARM_A", -4.0) +
                          arm("ARM_B", 4.0) +
                          Ship("CARGO1", "Cargo", kStationPos + VECTOR3{0, 8.0, 0}) + "END_SHIPS\n";
  const auto r = Run(scn, "1 key G\n70 focus ARM_B\n71 key G\n",
                     "--dt 0.05 --duration 150 --save end.scn --trace t.jsonl");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const size_t a = r.out.find("ARM_A  grappled CARGO1 (850 kg)");
  const size_t b = r.out.find("ARM_B  grappled CARGO1 (850 kg)");
  const size_t lost = r.out.find("ARM_A  payload lost: CARGO1");
  ASSERT_NE(a, std::string::npos) << r.out;
  ASSERT_NE(b, std::string::npos) << r.out;
  EXPECT_LT(a, b);
  EXPECT_LT(b, lost) << "lost in the frame after the other arm took it";
  const std::string saved = Read("end.scn");
  EXPECT_EQ(KeyText(saved, "ARM_A", "CARGO_NAME"), std::nullopt);
  EXPECT_EQ(KeyText(saved, "ARM_B", "CARGO_NAME"), "CARGO1");
  EXPECT_EQ(KeyText(saved, "CARGO1", "ATTACHED"), "1:0,ARM_B") << "ARM_A's point went with it";
  const json last = json::parse(Trace("t.jsonl").back());
  EXPECT_DOUBLE_EQ(VesselIn(last, "STATION").at("empty_mass").get<double>(),
                   kStationMass + kCargoMass);
}

}  // namespace
