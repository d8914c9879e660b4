/*
 * Gives a test its own temporary directory and a world that loads scenario text, steps and saves.
 * SimHarness exchanges text with the world through files in its TempDir, using WriteFile before a
 * load and ReadFile after a save.
 */
#include "tests/support/sim_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace simtest {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  // The process id keeps parallel test processes apart, the counter the directories within one
  // process.
  path_ = std::filesystem::temp_directory_path() /
          ("vexa-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids come round again, so a directory left behind under this name is cleared first.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // A directory without write permission would keep its contents from being removed. Errors go to
  // ec because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// A file that cannot be opened reads as an empty string, with no error.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string DemoScenarioText() {
  return ReadFile(std::filesystem::path(VEXA_DEFAULT_DATA_ROOT) / "scenarios" / "demo.scn");
}

sim::WorldDef DefaultWorldDef() {
  sim::WorldDef def;
  def.dataRoot = VEXA_DEFAULT_DATA_ROOT;
  def.moduleDir = VEXA_DEFAULT_MODULE_DIR;
  return def;
}

sim::WorldDef FreeSpaceWorldDef() {
  sim::WorldDef def = DefaultWorldDef();
  def.gravity = false;
  return def;
}

SimHarness::SimHarness(sim::WorldDef def) : world_(std::make_unique<sim::World>(std::move(def))) {}

void SimHarness::Load(std::string_view scenarioText, std::string_view fileName) {
  std::filesystem::path file = temp_ / fileName;
  WriteFile(file, scenarioText);
  world_->LoadScenario(file);
}

void SimHarness::Step(int frames, double dt) {
  for (int i = 0; i < frames; ++i) world_->Step(dt);
}

std::string SimHarness::Save() {
  std::filesystem::path file = temp_ / "saved.scn";
  world_->SaveScenario(file);
  return ReadFile(file);
}

sim::Vessel& SimHarness::Vessel(const std::string& name) {
  sim::Vessel* v = world_->FindByName(name);
  if (v == nullptr) {
    // ADD_FAILURE only records the failure and runs on; the throw keeps the null pointer from
    // being dereferenced below.
    ADD_FAILURE() << "no vessel named " << name;
    throw std::runtime_error("no vessel named " + name);
  }
  return *v;
}

}  // namespace simtest
