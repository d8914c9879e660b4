#include "sim/world/attachment.h"

#include <cmath>
#include <cstring>

#include "sim/world/dynamics_math.h"

namespace sim {

MATRIX3 PointFrame(const VECTOR3& dirIn, const VECTOR3& rotIn) {
  VECTOR3 d = length(dirIn) > 0 ? unit(dirIn) : VECTOR3{0, 0, 1};
  VECTOR3 r = rotIn - d * dotp(d, rotIn);
  if (length(r) < 1e-9) {
    // Any vector normal to d: cross with the axis least aligned with it.
    VECTOR3 axis = std::fabs(d.x) < 0.9 ? VECTOR3{1, 0, 0} : VECTOR3{0, 1, 0};
    r = crossp(d, axis);
  }
  r = unit(r);
  return FromColumns(d, r, crossp(d, r));
}

Pose ChildPose(const Pose& parentPose, const Attachment& parentPoint,
               const Attachment& childPoint) {
  MATRIX3 childRot;
  if (parentPoint.loose || childPoint.loose) {
    childRot = Multiply(parentPose.rot, childPoint.looseRelative);
  } else {
    // R_child * frame(-e, s) = R_parent * frame(d, r): the child's point direction turns
    // onto minus the parent's, its rotation vector onto the parent's.
    // The turn depends on the four axes alone: made again from the same bits it would be
    // the same bits.
    Attachment::Turn& last = childPoint.lastTurn;
    const VECTOR3 axes[4] = {parentPoint.dir, parentPoint.rot, childPoint.dir, childPoint.rot};
    if (!last.known || std::memcmp(last.axes, axes, sizeof axes) != 0) {
      MATRIX3 parentFrame = PointFrame(parentPoint.dir, parentPoint.rot);
      MATRIX3 childFrame = PointFrame(-childPoint.dir, childPoint.rot);
      last.turn = Multiply(parentFrame, Transpose(childFrame));
      std::memcpy(last.axes, axes, sizeof axes);
      last.known = true;
    }
    childRot = Multiply(parentPose.rot, last.turn);
  }
  VECTOR3 pointGlobal = parentPose.pos + mul(parentPose.rot, parentPoint.pos);
  return {pointGlobal - mul(childRot, childPoint.pos), childRot};
}

}  // namespace sim
