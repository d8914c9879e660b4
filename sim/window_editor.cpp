// The scenario editor's side of a module: secInit asks the editor window for its pages.
#include "sim/module_registry.h"
#include "sim/vessel.h"
#include "sim/window_service.h"
#include "sim/world.h"

namespace sim {

bool OpenEditorPages(World& world, Vessel& vessel) {
  const LoadedModule* module = vessel.Module();
  if (!module || !module->exports.secInit) return false;
  world.MakeCurrent();
  module->exports.secInit(world.Windows().EditorWindow(), vessel.Handle());
  return true;
}

}  // namespace sim
