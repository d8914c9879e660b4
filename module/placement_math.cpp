#include "module/placement_math.h"

#include <cmath>

#include "arm/vecmat.h"
#include "module/geometry.h"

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
  return _V(std::atan2(m.m23, m.m33), -std::asin(m.m13), std::atan2(m.m12, m.m11));
}

bool AnglesInRange(const VECTOR3& angles) {
  auto in = [](double a) { return std::fabs(a) <= kPi; };
  return in(angles.x) && in(angles.y) && in(angles.z);
}

}  // namespace placement
