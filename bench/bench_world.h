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

// Keeps every joint turning: each turns back well before it would reach a stop.
void KeepEveryJointTurning(VEXA& arm);

}  // namespace bench
