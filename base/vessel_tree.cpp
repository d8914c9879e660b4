/*
 * Queries the host's attachment points afresh on each call to walk upwards from a vessel, or to
 * undo and restore its links. ParentOf is the single step that RootOf and Ancestors::Collect
 * repeat. DetachFromParents returns the record that Reattach later consumes.
 */
#include "base/vessel_tree.h"

#include <algorithm>

namespace vessel_tree {
namespace {

VESSEL* Interface(OBJHANDLE h) {
  return (h && oapiIsVessel(h)) ? oapiGetVesselInterface(h) : nullptr;
}

}  // namespace

OBJHANDLE ParentOf(OBJHANDLE v) {
  const VESSEL* vessel = Interface(v);
  if (!vessel) return nullptr;
  const DWORD count = vessel->AttachmentCount(true);
  // Free points report null and are passed over; the first occupied one decides the parent.
  for (DWORD i = 0; i < count; ++i) {
    if (OBJHANDLE parent = vessel->GetAttachmentStatus(vessel->GetAttachmentHandle(true, i))) {
      return parent;
    }
  }
  return nullptr;
}

OBJHANDLE RootOf(OBJHANDLE v) {
  OBJHANDLE root = v;
  // A tree is never deeper than the number of vessels in it.
  for (DWORD steps = oapiGetVesselCount(); steps > 0; --steps) {
    OBJHANDLE parent = ParentOf(root);
    if (!parent) break;
    root = parent;
  }
  return root;
}

// Starts above v, so v itself is not in its own chain unless the links form a loop.
void Ancestors::Collect(OBJHANDLE v) {
  chain_.clear();
  OBJHANDLE at = v;
  for (DWORD steps = oapiGetVesselCount(); steps > 0; --steps) {
    at = ParentOf(at);
    if (!at) break;
    chain_.push_back(at);
  }
}

bool Ancestors::Contains(OBJHANDLE h) const {
  return h && std::find(chain_.begin(), chain_.end(), h) != chain_.end();
}

std::vector<Link> DetachFromParents(const VESSEL& v, OBJHANDLE h) {
  std::vector<Link> links;
  const DWORD count = v.AttachmentCount(true);
  for (DWORD i = 0; i < count; ++i) {
    const ATTACHMENTHANDLE own = v.GetAttachmentHandle(true, i);
    const OBJHANDLE parentHandle = v.GetAttachmentStatus(own);
    const VESSEL* parent = Interface(parentHandle);
    if (!parent) continue;
    const DWORD points = parent->AttachmentCount(false);
    // Detaching needs the parent's own point, so its child-side points are searched for the one
    // holding h.
    for (DWORD j = 0; j < points; ++j) {
      const ATTACHMENTHANDLE point = parent->GetAttachmentHandle(false, j);
      if (parent->GetAttachmentStatus(point) != h) continue;
      // Only a detach that succeeded is recorded, so Reattach does not attach a link that was
      // never broken.
      if (parent->DetachChild(point, 0.0)) links.push_back({parentHandle, point, own});
      break;
    }
  }
  return links;
}

void Reattach(OBJHANDLE h, const std::vector<Link>& links) {
  for (const Link& link : links) {
    // The parent is looked up again because it may have been deleted since the detach.
    if (const VESSEL* parent = Interface(link.parent)) {
      parent->AttachChild(h, link.parentPoint, link.childPoint);
    }
  }
}

}  // namespace vessel_tree
