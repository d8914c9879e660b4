#include "app/trace/hud_trace.h"

#include "sim/engine/world.h"
#include "sim/hud/hud_display.h"

namespace app {

void AddHudToTrace(sim::World& world, TraceFrame& frame) {
  sim::HudDisplay& hud = world.Hud();
  frame.mfd = {hud.Tools().MfdMode(MFD_LEFT), hud.Tools().MfdMode(MFD_RIGHT)};
  const sim::HudFrame& drawn = hud.LastFrame();
  if (drawn.drawn)
    frame.hud = TraceHud{drawn.vessel, drawn.mode, sim::TextsOf(drawn.commands), drawn.commands};
}

}  // namespace app
