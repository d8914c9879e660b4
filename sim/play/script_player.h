// What a script's events do to a world: the one mapping that vexa-sim and the tests that
// run a script on the stand-in alone share.
//
// Keys, holds, manual levels and focus changes are queued as input and reach the focus
// vessel with the next frame; a thruster's level set by thrust acts from the next frame. Vessels
// are created and deleted at once, between frames, so that a save at the same time already sees
// them created or gone. Every one of these goes into the input record, so a recorded run plays back
// the same.
#pragma once

#include <string>

#include "sim/input/script.h"

namespace sim {

class World;
class Vessel;

// Plays one event at the world's present time. Saves, notes and pictures are the caller's:
// for them it does nothing and returns false. Throws InputError "file:line: what" when the event
// cannot be played now (a vessel it names is missing, a name is taken); the world is then
// unchanged.
bool PlayInputEvent(World& world, const Script& script, const ScriptEvent& e);

// Refuses a script whose create, delete, dialog and editor events cannot all be played on
// this world as it starts: a class without a class file, a name that is taken, a vessel
// that is not there (followed through the script's own creations and deletions), a dialog
// control that no dialog of the vessel's module holds ("did you mean" the nearest), an
// editor page number that is none of its templates. Throws InputError.
void CheckVesselEvents(World& world, const Script& script);

// A vessel created while the simulation runs, as the simulator creates one: the module's
// ovcInit and class capabilities, then its post-creation (no scenario block is read). It
// starts at offset (m, in the frame of `near`) with near's velocity and attitude. Throws
// InputError for a taken name, an unknown class or a bad name.
Vessel& CreateVesselNear(World& world, const std::string& name, const std::string& className,
                         const Vessel& near, const VECTOR3& offset);

}  // namespace sim
