/*
 * Runs arbitrary text through the simulator's readers and aborts the process when an invariant
 * breaks; an InputError on the input itself counts as a normal refusal. Scenario and ArmBlock
 * share one long-lived world through LoadStepSaveReload, which empties it before and after use so
 * that no input sees another's vessels. Mesh, VesselClass and Script work on local objects and
 * need no world.
 */
#include "fuzz/fuzz_inputs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "plugin/exports.h"
#include "sim/base/diagnostics.h"
#include "sim/engine/module_registry.h"
#include "sim/engine/world.h"
#include "sim/files/vessel_class.h"
#include "sim/input/script.h"
#include "sim/visual/msh_reader.h"
#include "sim/visual/msh_writer.h"
#include "sim/world/vessel.h"

namespace fuzz {
namespace {

constexpr double kStep = 1.0 / 60.0;  // s
constexpr int kFrames = 3;

// Aborts instead of throwing, so the InputError handlers around several of the calls cannot
// swallow a fault.
[[noreturn]] void Fault(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz fault: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// One world for the whole process, emptied after each input: making a world reads the
// meshes anew, which would cost a thousand times what the reading under test costs.
sim::World& SharedWorld() {
  static const std::unique_ptr<sim::World> world = [] {
    auto w = std::make_unique<sim::World>(sim::WorldDef{VEXA_DEFAULT_DATA_ROOT, ""});
    w->Modules().RegisterBuiltin(
        "VEXA", {InitModule, ExitModule, ovcInit, ovcExit, secInit, ModuleDate, GetModuleVersion});
    return w;
  }();
  // Repeated on every call, not only when the static world is first built.
  world->MakeCurrent();
  return *world;
}

void Empty(sim::World& w) {
  while (w.VesselCount() > 0) w.DeleteVessel(w.VesselAt(w.VesselCount() - 1)->Handle());
  w.Warnings().Clear();
}

// Loads, steps and saves; the save must load again. False when the text is refused.
bool LoadStepSaveReload(std::string_view text) {
  sim::World& w = SharedWorld();
  Empty(w);
  try {
    w.LoadScenarioText(text, "fuzz.scn");
  } catch (const sim::InputError&) {
    // Drops whatever the load had created before it threw.
    Empty(w);
    return false;
  }
  for (int i = 0; i < kFrames; ++i) w.Step(kStep);
  const std::string saved = w.ScenarioText();
  // The save is already held as text, so the reload starts from no vessels and depends on that
  // text alone.
  Empty(w);
  try {
    w.LoadScenarioText(saved, "saved.scn");
  } catch (const sim::InputError& e) {
    Fault("a saved scenario does not load again", std::string(e.what()) + "\n" + saved);
  }
  w.Step(kStep);
  Empty(w);
  return true;
}

}  // namespace

void Scenario(std::string_view text) { LoadStepSaveReload(text); }

void ArmBlock(std::string_view text) {
  std::string scenario =
      "BEGIN_SHIPS\n"
      "STATION:Station\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\nEND\n"
      "VEXA1:VEXA\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 7668.5 0\n";
  scenario += text;
  // The leading newline puts END on its own line even when the input does not end with one.
  scenario += "\nEND\nEND_SHIPS\n";
  LoadStepSaveReload(scenario);
}

void Mesh(std::string_view text) {
  sim::Diagnostics warnings;
  sim::MeshModel mesh;
  try {
    mesh = sim::ReadMesh(text, "fuzz.msh", &warnings);
  } catch (const sim::InputError&) {
    return;
  }
  // The input's own layout may differ from the writer's, so the comparison is between the first
  // written text and the text written after reading that back.
  const std::string written = sim::MeshText(mesh);
  try {
    const std::string again = sim::MeshText(sim::ReadMesh(written, "written.msh"));
    if (again != written) {
      Fault("a written mesh reads back differently",
            written + "--- read back and written:\n" + again);
    }
  } catch (const sim::InputError& e) {
    Fault("a written mesh does not read back", std::string(e.what()) + "\n" + written);
  }
}

void VesselClass(std::string_view text) {
  try {
    const sim::VesselClassDef def = sim::ParseVesselClass(text, "Fuzz.cfg");
    // Negated comparisons also catch NaN, for which mass > 0 is false; infinity passes that test
    // and needs isfinite.
    if (!(def.mass > 0) || !(def.size > 0) || !std::isfinite(def.mass)) {
      Fault("a class was read with a mass or size that is not a positive number", "");
    }
  } catch (const sim::InputError&) {
  }
}

void Script(std::string_view text) {
  try {
    const sim::Script script = sim::ParseScript(text, "fuzz.vxs");
    double previous = 0;
    for (const sim::ScriptEvent& e : script.events) {
      // Equal times are allowed: 0, 2, 2 passes, while 2, 1 is a fault, as is a negative first
      // time.
      if (!std::isfinite(e.time) || e.time < previous) Fault("script events out of order", "");
      previous = e.time;
    }
    // Both settings are optional, and an unset one is skipped.
    for (const auto* setting : {&script.duration, &script.dt}) {
      if (*setting && !((*setting)->value > 0 && std::isfinite((*setting)->value))) {
        Fault("a run setting that is not a time above 0", "");
      }
    }
  } catch (const sim::InputError&) {
  }
}

}  // namespace fuzz
