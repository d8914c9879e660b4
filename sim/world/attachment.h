// Attachment points and the attach rule. A child hangs from a parent's to-child point by
// one of its own to-parent points: the child's point direction is anti-parallel to the
// parent point's direction, the two rotation vectors are parallel and the points coincide.
#pragma once

#include <string>

#include "host/orbiter_types.h"

namespace sim {

class Vessel;

struct Attachment {
  Vessel* owner = nullptr;
  bool toParent = false;  // true: a point by which the owner hangs from a parent
  VECTOR3 pos{0, 0, 0};   // owner's vessel frame, m
  VECTOR3 dir{0, 0, 1};   // owner's vessel frame, unit
  VECTOR3 rot{0, 1, 0};   // owner's vessel frame, unit
  std::string id;         // at most 8 characters
  bool loose = false;     // a loose link keeps the child's attitude of the attach moment
  ATTACHMENTHANDLE handle = nullptr;
  // The point at the other end of the link while attached (a to-child point's peer is
  // the child's to-parent point, and the reverse); null while free.
  Attachment* peer = nullptr;
  // Loose links only: child rotation relative to the parent (child -> parent frame).
  MATRIX3 looseRelative{1, 0, 0, 0, 1, 0, 0, 0, 1};
  // To-parent points only: the turn of the link's last placement and the four axes it was
  // made from (parent point dir, rot; this point's dir, rot). Points rarely turn, so most
  // placements find their axes unchanged and take the turn as it is.
  struct Turn {
    VECTOR3 axes[4]{};
    MATRIX3 turn{};
    bool known = false;
  };
  mutable Turn lastTurn;
};

struct Pose {
  VECTOR3 pos;  // global frame, m
  MATRIX3 rot;  // vessel frame -> global frame
};

// Where a child hangs: parentPoint belongs to the parent at parentPose, childPoint to the
// child. A loose link uses childPoint.looseRelative for the attitude.
Pose ChildPose(const Pose& parentPose, const Attachment& parentPoint, const Attachment& childPoint);

// Orthonormal frame of a point, columns (dir, rot made normal to dir, dir x rot), in its
// vessel's frame. A rotation vector parallel to dir is replaced by some normal vector.
MATRIX3 PointFrame(const VECTOR3& dir, const VECTOR3& rot);

}  // namespace sim
