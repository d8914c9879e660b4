/*
 * Has a vessel's module set up its editor pages afresh through its secInit export, and can then
 * open the one with a given resource id.
 */
#include "sim/engine/editor_pages.h"

#include "sim/engine/module_registry.h"
#include "sim/engine/world.h"
#include "sim/windows/window_service.h"
#include "sim/world/vessel.h"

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
  // The module ran but left no page with this id; callers get the same null when there is no
  // secInit to call.
  return nullptr;
}

}  // namespace sim
