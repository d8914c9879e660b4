// What the trace shows of the head-up display: the multifunction displays' modes and the
// texts and display list the focus vessel drew in the frame. It reads what the frame left; it
// draws nothing.
#pragma once

#include "app/trace/trace_writer.h"

namespace sim {
class World;
}

namespace app {

// Sets the frame's MFD modes and its HUD (none when the frame drew none), refilling the HUD
// a frame of before left in it.
void AddHudToTrace(sim::World& world, TraceFrame& frame);

}  // namespace app
