/*
 * Links vessels into trees by joining points, and places each child from its parent's pose and
 * motion. Points live in their owner's lists, while the pool holds plain pointers to them and
 * turns handles into points. Attach and SetParams check handles, change the link or the point,
 * then place the child and everything below it from the top down. Every link ends through
 * DetachPoint, which clears placed_, the flag that lets SetParams skip values it already holds.
 */
#include "sim/world/attachment_graph.h"

#include <algorithm>
#include <cstring>

#include "sim/base/assert.h"
#include "sim/world/dynamics_math.h"
#include "sim/world/vessel.h"

namespace sim {

namespace {

constexpr size_t kMaxAttachmentId = 8;

// Walks up from v through its parents. Attach passes the child as candidate: if A carries B and B
// carries C, hanging A from C walks C, B, A, finds A and is refused. PlaceChildren relies on this,
// since its recursion would not end on a loop.
bool IsAncestorOrSelf(const Vessel& candidate, const Vessel* v) {
  for (; v != nullptr; v = v->Parent()) {
    if (v == &candidate) return true;
  }
  return false;
}

// The child follows the parent rigidly: velocity of the point where the child's centre
// sits, and the parent's spin expressed in the child's frame.
void PlaceChild(Vessel& parent, Attachment& parentPoint, Vessel& child) {
  Pose pose = ChildPose(parent.GetPose(), parentPoint, *parentPoint.peer);
  child.SetGlobalPos(pose.pos);
  child.SetRotation(pose.rot);
  // The spin is turned into the global frame because the lever arm is global. A parent spinning at
  // 0.1 rad/s gives a child centred 10 m off its axis another 1 m/s.
  VECTOR3 spinGlobal = mul(parent.Rotation(), parent.AngularVel());
  child.SetGlobalVel(parent.GlobalVel() + crossp(spinGlobal, pose.pos - parent.GlobalPos()));
  child.SetAngularVel(tmul(pose.rot, spinGlobal));
}

// Compares bits, not values: 0.0 and -0.0 count as different, so a skipped placement could not
// have come out differently.
bool SameBits(const VECTOR3& a, const VECTOR3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

Attachment& AttachmentGraph::Create(Vessel& owner, bool toParent, const VECTOR3& pos,
                                    const VECTOR3& dir, const VECTOR3& rot, std::string id,
                                    bool loose) {
  auto point = std::make_unique<Attachment>();
  point->owner = &owner;
  point->toParent = toParent;
  point->pos = pos;
  point->dir = dir;
  point->rot = rot;
  if (id.size() > kMaxAttachmentId) id.resize(kMaxAttachmentId);
  point->id = std::move(id);
  point->loose = loose;
  // The pool keeps the raw address, which stays valid when the list grows because the list moves
  // only the owning pointers.
  point->handle = ToHandle<ATTACHMENTHANDLE>(pool_.Add(point.get()));
  auto& list = owner.Points(toParent);
  list.push_back(std::move(point));
  return *list.back();
}

bool AttachmentGraph::Delete(Vessel& owner, ATTACHMENTHANDLE h) {
  Attachment* a = ResolveOn(owner, h);
  if (a == nullptr) return false;
  // DetachPoint must be given the to-child end, so a to-parent point passes its peer.
  if (a->peer != nullptr) {
    if (a->toParent) {
      DetachPoint(*a->peer, 0.0);
    } else {
      DetachPoint(*a, 0.0);
    }
  }
  // The handle goes first, then the erase destroys the point; a must not be used after that.
  pool_.Remove(*FromHandle(h));
  auto& list = owner.Points(a->toParent);
  list.erase(std::find_if(list.begin(), list.end(), [a](auto& p) { return p.get() == a; }));
  return true;
}

bool AttachmentGraph::Attach(Vessel& parent, Vessel& child, ATTACHMENTHANDLE parentPoint,
                             ATTACHMENTHANDLE childPoint) {
  Attachment* pp = ResolveOn(parent, parentPoint);
  Attachment* cp = ResolveOn(child, childPoint);
  if (pp == nullptr || cp == nullptr) return false;
  if (pp->toParent || !cp->toParent) return false;
  if (pp->peer != nullptr || child.Parent() != nullptr) return false;
  if (IsAncestorOrSelf(child, &parent)) return false;
  Link(*pp, *cp);
  // Taken before PlaceChild turns the child, since a loose link keeps this attitude.
  cp->looseRelative = Multiply(Transpose(parent.Rotation()), child.Rotation());
  child.SetStatus(parent.Status());  // it flies about the parent's body, now and once released
  PlaceChild(parent, *pp, child);
  PlaceChildren(child);
  return true;
}

void AttachmentGraph::DetachPoint(Attachment& parentPoint, double vel) {
  VEXA_ASSERT(!parentPoint.toParent && parentPoint.peer != nullptr,
              "a detach starts from a linked to-child point");
  Vessel& parent = *parentPoint.owner;
  Vessel& child = *parentPoint.peer->owner;
  placed_ = false;  // the child's own children keep the velocity it leaves behind
  // Unlink clears the peer, so both vessels are looked up before it. The child's position stays as
  // it was; only its velocity is set, with vel 0.5 adding 0.5 m/s whatever the length of dir.
  Unlink(parentPoint);
  VECTOR3 pointDirGlobal = mul(parent.Rotation(), unit(parentPoint.dir));
  child.SetGlobalVel(parent.GlobalVel() + pointDirGlobal * vel);
}

// Both ends of a link, and what the two vessels keep of it.
void AttachmentGraph::Link(Attachment& parentPoint, Attachment& childPoint) {
  Vessel& parent = *parentPoint.owner;
  Vessel& child = *childPoint.owner;
  VEXA_ASSERT(!parentPoint.toParent && childPoint.toParent,
              "links join a to-child point to a to-parent point");
  VEXA_ASSERT(!parentPoint.peer && !childPoint.peer && !child.parentLink_,
              "both points are free and the child has no parent");
  parentPoint.peer = &childPoint;
  childPoint.peer = &parentPoint;
  child.parentLink_ = &childPoint;
  child.body_.Set(RigidBody::kAttached, true);
  ++parent.attachedChildren_;
  parent.body_.Set(RigidBody::kParent, true);
  ++links_;
}

void AttachmentGraph::Unlink(Attachment& parentPoint) {
  Vessel& parent = *parentPoint.owner;
  Vessel& child = *parentPoint.peer->owner;
  VEXA_ASSERT(parentPoint.peer->peer == &parentPoint && child.parentLink_ == parentPoint.peer,
              "a link is known to both points and to the child");
  VEXA_ASSERT(parent.attachedChildren_ > 0 && links_ > 0, "an unlink undoes a counted link");
  parentPoint.peer->peer = nullptr;
  parentPoint.peer = nullptr;
  child.parentLink_ = nullptr;
  child.body_.Set(RigidBody::kAttached, false);
  --parent.attachedChildren_;
  // The flag stays while other children hang on: with two, the first unlink leaves a count of 1
  // and the flag set.
  parent.body_.Set(RigidBody::kParent, parent.attachedChildren_ > 0);
  --links_;
}

bool AttachmentGraph::Detach(Vessel& parent, ATTACHMENTHANDLE parentPoint, double vel) {
  Attachment* pp = ResolveOn(parent, parentPoint);
  if (pp == nullptr || pp->toParent || pp->peer == nullptr) return false;
  DetachPoint(*pp, vel);
  return true;
}

bool AttachmentGraph::SetParams(Vessel& owner, ATTACHMENTHANDLE h, const VECTOR3& pos,
                                const VECTOR3& dir, const VECTOR3& rot) {
  Attachment* a = ResolveOn(owner, h);
  if (a == nullptr) return false;
  // Placing again from the same values would give every child the bits it has.
  if (placed_ && SameBits(a->pos, pos) && SameBits(a->dir, dir) && SameBits(a->rot, rot)) {
    return true;
  }
  a->pos = pos;
  a->dir = dir;
  a->rot = rot;
  if (a->peer != nullptr) {
    Attachment& parentPoint = a->toParent ? *a->peer : *a;
    Vessel& parent = *parentPoint.owner;
    PlaceChild(parent, parentPoint, *parentPoint.peer->owner);
    PlaceChildren(*parentPoint.peer->owner);
  }
  return true;
}

// A child is placed before its own children, because their placement reads the pose and velocity
// it has just been given.
void AttachmentGraph::PlaceChildren(Vessel& parent) {
  if (!parent.HasChildren()) return;
  for (auto& point : parent.Points(false)) {
    if (point->peer == nullptr) continue;
    Vessel& child = *point->peer->owner;
    PlaceChild(parent, *point, child);
    PlaceChildren(child);
  }
}

// Links are undone before the points are cleared, so no other vessel keeps a peer pointing into a
// destroyed list.
void AttachmentGraph::RemoveVessel(Vessel& v) {
  for (auto& point : v.Points(false)) {
    if (point->peer != nullptr) DetachPoint(*point, 0.0);
  }
  if (Attachment* link = v.ParentLink()) DetachPoint(*link->peer, 0.0);
  for (bool toParent : {true, false}) {
    auto& list = v.Points(toParent);
    for (auto& point : list) pool_.Remove(*FromHandle(point->handle));
    list.clear();
  }
}

}  // namespace sim
