// Walks of the attachment tree that the payload handler needs: a vessel's parent, the
// root of its tree, the chain of vessels it hangs below, and detaching a vessel from
// its parents in a way that can be undone. Every walk is bounded by the number of
// vessels, so a malformed tree cannot hold it.
#pragma once

#include <vector>

#include "host/host.h"

namespace vessel_tree {

// The vessel v hangs from, or null (also for a handle that is no vessel).
OBJHANDLE ParentOf(OBJHANDLE v);
// The top of v's tree: v itself when it hangs from nothing.
OBJHANDLE RootOf(OBJHANDLE v);

// The vessels a vessel hangs below, at any depth, nearest first.
class Ancestors {
 public:
  void Collect(OBJHANDLE v);
  bool Contains(OBJHANDLE h) const;

 private:
  std::vector<OBJHANDLE> chain_;  // keeps its capacity from one search to the next
};

// One place a vessel hung: the parent, the parent's child-side point, the vessel's point.
struct Link {
  OBJHANDLE parent;
  ATTACHMENTHANDLE parentPoint;
  ATTACHMENTHANDLE childPoint;
};

// Detaches v (handle h) from every vessel it hangs on, with no separation speed, and
// returns where it hung.
std::vector<Link> DetachFromParents(const VESSEL& v, OBJHANDLE h);
// Attaches h again where it hung, as far as those vessels and points still exist.
void Reattach(OBJHANDLE h, const std::vector<Link>& links);

}  // namespace vessel_tree
