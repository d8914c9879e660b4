// What the command line reads of the stand-in's world: arms' states, their target markers,
// and the per-vessel record of the trace.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/arm_state.h"
#include "app/trace_writer.h"

namespace sim {
class World;
class Vessel;
}  // namespace sim

namespace app {

// A module-driven vessel of class VEXA.
bool IsArm(const sim::Vessel& v);

// The arm's state as the module's read-only export gives it (nothing in the run changes),
// with the core ship's mass from the world; none when the module offers no such export.
std::optional<ArmState> ReadArmState(sim::World& world, const sim::Vessel& v);

// The target marker's colour: true green, false red; none when no marker is shown.
std::optional<bool> TargetMarkerGreen(const sim::Vessel& v);

TraceVessel TraceOf(sim::Vessel& v, std::optional<ArmState> arm);

// The vessel whose module object is this dialog context, if any.
const sim::Vessel* VesselOfContext(sim::World& world, const void* context);

}  // namespace app
