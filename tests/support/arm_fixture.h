// Arm vessels driven for real by the stand-in: a world with a core ship "Core" of class
// Station and arms of class VEXA, read from scenario text given inline.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "module/VEXA.h"
#include "tests/support/sim_fixture.h"

namespace armtest {

struct ArmSpec {
  std::string name;
  std::string lines;  // the arm's own block lines, one a line
};

// A scenario in free space with the arms (the focus on the first) and, when withCore, the
// core ship at rest.
std::string ArmScenario(const std::vector<ArmSpec>& arms, bool withCore = true);

// Closes the arm's control dialog, if open: its hold-to-move timer stops, 20 times a
// second, every motion that none of its buttons asks for, so a test that drives the
// joints by their direction commands for longer than that closes it first.
void CloseControlDialog(VEXA& arm);

// Registers this test binary's copy of the module (linked in through vexa_module_static)
// as the world's module VEXA, ahead of the VEXA.so in the build's module folder.
void UseLinkedModule(sim::World& world);

class ArmWorld {
 public:
  // Linked drives this binary's copy of the module, so the test may call into its VEXA
  // objects; SharedObject lets the stand-in dlopen the build's VEXA.so as it would any module.
  enum class Module { Linked, SharedObject };
  explicit ArmWorld(const std::string& scenarioText, Module module = Module::Linked);

  sim::World& World() { return harness_.World(); }
  // The VEXA object of an arm; only for Module::Linked.
  VEXA& Arm(const char* name = "Arm");
  void Step(int frames, double dt = 1.0 / 60.0) { harness_.Step(frames, dt); }
  // Creates a vessel while the simulation runs (class caps, then post-creation).
  void CreateVessel(const std::string& name, const std::string& className);
  void DeleteVessel(const char* name);
  // The whole scenario as the stand-in writes it.
  std::string Save() { return harness_.Save(); }
  // The key lines of one vessel's block in saved text, trimmed, without header and END.
  static std::vector<std::string> BlockOf(const std::string& saved, const std::string& name);

  // The private notifications (WM_APP + n) that dialogs received since the last call.
  std::vector<UINT> TakeDialogNotifications();

 private:
  simtest::SimHarness harness_;
};

}  // namespace armtest

// One stowed arm "Arm" on the core ship "Core", driven by the linked module and focused,
// after its first frame (which has put GR_PNT where the scenario left it and opened the
// control dialog). A test that needs other block lines overrides ArmLines.
class ArmFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = std::make_unique<armtest::ArmWorld>(armtest::ArmScenario({{"Arm", ArmLines()}}));
    world_->Step(1);
  }
  virtual std::string ArmLines() const { return "CORE_NAME Core\n"; }

  VEXA& arm() { return world_->Arm(); }
  armtest::ArmWorld& world() { return *world_; }
  void StepWorld(double dt) { world_->Step(1, dt); }

 private:
  std::unique_ptr<armtest::ArmWorld> world_;
};
