// The attachment points of every vessel and the parent-child links between them. Point
// handles are generation-checked: a deleted point's handle resolves to null.
#pragma once

#include <cstdint>
#include <string>

#include "host/orbiter_types.h"
#include "sim/base/handles.h"
#include "sim/world/attachment.h"

namespace sim {

class Vessel;

class AttachmentGraph {
 public:
  explicit AttachmentGraph(uint16_t worldTag) : pool_(worldTag) {}

  Attachment* Resolve(ATTACHMENTHANDLE h) const { return pool_.Resolve(h); }
  // The point, if it is one of owner's.
  Attachment* ResolveOn(const Vessel& owner, ATTACHMENTHANDLE h) const {
    Attachment* a = Resolve(h);
    return (a != nullptr && a->owner == &owner) ? a : nullptr;
  }

  // The id is cut to 8 characters, as the simulator keeps it.
  Attachment& Create(Vessel& owner, bool toParent, const VECTOR3& pos, const VECTOR3& dir,
                     const VECTOR3& rot, std::string id, bool loose);
  // Detaches whatever hangs on the point, then deletes it.
  bool Delete(Vessel& owner, ATTACHMENTHANDLE h);

  // Refused (false) for a stale or foreign point, points of the wrong side, an occupied
  // parent point, a child that already has a parent, or a link that would close a loop.
  // The child is placed at once and takes the parent's reference body.
  bool Attach(Vessel& parent, Vessel& child, ATTACHMENTHANDLE parentPoint,
              ATTACHMENTHANDLE childPoint);
  // The child leaves with the parent's velocity plus vel (m/s) along the point direction.
  bool Detach(Vessel& parent, ATTACHMENTHANDLE parentPoint, double vel);
  void DetachPoint(Attachment& parentPoint, double vel);

  // Moves a point; a child hanging on it (or the vessel hanging by it) follows at once.
  // Values the point holds already, bit for bit, move nothing while every child stands
  // where its link puts it (see MarkPlaced).
  bool SetParams(Vessel& owner, ATTACHMENTHANDLE h, const VECTOR3& pos, const VECTOR3& dir,
                 const VECTOR3& rot);

  // Places parent's children, and theirs, from its present pose and motion.
  void PlaceChildren(Vessel& parent);

  // The world has just placed every tree from its root. Until Unsettle, poses change
  // only through this graph, which places again whatever it moves; a detach (which gives
  // the vessel that leaves a new velocity, and so leaves its own children behind) unsettles.
  void MarkPlaced() { placed_ = true; }
  // Poses may change outside the graph from now on (the world steps, vessels come and go).
  void Unsettle() { placed_ = false; }

  // Before a vessel goes: its children and its own parent link are detached (with zero
  // separation speed) and its points deleted.
  void RemoveVessel(Vessel& v);

  // Links between vessels that exist now.
  size_t LinkCount() const { return links_; }

 private:
  void Link(Attachment& parentPoint, Attachment& childPoint);
  void Unlink(Attachment& parentPoint);

  HandlePool<Attachment> pool_;
  size_t links_ = 0;
  bool placed_ = false;  // every child stands where its link puts it
};

}  // namespace sim
