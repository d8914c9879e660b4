// What the command line reads of the stand-in's world: arms' scenario blocks, their target
// markers, and the per-vessel record of the trace.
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

// The arm's scenario block, taken as a quicksave takes it: its clbkSaveState writes into
// an in-memory scenario stream. Empty for a vessel without callbacks.
std::vector<std::string> ArmBlockOf(sim::World& world, sim::Vessel& v);

// The target marker's colour: true green, false red; none when no marker is shown.
std::optional<bool> TargetMarkerGreen(const sim::Vessel& v);

TraceVessel TraceOf(sim::Vessel& v, std::optional<ArmState> arm);

// The vessel whose module object is this dialog context, if any.
const sim::Vessel* VesselOfContext(sim::World& world, const void* context);

}  // namespace app
