/*
 * Lights vessels by overwriting the red and green emissive components of their materials, and
 * restores them from copies taken before the first change. Each lit vessel has one entry with its
 * lighters and its saved colours; Light and Unlight edit the lighters, then Show recomputes every
 * material from both. Entries of vanished vessels are freed before each of these two calls looks
 * anything up.
 */
#include "payload/glow_ledger.h"

#include <algorithm>

namespace {

constexpr UINT kMaxMeshes = 100;
constexpr DWORD kMaxMaterials = 100;

const VESSEL* Interface(OBJHANDLE h) {
  return (h && oapiIsVessel(h)) ? oapiGetVesselInterface(h) : nullptr;
}

VISHANDLE VisualOf(OBJHANDLE h) {
  // The simulator hands out a pointer to the visual's handle; the handle itself is null while the
  // vessel has no visual.
  VISHANDLE* visual = oapiObjectVisualPtr(h);
  return visual ? *visual : nullptr;
}

// Calls f(mesh index, material index, material) for the materials the glow may touch.
template <typename F>
void ForEachMaterial(const VESSEL& vessel, VISHANDLE visual, F&& f) {
  for (UINT i = 0; i < kMaxMeshes; ++i) {
    const MESHHANDLE mesh = vessel.GetMesh(visual, i);
    if (!mesh) break;
    for (DWORD j = 0; j < kMaxMaterials; ++j) {
      MATERIAL* material = oapiMeshMaterial(mesh, j);
      if (!material) break;
      f(static_cast<int>(i), static_cast<int>(j), *material);
    }
  }
}

}  // namespace

GlowLedger& GlowLedger::Shared() {
  static GlowLedger ledger;
  return ledger;
}

bool GlowLedger::Light(const void* lighter, OBJHANDLE target, bool red) {
  DropGone();
  const VESSEL* vessel = Interface(target);
  const VISHANDLE visual = vessel ? VisualOf(target) : nullptr;
  // Tested before an entry is made, so a failed call leaves no empty entry behind.
  if (!visual) return false;
  Entry* e = Find(target);
  if (!e) {
    e = &NewEntry(target);
    // The colours must be saved before Show changes them, and only for a new entry: saving again
    // later would record the glow as the vessel's own colour.
    Save(*e, *vessel, visual);
  }
  auto it = std::find_if(e->lighters.begin(), e->lighters.end(),
                         [&](const Lighter& l) { return l.id == lighter; });
  if (it == e->lighters.end()) {
    e->lighters.push_back({lighter, red});
  } else {
    // Lighting again from the same arm changes its colour but does not count it twice.
    it->red = red;
  }
  Show(*e, *vessel, visual);
  return true;
}

bool GlowLedger::Unlight(const void* lighter, OBJHANDLE target) {
  DropGone();
  Entry* e = Find(target);
  // No entry means the vessel is gone or was not lit, so there is nothing to undo.
  if (!e) return true;
  const VESSEL* vessel = Interface(target);
  const VISHANDLE visual = vessel ? VisualOf(target) : nullptr;
  // Returns before the lighter is removed, so the caller can try again once there is a visual.
  if (!visual) return false;
  std::erase_if(e->lighters, [&](const Lighter& l) { return l.id == lighter; });
  // With no lighter left this writes the saved colours back, so it has to run before Free clears
  // them.
  Show(*e, *vessel, visual);
  if (e->lighters.empty()) Free(*e);
  return true;
}

void GlowLedger::Forget(const void* lighter) {
  for (Entry& e : entries_) {
    if (!e.target) continue;
    std::erase_if(e.lighters, [&](const Lighter& l) { return l.id == lighter; });
    if (e.lighters.empty()) Free(e);
  }
}

int GlowLedger::LighterCount(OBJHANDLE target) const {
  const Entry* e = Find(target);
  return e ? static_cast<int>(e->lighters.size()) : 0;
}

GlowLedger::Entry* GlowLedger::Find(OBJHANDLE target) {
  // Free entries have a null target, and a null handle would match one of them.
  if (!target) return nullptr;
  for (Entry& e : entries_) {
    if (e.target == target) return &e;
  }
  return nullptr;
}

const GlowLedger::Entry* GlowLedger::Find(OBJHANDLE target) const {
  return const_cast<GlowLedger*>(this)->Find(target);
}

// May grow the vector, which invalidates pointers to other entries; Light takes its pointer from
// the result.
GlowLedger::Entry& GlowLedger::NewEntry(OBJHANDLE target) {
  for (Entry& e : entries_) {
    if (!e.target) {
      e.target = target;
      return e;
    }
  }
  entries_.emplace_back();
  entries_.back().target = target;
  return entries_.back();
}

// Vessels that left the simulation took their materials with them.
void GlowLedger::DropGone() {
  for (Entry& e : entries_) {
    if (e.target && !oapiIsVessel(e.target)) Free(e);
  }
}

void GlowLedger::Free(Entry& e) {
  e.target = nullptr;
  e.lighters.clear();
  e.saved.clear();
}

void GlowLedger::Save(Entry& e, const VESSEL& vessel, VISHANDLE visual) {
  e.saved.clear();
  ForEachMaterial(vessel, visual, [&](int mesh, int material, const MATERIAL& m) {
    e.saved.push_back({mesh, material, m.emissive.r, m.emissive.g});
  });
}

// With one red and one green lighter both components are 1; when the red one leaves, red returns
// to its saved value and green stays at 1.
void GlowLedger::Show(const Entry& e, const VESSEL& vessel, VISHANDLE visual) {
  const bool anyRed =
      std::any_of(e.lighters.begin(), e.lighters.end(), [](const Lighter& l) { return l.red; });
  const bool anyGreen =
      std::any_of(e.lighters.begin(), e.lighters.end(), [](const Lighter& l) { return !l.red; });
  // Walks both lists once, side by side. With (0, 0) and (0, 2) saved, a new material (0, 1) moves
  // next on to (0, 2), finds no match and is skipped.
  size_t next = 0;
  ForEachMaterial(vessel, visual, [&](int mesh, int material, MATERIAL& m) {
    // The materials come in the order they were saved in; one the visual did not have
    // then is left alone.
    while (next < e.saved.size() &&
           (e.saved[next].mesh < mesh ||
            (e.saved[next].mesh == mesh && e.saved[next].material < material))) {
      ++next;
    }
    if (next == e.saved.size()) return;
    const SavedMaterial& s = e.saved[next];
    if (s.mesh != mesh || s.material != material) return;
    m.emissive.r = anyRed ? 1.0f : s.red;
    m.emissive.g = anyGreen ? 1.0f : s.green;
  });
}
