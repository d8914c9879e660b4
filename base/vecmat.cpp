/*
 * Small stateless routines on the host's VECTOR3 and MATRIX3. The angle functions measure against
 * the x-z plane, with y as the vertical axis. The two snapping functions change their matrix in
 * place, while the other operations return new values.
 */
#include "base/vecmat.h"

#include <cmath>

#include "base/geometry.h"

namespace vecmat {

namespace {
using geometry::kPi;
constexpr double kSnapEps = 1e-6;

double HorizontalLength(const VECTOR3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Passes each entry by reference, so what f assigns lands in m itself.
template <typename F>
void ForEachEntry(MATRIX3& m, F f) {
  double* e[9] = {&m.m11, &m.m12, &m.m13, &m.m21, &m.m22, &m.m23, &m.m31, &m.m32, &m.m33};
  for (double* p : e) f(*p);
}
}  // namespace

MATRIX3 Multiply(const MATRIX3& a, const MATRIX3& b) {
  return _M(
      a.m11 * b.m11 + a.m12 * b.m21 + a.m13 * b.m31, a.m11 * b.m12 + a.m12 * b.m22 + a.m13 * b.m32,
      a.m11 * b.m13 + a.m12 * b.m23 + a.m13 * b.m33, a.m21 * b.m11 + a.m22 * b.m21 + a.m23 * b.m31,
      a.m21 * b.m12 + a.m22 * b.m22 + a.m23 * b.m32, a.m21 * b.m13 + a.m22 * b.m23 + a.m23 * b.m33,
      a.m31 * b.m11 + a.m32 * b.m21 + a.m33 * b.m31, a.m31 * b.m12 + a.m32 * b.m22 + a.m33 * b.m32,
      a.m31 * b.m13 + a.m32 * b.m23 + a.m33 * b.m33);
}

VECTOR3 Multiply(const MATRIX3& m, const VECTOR3& v) { return mul(m, v); }

MATRIX3 Transpose(const MATRIX3& m) {
  return _M(m.m11, m.m21, m.m31, m.m12, m.m22, m.m32, m.m13, m.m23, m.m33);
}

MATRIX3 Inverse(const MATRIX3& m) {
  // Signed cofactors of the first row. They give the determinant and, since the inverse is the
  // transposed cofactor matrix over it, serve again as the result's first column.
  const double c11 = m.m22 * m.m33 - m.m23 * m.m32;
  const double c12 = m.m23 * m.m31 - m.m21 * m.m33;
  const double c13 = m.m21 * m.m32 - m.m22 * m.m31;
  const double det = m.m11 * c11 + m.m12 * c12 + m.m13 * c13;
  if (det == 0.0) return m;
  const double d = 1.0 / det;
  return _M(c11 * d, (m.m13 * m.m32 - m.m12 * m.m33) * d, (m.m12 * m.m23 - m.m13 * m.m22) * d,
            c12 * d, (m.m11 * m.m33 - m.m13 * m.m31) * d, (m.m13 * m.m21 - m.m11 * m.m23) * d,
            c13 * d, (m.m12 * m.m31 - m.m11 * m.m32) * d, (m.m11 * m.m22 - m.m12 * m.m21) * d);
}

bool Equal(const VECTOR3& a, const VECTOR3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void SnapToUnit(MATRIX3& m) {
  ForEachEntry(m, [](double& e) {
    if (std::fabs(e - 1.0) < kSnapEps)
      e = 1.0;
    else if (std::fabs(e + 1.0) < kSnapEps)
      e = -1.0;
  });
}

void SnapToZero(MATRIX3& m) {
  ForEachEntry(m, [](double& e) {
    if (std::fabs(e) < kSnapEps) e = 0.0;
  });
}

double AngleCosine(const VECTOR3& a, const VECTOR3& b) {
  return dotp(a, b) / (length(a) * length(b));
}

double Azimuth(const VECTOR3& v) {
  // acos covers only 0 to pi, so the sign of v.z picks the half turn: (0, 0, -1) gives acos(0) =
  // pi/2 and returns 3 pi/2.
  const double a = std::acos(v.x / HorizontalLength(v));
  return v.z < 0.0 ? 2.0 * kPi - a : a;
}

double Elevation(const VECTOR3& v) {
  // The ratio is never negative, so acos stays within 0 to pi/2 and v.y supplies the sign: (1, -1,
  // 0) gives -pi/4.
  const double e = std::acos(HorizontalLength(v) / length(v));
  return v.y < 0.0 ? -e : e;
}

VECTOR3 XProduct(const VECTOR3& a, const VECTOR3& b) {
  // For a = (0, 0, 1) and b = (1, 0, 0) the middle component is -1, where the usual cross product
  // has +1.
  return {a.y * b.z - a.z * b.y, a.x * b.z - a.z * b.x, a.x * b.y - a.y * b.x};
}

}  // namespace vecmat
