// The arm's end-effector frame as the payload handler reads it: ARM_POINT, three points in
// the arm's own frame (GR_PNT's position, position + direction, position + rotation) that
// the arm refreshes at the end of every step. The view reads them where the arm keeps them
// and changes nothing; an unbound view reads the origin with no direction.
#pragma once

#include "host/host.h"

class EndEffectorView {
 public:
  EndEffectorView() = default;
  explicit EndEffectorView(const VECTOR3 (&armPoint)[3]) : armPoint_(armPoint) {}

  bool IsBound() const { return armPoint_ != nullptr; }
  // Arm frame, m.
  VECTOR3 Position() const { return Point(0); }
  VECTOR3 DirectionPoint() const { return Point(1); }
  VECTOR3 RotationPoint() const { return Point(2); }

 private:
  VECTOR3 Point(int i) const { return armPoint_ ? armPoint_[i] : VECTOR3{0.0, 0.0, 0.0}; }

  const VECTOR3* armPoint_ = nullptr;
};
