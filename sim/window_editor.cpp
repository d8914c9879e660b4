// The scenario editor's side of a module: secInit asks the editor window for its pages,
// and the editor opens one of them for the vessel it edits.
#include "sim/module_registry.h"
#include "sim/vessel.h"
#include "sim/window_service.h"
#include "sim/world.h"

namespace sim {

bool OpenEditorPages(World& world, Vessel& vessel) {
  const LoadedModule* module = vessel.Module();
  if (!module || !module->exports.secInit) return false;
  world.MakeCurrent();
  // The editor asks again each time it opens for a vessel.
  world.Windows().ClearEditorPages();
  module->exports.secInit(world.Windows().EditorWindow(), vessel.Handle());
  return true;
}

HWND OpenEditorPage(World& world, Vessel& vessel, int resourceId) {
  if (!OpenEditorPages(world, vessel)) return nullptr;
  for (const EditorPage& page : world.Windows().EditorPages()) {
    if (page.resourceId == resourceId) return world.Windows().OpenEditorPage(page, vessel.Handle());
  }
  return nullptr;
}

}  // namespace sim
