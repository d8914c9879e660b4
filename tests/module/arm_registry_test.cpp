// The module's list of live arms: only its own arms of the present simulation count.
#include "module/arm_registry.h"

#include <gtest/gtest.h>

#include "tests/support/arm_fixture.h"

namespace {

int LiveArmCount() {
  int n = 0;
  arm_registry::ForEach([&n](VEXA&) { ++n; });
  return n;
}

TEST(ArmRegistry, FindsLiveArmsOfThePresentWorldOnly) {
  armtest::ArmWorld first(armtest::ArmScenario({{"Arm", "CORE_NAME Core\n"}, {"Arm2", ""}}));
  VEXA& arm = first.Arm("Arm");
  EXPECT_EQ(arm_registry::Find(&arm), &arm);
  EXPECT_EQ(arm_registry::FindByHandle(arm.GetHandle()), &arm);
  EXPECT_EQ(LiveArmCount(), 2);
  // The core ship is a generic vessel: not an arm, whatever its interface.
  const OBJHANDLE core = oapiGetVesselByName("Core");
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(arm_registry::FindByHandle(core), nullptr);
  EXPECT_EQ(arm_registry::Find(oapiGetVesselInterface(core)), nullptr);

  {
    // A second simulation in the same process: the first one's arms do not count in it.
    armtest::ArmWorld second(armtest::ArmScenario({{"Other", ""}}));
    EXPECT_EQ(arm_registry::Find(&arm), nullptr);
    EXPECT_EQ(LiveArmCount(), 1);
    first.World().MakeCurrent();
    EXPECT_EQ(arm_registry::Find(&arm), &arm);
  }
}

TEST(ArmRegistry, ADeletedArmLeavesTheList) {
  armtest::ArmWorld world(armtest::ArmScenario({{"Arm", "CORE_NAME Core\n"}, {"Arm2", ""}}));
  world.Step(1);
  world.DeleteVessel("Arm2");
  EXPECT_EQ(LiveArmCount(), 1);
  EXPECT_EQ(arm_registry::FindByHandle(oapiGetVesselByName("Arm2")), nullptr);
}

}  // namespace
