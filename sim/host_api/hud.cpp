// Head-up display tools and MFD modes of the plug-in interface, on the current world.
#include "host/oapi.h"
#include "sim/engine/world.h"
#include "sim/hud/hud_display.h"

namespace {

// Fetched anew for each call, so no pointer to the tools outlives its world; the callers below
// must test for null.
sim::HudTools* Tools() {
  sim::World* world = sim::World::Current();
  return world ? &world->Hud().Tools() : nullptr;
}

}  // namespace

oapi::Font* oapiCreateFont(int height, bool prop, const char* face, FontStyle style,
                           int orientation) {
  sim::HudTools* t = Tools();
  return t ? t->CreateFont(height, prop, face, style, orientation) : nullptr;
}

void oapiReleaseFont(oapi::Font* font) {
  // Releasing null, or releasing when there is no current world, does nothing.
  if (sim::HudTools* t = Tools(); t && font) t->Release(font);
}

oapi::Pen* oapiCreatePen(int style, int width, DWORD col) {
  sim::HudTools* t = Tools();
  // Null here means there was no world to own the pen, and oapiReleasePen accepts that null back.
  return t ? t->CreatePen(style, width, col) : nullptr;
}

void oapiReleasePen(oapi::Pen* pen) {
  if (sim::HudTools* t = Tools(); t && pen) t->Release(pen);
}

oapi::Brush* oapiCreateBrush(DWORD col) {
  sim::HudTools* t = Tools();
  return t ? t->CreateBrush(col) : nullptr;
}

void oapiReleaseBrush(oapi::Brush* brush) {
  if (sim::HudTools* t = Tools(); t && brush) t->Release(brush);
}

int oapiGetMFDMode(int mfd) {
  sim::HudTools* t = Tools();
  // Without a world a display reads as MFD_NONE, the same value oapiOpenMFD then returns.
  return t ? t->MfdMode(mfd) : MFD_NONE;
}

int oapiOpenMFD(int mode, int mfd) {
  sim::HudTools* t = Tools();
  return t ? t->OpenMfd(mode, mfd) : MFD_NONE;
}
