#include "module/placement_math.h"

#include <cmath>

#include "base/geometry.h"
#include "base/vecmat.h"

namespace placement {

namespace {
using geometry::kPi;

MATRIX3 RotationX(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return _M(1, 0, 0, 0, c, s, 0, -s, c);
}
MATRIX3 RotationY(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return _M(c, 0, -s, 0, 1, 0, s, 0, c);
}
MATRIX3 RotationZ(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return _M(c, s, 0, -s, c, 0, 0, 0, 1);
}

void Clean(MATRIX3& m) {
  vecmat::SnapToUnit(m);
  vecmat::SnapToZero(m);
}

// With y at +-90 deg (m13 = -+1) the x and z turns act about one axis and only their
// sum or difference shows in the matrix; every other entry of the first row and the
// last column is 0. Taking z = 0 puts the whole turn into x: the second and third rows
// become (sx sy, cx, 0) and (cx sy, -sx, 0), so x = atan2(-m32, m22).
VECTOR3 GimbalLockAngles(const MATRIX3& m) {
  return _V(std::atan2(-m.m32, m.m22), -std::asin(m.m13), 0.0);
}
}  // namespace

MATRIX3 PlacementMatrix(const VECTOR3& angles) {
  return vecmat::Multiply(vecmat::Multiply(RotationX(angles.x), RotationY(angles.y)),
                          RotationZ(angles.z));
}

MainPointAxes AxesFromAngles(const VECTOR3& angles) {
  MATRIX3 r = PlacementMatrix(angles);
  Clean(r);
  return {_V(-r.m21, -r.m22, -r.m23), _V(r.m31, r.m32, r.m33)};
}

VECTOR3 AnglesFromRotations(const MATRIX3& armToGlobal, const MATRIX3& coreToGlobal) {
  // Arm frame -> core ship frame.
  MATRIX3 m = vecmat::Multiply(vecmat::Transpose(coreToGlobal), armToGlobal);
  Clean(m);
  // Cleaning also keeps |m13| from creeping past 1, where asin has no value.
  if (std::fabs(m.m13) == 1.0) return GimbalLockAngles(m);
  return _V(std::atan2(m.m23, m.m33), -std::asin(m.m13), std::atan2(m.m12, m.m11));
}

bool AnglesInRange(const VECTOR3& angles) {
  auto in = [](double a) { return std::fabs(a) <= kPi; };
  return in(angles.x) && in(angles.y) && in(angles.z);
}

}  // namespace placement
