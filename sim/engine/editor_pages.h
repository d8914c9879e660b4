// The scenario editor's side of a module: secInit asks the editor window for its pages,
// and the editor opens one of them for the vessel it edits.
#pragma once

#include "host/orbiter_types.h"

namespace sim {

class World;
class Vessel;

// Opens the scenario editor for a module vessel: calls its module's secInit with the
// editor window, whose page requests are then in EditorPages(). False for a vessel whose
// module has no editor pages.
bool OpenEditorPages(World& world, Vessel& vessel);
// Opens one of the vessel's editor pages (by resource id), asking the module for its pages
// first; an editor page already open is closed. Null when the vessel has no such page.
HWND OpenEditorPage(World& world, Vessel& vessel, int resourceId);

}  // namespace sim
