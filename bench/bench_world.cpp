/*
 * Builds scenario text, loads it into a world and hands out its vessels for the benchmarks. The
 * text builders splice generated cargo blocks in front of END_SHIPS, and FromText passes text
 * through a temporary file to the ArmWorld constructor. Random placement uses fixed seeds, so runs
 * stay comparable.
 */
#include "bench/bench_world.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "plugin/exports.h"
#include "sim/engine/module_registry.h"
#include "sim/world/vessel.h"

namespace bench {

ArmWorld::ArmWorld(const std::filesystem::path& scenario)
    : world_(sim::WorldDef{VEXA_DEFAULT_DATA_ROOT, VEXA_DEFAULT_MODULE_DIR}) {
  // Must come before LoadScenario, so that the arm's VEXA class resolves to the code linked into
  // this binary.
  world_.Modules().RegisterBuiltin(
      "VEXA", {InitModule, ExitModule, ovcInit, ovcExit, secInit, ModuleDate, GetModuleVersion},
      {{"vexaReadArmState", reinterpret_cast<void*>(&vexaReadArmState)}});
  world_.LoadScenario(scenario);
}

std::unique_ptr<ArmWorld> ArmWorld::FromText(const std::string& scenario) {
  // The process id keeps benchmark processes running side by side from overwriting each other's
  // file.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("vexa_bench_" + std::to_string(::getpid()) + ".scn");
  // The unnamed stream closes at the end of this statement, so the text is on file before the
  // world reads it.
  std::ofstream(file) << scenario;
  auto world = std::make_unique<ArmWorld>(file);
  std::filesystem::remove(file);
  return world;
}

sim::Vessel& ArmWorld::Vessel(const char* name) const {
  sim::Vessel* v = world_.FindByName(name);
  if (!v) throw std::runtime_error(std::string("no vessel named ") + name);
  return *v;
}

VEXA& ArmWorld::Arm(const char* name) const {
  // The cast is unchecked: name must belong to a VEXA vessel.
  return *static_cast<VEXA*>(Vessel(name).Interface());
}

// END follows armLines directly, so non-empty armLines must finish with a newline.
std::string OneArmScenario(const std::string& armLines) {
  return "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51983.5\nEND_ENVIRONMENT\n"
         "BEGIN_FOCUS\n  Ship Arm\nEND_FOCUS\nBEGIN_SHIPS\n"
         "Station:Station\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\nEND\n"
         "Arm:VEXA\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\n"
         "  CORE_NAME Station\n" +
         armLines + "END\nEND_SHIPS\n";
}

void KeepEveryJointTurning(VEXA& arm) {
  for (int j = 0; j < J_COUNT; ++j) {
    RotaryJoint& joint = arm.Joint(j);
    const double fraction = joint.GetFraction();
    // The later call wins: a held joint at 0.1 gets Decrease and then Increase, while a moving one
    // at 0.5 keeps its direction.
    if (joint.GetDirection() == RotaryJoint::HOLD || fraction > 0.8) joint.Decrease();
    if (fraction < 0.2) joint.Increase();
  }
}

std::unique_ptr<ArmWorld> CargoCrowd(int n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), far(20.0, 95.0), near(3.0, 6.0);
  std::ostringstream ships;
  // The default six digits would print 6778012.34 as 6.77801e+06 and lose the offset.
  ships.precision(12);
  for (int i = 0; i < n; ++i) {
    VECTOR3 dir{unit(rng), unit(rng), unit(rng)};
    dir = dir / length(dir);
    // The random direction has unit length, so near or far sets the distance from a point 8 m
    // along y from the station.
    const VECTOR3 at = dir * (i < 3 ? near(rng) : far(rng)) + VECTOR3{0, 8, 0};
    ships << "C" << i << ":Cargo\n  STATUS Orbiting Earth\n  RPOS " << 6778000 + at.x << " " << at.y
          << " " << at.z << "\n  RVEL 0 7668.5 0\nEND\n";
  }
  std::string scn = OneArmScenario("  MAIN_STATUS 2\n");
  scn.insert(scn.find("END_SHIPS"), ships.str());
  auto world = ArmWorld::FromText(scn);
  world->World().Step(kDt);
  return world;
}

std::string DemoWithCargo(int n) {
  std::ifstream in(std::filesystem::path(VEXA_DEFAULT_DATA_ROOT) / "scenarios" / "demo.scn");
  std::stringstream text;
  text << in.rdbuf();
  std::string scn = text.str();
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> off(-400.0, 400.0);
  std::ostringstream ships;
  ships.precision(12);
  for (int i = 0; i < n; ++i) {
    ships << "Crowd" << i << ":Cargo\n  STATUS Orbiting Earth\n  RPOS " << 6778000 + off(rng) << " "
          << off(rng) << " " << off(rng) << "\n  RVEL 0 7668.5 0\nEND\n";
  }
  // Text without END_SHIPS, as when the demo could not be read, makes insert throw
  // std::out_of_range.
  scn.insert(scn.find("END_SHIPS"), ships.str());
  return scn;
}

}  // namespace bench
