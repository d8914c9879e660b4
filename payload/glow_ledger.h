// Who lights which vessel, and what that vessel's materials look like unlit. Shared by
// every arm of the module: the first arm to light a vessel keeps the emissive colours of
// its materials as they are, later arms join it, and the materials are shown with the red
// component full while any arm lights them red and the green component full while any
// lights them green. When the last arm leaves, every material gets its own colours back,
// however the arms came and went.
//
// Only the first 100 materials of the first 100 meshes of a visual are touched. Nothing
// is allocated once the ledger has seen as many lit vessels at once as it will.
#pragma once

#include <vector>

#include "host/host.h"

class GlowLedger {
 public:
  // The ledger of this module.
  static GlowLedger& Shared();

  // lighter identifies one arm's highlighter. False, changing nothing, when the target is
  // no vessel or has no visual now.
  bool Light(const void* lighter, OBJHANDLE target, bool red);
  // The lighter leaves; the materials show what the remaining lighters ask for, or their
  // own colours. False, changing nothing, when the target exists but has no visual now.
  bool Unlight(const void* lighter, OBJHANDLE target);
  // The lighter leaves every vessel it lights without any material being touched (the
  // vessel or its visual is gone, and so are the materials that carried the glow).
  void Forget(const void* lighter);

  // How many lighters light the vessel now.
  int LighterCount(OBJHANDLE target) const;

 private:
  struct Lighter {
    const void* id;
    bool red;
  };
  struct SavedMaterial {
    int mesh, material;
    float red, green;  // the emissive components as the vessel has them
  };
  struct Entry {
    OBJHANDLE target = nullptr;  // null: a free entry, kept for its capacity
    std::vector<Lighter> lighters;
    std::vector<SavedMaterial> saved;
  };

  Entry* Find(OBJHANDLE target);
  const Entry* Find(OBJHANDLE target) const;
  Entry& NewEntry(OBJHANDLE target);
  void DropGone();
  static void Free(Entry& e);
  static void Save(Entry& e, const VESSEL& vessel, VISHANDLE visual);
  static void Show(const Entry& e, const VESSEL& vessel, VISHANDLE visual);

  std::vector<Entry> entries_;
};
