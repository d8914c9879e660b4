// The shared vector and matrix operations at their edges.
#include "base/vecmat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectMatrixEq(const MATRIX3& a, const MATRIX3& b) {
  // Walks the nine entries as one array from m11, so it relies on MATRIX3 holding them
  // contiguously in row order: entry 5 is m23.
  const double* pa = &a.m11;
  const double* pb = &b.m11;
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(pa[i], pb[i]) << "entry " << i;
}

// The tolerance is absolute because the expected identity holds zeros, and a rounding residue near
// 0 lies far outside the few units in the last place that EXPECT_DOUBLE_EQ allows.
void ExpectMatrixNear(const MATRIX3& a, const MATRIX3& b) {
  const double* pa = &a.m11;
  const double* pb = &b.m11;
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(pa[i], pb[i], 1e-14) << "entry " << i;
}

TEST(Vecmat, ProductAndTransposeFollowRowOrder) {
  const MATRIX3 a = _M(1, 2, 3, 4, 5, 6, 7, 8, 10);
  const MATRIX3 b = _M(0, 1, 0, -1, 0, 0, 0, 0, 2);
  // The first row shows the operand order: 2 * -1 = -2, 1 * 1 = 1 and 3 * 2 = 6. Multiplying b by
  // a would begin with 4 5 6 instead.
  ExpectMatrixEq(vecmat::Multiply(a, b), _M(-2, 1, 6, -5, 4, 12, -8, 7, 20));
  ExpectMatrixEq(vecmat::Transpose(a), _M(1, 4, 7, 2, 5, 8, 3, 6, 10));
  const VECTOR3 v = vecmat::Multiply(a, _V(1, 0, -1));
  EXPECT_EQ(v.x, -2);
  EXPECT_EQ(v.y, -2);
  EXPECT_EQ(v.z, -3);
}

TEST(Vecmat, InverseUndoesMatrixAndGivesSingularBack) {
  const MATRIX3 a = _M(2, 0, 1, 1, 3, 0, 0, 1, 4);
  ExpectMatrixNear(vecmat::Multiply(a, vecmat::Inverse(a)), _M(1, 0, 0, 0, 1, 0, 0, 0, 1));
  // The second row is twice the first, so the determinant is 0 and the input comes back unchanged.
  const MATRIX3 singular = _M(1, 2, 3, 2, 4, 6, 0, 1, 1);
  ExpectMatrixEq(vecmat::Inverse(singular), singular);
}

TEST(Vecmat, SnapTables) {
  struct Case {
    double in, unitSnapped, zeroSnapped;
  };
  // The cases bracket both tolerances: 5e-7 away snaps, while 1e-5 away from 1 and 2e-6 away from
  // 0 stay.
  const Case cases[] = {
      {1 - 5e-7, 1.0, 1 - 5e-7},
      {-(1 - 5e-7), -1.0, -(1 - 5e-7)},
      {1 - 1e-5, 1 - 1e-5, 1 - 1e-5},
      {1 + 5e-7, 1.0, 1 + 5e-7},
      {5e-7, 5e-7, 0.0},
      {-5e-7, -5e-7, 0.0},
      {2e-6, 2e-6, 2e-6},
      {0.5, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    MATRIX3 u = _M(c.in, 0, 0, 0, c.in, 0, 0, 0, c.in);
    MATRIX3 z = u;
    vecmat::SnapToUnit(u);
    vecmat::SnapToZero(z);
    EXPECT_EQ(u.m11, c.unitSnapped) << c.in;
    EXPECT_EQ(u.m33, c.unitSnapped) << c.in;
    EXPECT_EQ(z.m22, c.zeroSnapped) << c.in;
  }
}

TEST(Vecmat, EqualityIsExact) {
  EXPECT_TRUE(vecmat::Equal(_V(1, 2, 3), _V(1, 2, 3)));
  // Doubles near 3 are about 4.4e-16 apart, so this sum is a different number, though close enough
  // to pass EXPECT_DOUBLE_EQ.
  EXPECT_FALSE(vecmat::Equal(_V(1, 2, 3), _V(1, 2, 3 + 1e-15)));
}

TEST(Vecmat, AnglesOfDirections) {
  struct Case {
    VECTOR3 v;
    double azimuth, elevation;
  };
  // Azimuth turns from +x towards +z and stays non-negative: (1, 0, -1) gives 7/4 pi, not -pi/4.
  // Elevation is signed, positive towards +y.
  const Case cases[] = {
      {{1, 0, 0}, 0.0, 0.0},          {{0, 0, 1}, kPi / 2, 0.0}, {{-1, 0, 0}, kPi, 0.0},
      {{1, 0, -1}, 7 * kPi / 4, 0.0}, {{1, 1, 0}, 0.0, kPi / 4}, {{1, -1, 0}, 0.0, -kPi / 4},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(vecmat::Azimuth(c.v), c.azimuth, 1e-12) << c.v.x << " " << c.v.y << " " << c.v.z;
    EXPECT_NEAR(vecmat::Elevation(c.v), c.elevation, 1e-12);
  }
  // Straight up has no azimuth: the result is not a number.
  EXPECT_TRUE(std::isnan(vecmat::Azimuth(_V(0, 5, 0))));
  EXPECT_TRUE(std::isnan(vecmat::AngleCosine(_V(0, 0, 0), _V(1, 0, 0))));
  EXPECT_NEAR(vecmat::AngleCosine(_V(2, 0, 0), _V(3, 3, 0)), std::sqrt(0.5), 1e-15);
}

TEST(Vecmat, XProductNegatesMiddleOfCrossProduct) {
  const VECTOR3 x = vecmat::XProduct(_V(1, 0, 0), _V(0, 0, 1));
  EXPECT_EQ(x.x, 0);
  EXPECT_EQ(x.y, 1);
  EXPECT_EQ(x.z, 0);
  const VECTOR3 c = crossp(_V(1, 0, 0), _V(0, 0, 1));
  EXPECT_EQ(c.y, -1);
  const VECTOR3 a = _V(1, 2, 3), b = _V(-4, 5, 0.5);
  // Here crossp gives (-14, -12.5, 13), so XProduct must give (-14, 12.5, 13).
  const VECTOR3 xp = vecmat::XProduct(a, b), cp = crossp(a, b);
  EXPECT_DOUBLE_EQ(xp.x, cp.x);
  EXPECT_DOUBLE_EQ(xp.y, -cp.y);
  EXPECT_DOUBLE_EQ(xp.z, cp.z);
}

}  // namespace
