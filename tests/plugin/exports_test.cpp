// The module as the simulator meets it: the shared object's exports, found by name, and
// two arms of one scenario driven through them.
#include "plugin/exports.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sim/engine/module_registry.h"
#include "sim/engine/world.h"
#include "sim/windows/window_service.h"
#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

// Opens the built shared object directly to check its symbols, then runs the module through the
// world fixture to check saved state, editor pages and image release. The symbol test makes its
// own dlopen call and needs no world. The last two tests call secInit and ExitModule as linked
// functions.
const char* const kModuleFile = VEXA_DEFAULT_MODULE_DIR "/VEXA.so";

TEST(ArmModuleExports, TheSharedObjectOffersEveryExportByName) {
  // RTLD_NOW resolves the functions the library needs at load, so a missing one fails here with
  // dlerror's text and not at a later call.
  void* library = dlopen(kModuleFile, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : {"InitModule", "ExitModule", "ovcInit", "ovcExit", "secInit",
                           "ModuleDate", "GetModuleVersion"}) {
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  // dlsym gives an untyped address, so the casts must match the exports' real signatures. Both are
  // checked for null before either is called.
  auto moduleDate = reinterpret_cast<const char* (*)()>(dlsym(library, "ModuleDate"));
  auto version = reinterpret_cast<int (*)()>(dlsym(library, "GetModuleVersion"));
  ASSERT_TRUE(moduleDate && version);
  EXPECT_STREQ(moduleDate(), "Aug 18 2020");
  EXPECT_EQ(version(), HOST_API_VERSION);
  // The arm's classes stay inside the module: nothing else is exported.
  EXPECT_EQ(dlsym(library, "_ZN4VEXA11StowArmNowEv"), nullptr);
  // The library may be unmapped here, so nothing obtained from it can be used afterwards.
  dlclose(library);
}

TEST(ArmModuleExports, TwoArmsOfTheSharedObjectKeepTheirOwnState) {
  // Each arm sets keys the other leaves out, so state shared between them would show up as one
  // arm's value in the other's block.
  ArmWorld world(
      ArmScenario({{"Left", "CORE_NAME Core\nMAIN_STATUS 2\nJOYSTICK_STATUS 2\nCAMERA_STATUS 1\n"},
                   {"Right", "CORE_NAME Core\nJOYSTICK_CFG 0\nSCALE_FACTOR 3\n"}}),
      ArmWorld::Module::SharedObject);
  world.Step(10);
  const std::string saved = world.Save();
  // Compares whole lines, so "MAIN_STATUS 2" does not match "MAIN_STATUS 20".
  auto has = [](const std::vector<std::string>& block, const char* line) {
    return std::find(block.begin(), block.end(), line) != block.end();
  };
  const std::vector<std::string> left = ArmWorld::BlockOf(saved, "Left");
  const std::vector<std::string> right = ArmWorld::BlockOf(saved, "Right");
  EXPECT_TRUE(has(left, "MAIN_STATUS 2"));
  EXPECT_TRUE(has(left, "JOYSTICK_STATUS 2"));
  EXPECT_TRUE(has(left, "CAMERA_STATUS 1"));
  EXPECT_TRUE(has(left, "JOYSTICK_CFG 1"));
  EXPECT_TRUE(has(right, "MAIN_STATUS 0"));
  EXPECT_TRUE(has(right, "JOYSTICK_STATUS 0"));
  EXPECT_TRUE(has(right, "CAMERA_STATUS 0"));
  EXPECT_TRUE(has(right, "JOYSTICK_CFG 0"));
  EXPECT_TRUE(has(right, "SCALE_FACTOR 3.0000"));
  EXPECT_TRUE(has(left, "SCALE_FACTOR 1.0000"));

  // The focused arm (the first) opened its own dialog; the other has none.
  EXPECT_EQ(world.World().Windows().OpenDialogs().size(), 1u);
}

TEST(ArmModuleExports, TheEditorGetsBothPages) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
  sim::WindowService& windows = world.World().Windows();
  secInit(windows.EditorWindow(), nullptr);
  const std::vector<sim::EditorPage>& pages = windows.EditorPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].label, "Visual settings");
  EXPECT_EQ(pages[0].resourceId, 200);
  EXPECT_EQ(pages[1].label, "Placement");
  EXPECT_EQ(pages[1].resourceId, 202);
  EXPECT_NE(pages[0].proc, pages[1].proc);
  EXPECT_NE(pages[0].module, nullptr);
}

TEST(ArmModuleExports, ExitModuleReleasesEveryImageInitModuleLoaded) {
  sim::World world(sim::WorldDef{VEXA_DEFAULT_DATA_ROOT, VEXA_DEFAULT_MODULE_DIR});
  // The ExitModule called below is the linked copy's, so the world has to use that copy too, and
  // before the first Use.
  armtest::UseLinkedModule(world);
  // First use reads the module's resource script and runs InitModule.
  HINSTANCE instance = world.Modules().Use("VEXA").Instance();
  // Without this count, the empty list after ExitModule would also pass if nothing had been
  // loaded.
  EXPECT_EQ(world.Windows().LeakedResources().size(), 12u);
  ExitModule(instance);
  EXPECT_TRUE(world.Windows().LeakedResources().empty());
}

}  // namespace
