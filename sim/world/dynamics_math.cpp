/*
 * Pure functions on 3x3 matrices, with no state between calls. The integrator multiplies a
 * vessel's attitude on the right by an AxisAngle turn, then passes the product through
 * Orthonormalised so that rounding errors do not pile up from step to step. EulerToMatrix and
 * MatrixToEuler convert between scenario angles and the same kind of matrix.
 */
#include "sim/world/dynamics_math.h"

#include <algorithm>
#include <cmath>

namespace sim {

MATRIX3 Identity() { return _M(1, 0, 0, 0, 1, 0, 0, 0, 1); }

MATRIX3 Multiply(const MATRIX3& a, const MATRIX3& b) {
  return _M(
      a.m11 * b.m11 + a.m12 * b.m21 + a.m13 * b.m31, a.m11 * b.m12 + a.m12 * b.m22 + a.m13 * b.m32,
      a.m11 * b.m13 + a.m12 * b.m23 + a.m13 * b.m33, a.m21 * b.m11 + a.m22 * b.m21 + a.m23 * b.m31,
      a.m21 * b.m12 + a.m22 * b.m22 + a.m23 * b.m32, a.m21 * b.m13 + a.m22 * b.m23 + a.m23 * b.m33,
      a.m31 * b.m11 + a.m32 * b.m21 + a.m33 * b.m31, a.m31 * b.m12 + a.m32 * b.m22 + a.m33 * b.m32,
      a.m31 * b.m13 + a.m32 * b.m23 + a.m33 * b.m33);
}

MATRIX3 Transpose(const MATRIX3& m) {
  return _M(m.m11, m.m21, m.m31, m.m12, m.m22, m.m32, m.m13, m.m23, m.m33);
}

// For a = (0, 0, 1) and a quarter turn the first column is (0, 1, 0): x turns to y.
MATRIX3 AxisAngle(const VECTOR3& a, double angle) {
  double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  // I c + [a]x s + a a^T (1 - c), with [a]x v = a x v.
  return _M(c + a.x * a.x * t, a.x * a.y * t - a.z * s, a.x * a.z * t + a.y * s,
            a.y * a.x * t + a.z * s, c + a.y * a.y * t, a.y * a.z * t - a.x * s,
            a.z * a.x * t - a.y * s, a.z * a.y * t + a.x * s, c + a.z * a.z * t);
}

MATRIX3 FromColumns(const VECTOR3& c0, const VECTOR3& c1, const VECTOR3& c2) {
  return _M(c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z);
}

// The third column of m is not read but rebuilt from the other two, which must be neither zero nor
// parallel.
MATRIX3 Orthonormalised(const MATRIX3& m) {
  VECTOR3 x{m.m11, m.m21, m.m31}, y{m.m12, m.m22, m.m32};
  x = unit(x);
  y = unit(y - x * dotp(x, y));
  return FromColumns(x, y, crossp(x, y));
}

MATRIX3 EulerToMatrix(const VECTOR3& e) {
  double ca = std::cos(e.x), sa = std::sin(e.x);
  double cb = std::cos(e.y), sb = std::sin(e.y);
  double cg = std::cos(e.z), sg = std::sin(e.z);
  MATRIX3 rx = _M(1, 0, 0, 0, ca, sa, 0, -sa, ca);
  MATRIX3 ry = _M(cb, 0, -sb, 0, 1, 0, sb, 0, cb);
  MATRIX3 rz = _M(cg, sg, 0, -sg, cg, 0, 0, 0, 1);
  return Multiply(rx, Multiply(ry, rz));
}

VECTOR3 MatrixToEuler(const MATRIX3& r) {
  // Rounding can leave r13 just past 1, where asin gives NaN; hence the clamp. Beta comes back
  // within -pi/2..pi/2.
  return {std::atan2(r.m23, r.m33), -std::asin(std::clamp(r.m13, -1.0, 1.0)),
          std::atan2(r.m12, r.m11)};
}

}  // namespace sim
