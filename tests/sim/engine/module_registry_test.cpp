// A built-in vessel module driven by the stand-in: the order of its callbacks from
// InitModule to ExitModule, the lines it is handed, and what it writes back.
#include "sim/engine/module_registry.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "sim/host_api/host_extras.h"
#include "sim/input/input.h"
#include "sim/input/script.h"
#include "sim/play/script_player.h"
#include "tests/support/sim_fixture.h"

namespace {

// Registers a fake module whose callbacks append a line to g_events, then compares that list with
// the expected order. FakeVessel logs what happens to each vessel, and the functions in
// FakeExports log the module's start and end. Tests register the module before anything creates a
// Fake vessel, since otherwise the registry looks for a module file; the last two tests leave it
// out to get the errors of that path. The globals outlive a test, so the fixture's SetUp resets
// them.
std::vector<std::string> g_events;  // what the fake module saw, in order
// Set by InitModule, compared in ExitModule, and used by a test to look the module up by instance.
HINSTANCE g_instance = nullptr;

class FakeVessel : public VESSEL4 {
 public:
  FakeVessel(OBJHANDLE h, int fmodel) : VESSEL4(h, fmodel) { g_events.push_back("ovcInit"); }
  ~FakeVessel() override { g_events.push_back("ovcExit " + name_); }

  void clbkSetClassCaps(FILEHANDLE) override {
    // Copied here so that later events, the destructor's among them, can name the vessel without
    // asking the simulator. The ovcInit event comes earlier and so carries no name.
    name_ = GetName();
    // The mass comes from the class file, so the event also shows that the file was applied before
    // this callback. The cast gives "100" instead of "100.000000".
    g_events.push_back("SetClassCaps mass=" + std::to_string(static_cast<int>(GetEmptyMass())));
  }
  void clbkLoadStateEx(FILEHANDLE scn, void* status) override {
    char* line;
    // The module has to read its block to the end itself. Lines it does not know go on to
    // ParseScenarioLineEx, which puts general ones such as RPOS into status; without that the
    // saved position would be lost.
    while (oapiReadScenario_nextline(scn, line)) {
      g_events.push_back(std::string("line ") + line);
      if (std::strncmp(line, "MODE", 4) == 0) {
        // atoi skips the blank after the key: "MODE 3" leaves " 3", which gives 3.
        mode_ = std::atoi(line + 4);
      } else {
        ParseScenarioLineEx(line, status);
      }
    }
  }
  void clbkSaveState(FILEHANDLE scn) override {
    // The base class writes the general lines first, so the module's own come last, just before
    // END.
    VESSEL4::clbkSaveState(scn);
    oapiWriteScenario_int(scn, "MODE", mode_);
    oapiWriteScenario_string(scn, "NOTE", "two words");
  }
  void clbkPostCreation() override { g_events.push_back("PostCreation " + name_); }
  void clbkFocusChanged(bool getfocus, OBJHANDLE hNew, OBJHANDLE hOld) override {
    // "new=me" and "old" appear only when they apply, so one string shows which side of the change
    // the vessel is on and whether anything had the focus before.
    g_events.push_back(std::string("FocusChanged ") + (getfocus ? "true " : "false ") + name_ +
                       (hNew == GetHandle() ? " new=me" : "") + (hOld ? " old" : ""));
  }
  void clbkPostStep(double simt, double, double) override {
    g_events.push_back("PostStep " + name_ + " " + std::to_string(simt));
    // A force for the coming frame: it must act in the next integration.
    AddForce(_V(0, 0, 100), _V(0, 0, 0));
  }

 private:
  std::string name_;
  int mode_ = 0;
};

sim::ModuleExports FakeExports() {
  sim::ModuleExports e;
  e.initModule = [](HINSTANCE h) {
    g_instance = h;
    g_events.push_back("InitModule");
  };
  e.exitModule = [](HINSTANCE h) {
    // The question mark marks an instance other than the one InitModule got, which makes the
    // comparison of events fail.
    g_events.push_back(h == g_instance ? "ExitModule" : "ExitModule?");
  };
  e.ovcInit = [](OBJHANDLE h, int fmodel) -> VESSEL* { return new FakeVessel(h, fmodel); };
  // The vessel was allocated by ovcInit, and the host hands it back here to be deleted. The
  // destructor is virtual, so deleting through the base pointer also logs ovcExit.
  e.ovcExit = [](VESSEL* v) { delete v; };
  e.getModuleVersion = [] { return HOST_API_VERSION; };
  return e;
}

// A data root holding one module class.
class SimModuleRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    g_instance = nullptr;
    simtest::WriteFile(data_ / "config" / "vessels" / "Fake.cfg", "Module = FakeMod\nMass = 100\n");
    simtest::WriteFile(data_ / "config" / "vessels" / "Plain.cfg", "Mass = 100\n");
  }
  sim::WorldDef Def() const {
    sim::WorldDef def;
    def.dataRoot = data_.Path();
    // The folder is not created here; a built-in module needs none, and the missing-file test
    // depends on its absence.
    def.moduleDir = data_ / "modules";
    def.gravity = false;  // the vessels sit at the origin and are pushed about in free space
    return def;
  }
  simtest::TempDir data_;
};

// Two vessels share one module, and CUSTOM_KEY stands in a module vessel's block and in a plain
// one, to compare what becomes of an unknown line in each.
constexpr const char* kTwoFakes =
    "BEGIN_SHIPS\n"
    "F1:Fake\n"
    "  MODE 3\n"
    "  RPOS 1 2 3\n"
    "  CUSTOM_KEY 7\n"
    "END\n"
    "F2:Fake\n"
    "END\n"
    "P:Plain\n"
    "  CUSTOM_KEY 8\n"
    "END\n"
    "END_SHIPS\n";

