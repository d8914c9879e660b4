// Worlds for the benchmarks: a scenario loaded with this binary's copy of the arm module
// registered as VEXA, so that a benchmark may call the arm's classes directly.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "module/VEXA.h"
#include "sim/engine/world.h"

namespace bench {

constexpr double kDt = 1.0 / 60.0;  // s, the default frame step

class ArmWorld {
 public:
  explicit ArmWorld(const std::filesystem::path& scenario);
  // The scenario given as text (written to a temporary file and loaded).
  static std::unique_ptr<ArmWorld> FromText(const std::string& scenario);

  sim::World& World() { return world_; }
  VEXA& Arm(const char* name) const;
  sim::Vessel& Vessel(const char* name) const;

 private:
  sim::World world_;
};

// A station named "Station" and an arm named "Arm" on it; armLines go into the arm's block.
std::string OneArmScenario(const std::string& armLines);

// That station, the arm on-line, and n cargo modules: three within a few metres of the end
// effector, the rest 20 to 95 m off (the same seeded crowd at every size), one frame stepped.
std::unique_ptr<ArmWorld> CargoCrowd(int n);

// The bundled demo's scenario text with n cargo vessels scattered within 400 m of the
// station (the same seeded scatter at every size).
std::string DemoWithCargo(int n);

// Keeps every joint turning: each turns back well before it would reach a stop.
void KeepEveryJointTurning(VEXA& arm);

}  // namespace bench
