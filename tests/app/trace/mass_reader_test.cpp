// The masses a run's frames add to its arms' states, with the vessels found by name kept
// from one frame to the next: the same as looking each name up again, as the core ship
// goes and comes back and the names change.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/trace/world_view.h"
#include "sim/engine/world.h"
#include "sim/world/vessel.h"
#include "tests/support/arm_fixture.h"

namespace {

struct Masses {
  std::optional<double> core;
  double payload = 0;
};

// One frame's masses through a reader kept for the run, and checked against a fresh look-up.
Masses Frame(app::MassReader& reader, const sim::World& world, const std::string& core,
             const std::string& payload) {
  app::ArmState kept, fresh;
  kept.coreName = fresh.coreName = core;
  kept.payload.payloadName = fresh.payload.payloadName = payload;
  reader.Add(world, kept);
  app::AddMasses(world, fresh);
  EXPECT_EQ(kept.coreMass, fresh.coreMass) << core;
  EXPECT_EQ(kept.payload.payloadMass, fresh.payload.payloadMass) << payload;
  return {kept.coreMass, kept.payload.payloadMass};
}

TEST(MassReader, FollowsTheVesselsThatComeAndGoAndTheNamesThatChange) {
  armtest::ArmWorld arms(armtest::ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
  arms.Step(1);
  sim::World& world = arms.World();
  const double coreMass = world.FindByName("Core")->Mass();
  const double armMass = world.FindByName("Arm")->Mass();
  ASSERT_GT(coreMass, 0.0);
  ASSERT_GT(armMass, 0.0);
  app::MassReader reader;

  for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame(reader, world, "Core", "").core, coreMass);
  EXPECT_EQ(Frame(reader, world, "Core", "").payload, 0.0);
  EXPECT_EQ(Frame(reader, world, "core", "Arm").payload, armMass) << "without regard to case";
  EXPECT_EQ(Frame(reader, world, "Core dock 2", "").core, coreMass) << "by its first word";
  EXPECT_EQ(Frame(reader, world, "Nothing", "").core, std::nullopt);

  ASSERT_TRUE(world.DeleteVessel(world.FindByName("Core")->Handle()));
  EXPECT_EQ(Frame(reader, world, "Core", "").core, std::nullopt) << "gone";
  EXPECT_EQ(Frame(reader, world, "Core", "").core, std::nullopt);

  arms.CreateVessel("Core", "Station");
  const double again = world.FindByName("Core")->Mass();
  EXPECT_EQ(Frame(reader, world, "Core", "").core, again) << "back";
  EXPECT_EQ(Frame(reader, world, "Core", "Arm").payload, armMass);
  EXPECT_EQ(Frame(reader, world, "Core", "").payload, 0.0);
}

}  // namespace