TEST_F(SimModuleRegistry, DrivesTheModuleInLifecycleOrder) {
  // Declared outside the inner block because the harness has to be destroyed before the events are
  // compared; the ovcExit and ExitModule lines come from that.
  std::string saved;
  {
    simtest::SimHarness h(Def());
    h.World().Modules().RegisterBuiltin("FakeMod", FakeExports());
    h.Load(kTwoFakes);
    h.Step(1, 0.5);
    saved = h.Save();
    EXPECT_NE(h.World().Modules().FromInstance(g_instance), nullptr);
    EXPECT_EQ(h.World().Modules().FromInstance(g_instance)->resourcesDir, data_ / "resources");
    EXPECT_TRUE(h.Vessel("F1").IsModuleVessel());
    EXPECT_FALSE(h.Vessel("P").IsModuleVessel());
  }
  // InitModule appears once for both vessels. F2 has an empty block and so no lines, and
  // PostCreation waits until both vessels are loaded.
  const std::vector<std::string> expected = {
      "InitModule",
      "ovcInit",
      "SetClassCaps mass=100",
      "line MODE 3",
      "line RPOS 1 2 3",
      "line CUSTOM_KEY 7",
      "ovcInit",
      "SetClassCaps mass=100",
      "PostCreation F1",
      "PostCreation F2",
      "FocusChanged true F1 new=me",
      "PostStep F1 0.500000",
      "PostStep F2 0.500000",
      "ovcExit F1",
      "ovcExit F2",
      "ExitModule",
  };
  EXPECT_EQ(g_events, expected);
  // The module's own lines once; its unknown line is its own business, a generic
  // vessel's unknown line is kept.
  EXPECT_NE(saved.find("F1:Fake\n  STATUS Orbiting Earth\n  RPOS 1.000 2.000 3.000\n"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("  MODE 3\n  NOTE two words\nEND\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("CUSTOM_KEY 7"), std::string::npos) << saved;
  EXPECT_NE(saved.find("  CUSTOM_KEY 8\nEND\n"), std::string::npos) << saved;
}

// A script's create event: the host's order for a vessel made at run time, without a load.
TEST_F(SimModuleRegistry, AVesselCreatedByAScriptGetsClassCapsAndPostCreationOnly) {
  simtest::SimHarness h(Def());
  h.World().Modules().RegisterBuiltin("FakeMod", FakeExports());
  h.Load(kTwoFakes);
  h.Step(1, 0.5);
  // Drops the events of the load and the first step, so only those of the new vessel remain.
  g_events.clear();
  const sim::Script script = sim::ParseScript("0.5 create F3 Fake near F1 0 0 0\n", "s.vxs");
  EXPECT_TRUE(sim::PlayInputEvent(h.World(), script, script.events.at(0)));
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"ovcInit", "SetClassCaps mass=100", "PostCreation F3"}));
  // The input record keeps the event's text without its leading time.
  EXPECT_EQ(h.World().GetInput().Record().back().script, "create F3 Fake near F1 0 0 0");
}

TEST_F(SimModuleRegistry, ForcesAddedInPostStepActInTheNextFrame) {
  simtest::SimHarness h(Def());
  h.World().Modules().RegisterBuiltin("FakeMod", FakeExports());
  sim::Vessel& v = h.World().CreateVessel("F", "Fake");
  h.World().FinishCreation(v);
  h.Step(1, 1.0);
  // The force is added after this step has moved the vessel, so nothing shows yet.
  EXPECT_EQ(v.GlobalVel().z, 0.0);
  h.Step(1, 1.0);
  EXPECT_DOUBLE_EQ(v.GlobalVel().z, 1.0);  // 100 N on 100 kg for 1 s
}

TEST_F(SimModuleRegistry, FocusChangeTellsBothVessels) {
  simtest::SimHarness h(Def());
  h.World().Modules().RegisterBuiltin("FakeMod", FakeExports());
  h.Load(kTwoFakes);
  g_events.clear();
  h.World().SetFocus(&h.Vessel("F2"));
  // F1 loses the focus first: it is the old vessel, so it sees "old" but not "new=me". F2 then
  // sees both.
  EXPECT_EQ(g_events, (std::vector<std::string>{"FocusChanged false F1 old",
                                                "FocusChanged true F2 new=me old"}));
}

TEST_F(SimModuleRegistry, ModuleFileWithoutAnExportIsAClearError) {
  // The stand-in's own library is a shared object without the vessel exports.
  Dl_info info{};
  // dladdr names the file that holds oapiGetSimTime, which is linked into the module folder under
  // the name the class file asks for.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&oapiGetSimTime), &info), 0);
  std::filesystem::create_directories(data_ / "modules");
  // Made absolute because a relative link target would count from the modules folder.
  std::filesystem::create_symlink(std::filesystem::absolute(info.dli_fname),
                                  data_ / "modules" / "FakeMod.so");
  simtest::SimHarness h(Def());
  try {
    h.World().CreateVessel("F", "Fake");
    // Reached only if no exception came; without it the test would pass when the file is accepted.
    FAIL() << "accepted";
  } catch (const sim::InputError& e) {
    EXPECT_NE(std::string(e.what()).find("FakeMod.so"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("'ovcInit'"), std::string::npos) << e.what();
  }
  // A failed creation must not leave a half-made vessel in the world.
  EXPECT_EQ(h.World().VesselCount(), 0u);
}

TEST_F(SimModuleRegistry, MissingModuleFileNamesThePath) {
  simtest::SimHarness h(Def());
  try {
    h.World().CreateVessel("F", "Fake");
    FAIL() << "accepted";
  } catch (const sim::InputError& e) {
    EXPECT_NE(std::string(e.what()).find((data_ / "modules" / "FakeMod.so").string()),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
