// A stand-in world for tests: data from the source tree (or a temporary data root with
// class files given inline), scenario text given inline, frames stepped, saves as text.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "sim/engine/world.h"
#include "sim/world/vessel.h"

namespace simtest {

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& file, std::string_view text);
std::string ReadFile(const std::filesystem::path& file);
// The text of the bundled demo scenario, scenarios/demo.scn.
std::string DemoScenarioText();

// The source tree's data root and the build's module folder.
sim::WorldDef DefaultWorldDef();
// The same, in free space: for tests of motion, input or windows that want no gravity.
sim::WorldDef FreeSpaceWorldDef();

class SimHarness {
 public:
  explicit SimHarness(sim::WorldDef def = DefaultWorldDef());

  sim::World& World() { return *world_; }
  // Writes the text to a temporary .scn file and loads it.
  void Load(std::string_view scenarioText, std::string_view fileName = "test.scn");
  void Step(int frames, double dt = 1.0 / 60.0);
  // Saves to a temporary file and returns its text.
  std::string Save();
  // The vessel of that name; fails the test (and throws) when there is none.
  sim::Vessel& Vessel(const std::string& name);
  const TempDir& Temp() const { return temp_; }

 private:
  TempDir temp_;
  std::unique_ptr<sim::World> world_;
};

}  // namespace simtest
