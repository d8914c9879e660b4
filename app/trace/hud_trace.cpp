#include "app/trace/hud_trace.h"

#include "sim/engine/world.h"
#include "sim/hud/hud_display.h"

namespace app {

void AddHudToTrace(sim::World& world, TraceFrame& frame) {
  sim::HudDisplay& hud = world.Hud();
  frame.mfd = {hud.Tools().MfdMode(MFD_LEFT), hud.Tools().MfdMode(MFD_RIGHT)};
  const sim::HudFrame& drawn = hud.LastFrame();
  if (!drawn.drawn) {
    frame.hud.reset();
    return;
  }
  // Refilled in place, as the runner keeps one frame: the strings keep their room, and the
  // display list is read where the HUD keeps it until it draws again.
  TraceHud& h = frame.hud ? *frame.hud : frame.hud.emplace();
  h.vessel = drawn.vessel;
  h.mode = drawn.mode;
  size_t texts = 0;
  for (const sim::DrawCommand& c : drawn.commands) {
    if (c.kind != sim::DrawCommand::TEXT) continue;
    if (texts == h.texts.size()) h.texts.emplace_back();
    h.texts[texts++].assign(c.text);
  }
  h.texts.resize(texts);
  h.commands = &drawn.commands;
}

}  // namespace app
