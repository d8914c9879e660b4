#include "base/attachment_tree.h"

namespace attachment_tree {
namespace {

// Deeper chains than this are not walked (the simulator keeps no cycles; a broken tree
// must not hang the editor).
constexpr int kMaxDepth = 64;

bool Walk(OBJHANDLE h, OBJHANDLE top, int depth) {
  if (!h) return false;
  if (h == top) return true;
  if (depth >= kMaxDepth || !oapiIsVessel(h)) return false;
  const VESSEL* v = oapiGetVesselInterface(h);
  if (!v) return false;
  const DWORD count = v->AttachmentCount(true);
  for (DWORD i = 0; i < count; ++i) {
    const ATTACHMENTHANDLE point = v->GetAttachmentHandle(true, i);
    if (point && Walk(v->GetAttachmentStatus(point), top, depth + 1)) return true;
  }
  return false;
}

}  // namespace

bool IsAtOrBelow(OBJHANDLE h, OBJHANDLE top) { return top && Walk(h, top, 0); }

}  // namespace attachment_tree
