/*
 * Builds scenario text for worlds with arm vessels, loads it, and gives tests access to the
 * running arms, to saved blocks and to dialog messages. ArmScenario writes the text, and the
 * ArmWorld constructor registers the linked module if asked and then loads that text into its
 * harness. Later calls look vessels up by name in that one world, so they see whatever creations
 * and deletions came before. BlockOf works on saved text alone and needs no world.
 */
#include "tests/support/arm_fixture.h"

#include <sstream>
#include <stdexcept>

#include "plugin/exports.h"
#include "sim/engine/module_registry.h"
#include "sim/windows/window_service.h"

namespace armtest {

namespace {

std::string Trim(const std::string& s) {
  // Text of blanks only has no first character to keep and gives an empty string. The carriage
  // return is in the set so that CRLF text compares equal to LF text.
  const size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

bool IsVesselNotification(UINT msg) { return msg >= WM_APP + 1 && msg <= WM_APP + 8; }

}  // namespace

std::string ArmScenario(const std::vector<ArmSpec>& arms, bool withCore) {
  std::ostringstream scn;
  // The arm is studied relative to a core ship that holds still: in free space.
  scn << "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51983.5\n  Gravity Off\nEND_ENVIRONMENT\n\n";
  // Without arms there is no ship to focus on, so the block is left out and front() is not called
  // on an empty vector.
  if (!arms.empty()) scn << "BEGIN_FOCUS\n  Ship " << arms.front().name << "\nEND_FOCUS\n\n";
  scn << "BEGIN_SHIPS\n";
  if (withCore) {
    scn << "Core:Station\n  STATUS Orbiting Earth\n  RPOS 7000000.000 0.000 0.000\n"
           "  RVEL 0.0000 0.0000 0.0000\n  AROT 0.000 0.000 0.000\nEND\n";
  }
  for (const ArmSpec& arm : arms) {
    scn << arm.name << ":VEXA\n  STATUS Orbiting Earth\n  RPOS 7000000.000 0.000 20.000\n"
        << "  RVEL 0.0000 0.0000 0.0000\n  AROT 0.000 0.000 0.000\n";
    std::istringstream lines(arm.lines);
    // The arm's own lines follow the fixed ones. Each is indented to fit the block and blank ones
    // are dropped, so a missing final newline in the spec does no harm.
    for (std::string line; std::getline(lines, line);) {
      if (!Trim(line).empty()) scn << "  " << line << "\n";
    }
    scn << "END\n";
  }
  scn << "END_SHIPS\n";
  return scn.str();
}

void CloseControlDialog(VEXA& arm) {
  // SendMessage returns after the dialog has handled the cancel command, so the caller can go on
  // at once.
  if (HWND dialog = arm.ControlDialog()) SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
}

void UseLinkedModule(sim::World& world) {
  world.Modules().RegisterBuiltin(
      "VEXA", {InitModule, ExitModule, ovcInit, ovcExit, secInit, ModuleDate, GetModuleVersion},
      {{"vexaReadArmState", reinterpret_cast<void*>(&vexaReadArmState)}});
}

ArmWorld::ArmWorld(const std::string& scenarioText, Module module) {
  // Registration has to come before the load, because the load creates the VEXA vessels and needs
  // their module by then.
  if (module == Module::Linked) UseLinkedModule(harness_.World());
  harness_.Load(scenarioText);
}

VEXA& ArmWorld::Arm(const char* name) {
  sim::Vessel* vessel = World().FindByName(name);
  if (!vessel) throw std::runtime_error(std::string("no vessel ") + name);
  // The cast is unchecked: the name must belong to a vessel of class VEXA, not to the core ship.
  return *static_cast<VEXA*>(oapiGetVesselInterface(vessel->Handle()));
}

void ArmWorld::CreateVessel(const std::string& name, const std::string& className) {
  World().FinishCreation(World().CreateVessel(name, className));
}

void ArmWorld::DeleteVessel(const char* name) {
  // An unknown name is ignored here, whereas Arm throws.
  if (sim::Vessel* vessel = World().FindByName(name)) World().DeleteVessel(vessel->Handle());
}

std::vector<std::string> ArmWorld::BlockOf(const std::string& saved, const std::string& name) {
  std::vector<std::string> block;
  std::istringstream lines(saved);
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    const std::string trimmed = Trim(line);
    if (!inside) {
      // The colon makes the match exact: "Arm" finds "Arm:VEXA" but not "Arm2:VEXA". A name that
      // is not found yields an empty block.
      inside = trimmed.rfind(name + ":", 0) == 0;
      continue;
    }
    if (trimmed == "END") break;
    block.push_back(trimmed);
  }
  return block;
}

std::vector<UINT> ArmWorld::TakeDialogNotifications() {
  std::vector<UINT> notifications;
  for (const sim::WindowMessage& m : World().Windows().TakeMessages()) {
    // Messages that fail this test are discarded with the batch, so a later call does not return
    // them.
    if (m.controlId == 0 && IsVesselNotification(m.msg)) notifications.push_back(m.msg);
  }
  return notifications;
}

}  // namespace armtest
