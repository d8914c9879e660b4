// Placement angles to MAINPNT axes and back from the vessels' attitudes.
#include "module/placement_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "base/vecmat.h"

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectVectorNear(const VECTOR3& a, const VECTOR3& b, double tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(PlacementMath, RightAnglesGiveExactAxes) {
  struct Case {
    VECTOR3 angles, dir, rot;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, -1, 0}, {0, 0, 1}},      {{kPi / 2, 0, 0}, {0, 0, -1}, {0, -1, 0}},
      {{0, 0, kPi / 2}, {1, 0, 0}, {0, 0, 1}}, {{0, kPi / 2, 0}, {0, -1, 0}, {1, 0, 0}},
      {{kPi, 0, 0}, {0, 1, 0}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    const placement::MainPointAxes axes = placement::AxesFromAngles(c.angles);
    EXPECT_TRUE(vecmat::Equal(axes.dir, c.dir))
        << c.angles.x << " " << c.angles.y << " " << c.angles.z << " dir " << axes.dir.x << " "
        << axes.dir.y << " " << axes.dir.z;
    EXPECT_TRUE(vecmat::Equal(axes.rot, c.rot))
        << c.angles.x << " " << c.angles.y << " " << c.angles.z << " rot " << axes.rot.x << " "
        << axes.rot.y << " " << axes.rot.z;
  }
}

TEST(PlacementMath, MatrixComposesXThenYThenZ) {
  const VECTOR3 a = _V(0.3, -0.7, 1.1);
  const MATRIX3 r = placement::PlacementMatrix(a);
  // Rx(a.x) Ry(a.y) Rz(a.z) applied to a vector: Rz first.
  const VECTOR3 v = _V(0.2, 0.5, -1.0);
  const VECTOR3 z = mul(placement::PlacementMatrix(_V(0, 0, a.z)), v);
  const VECTOR3 yz = mul(placement::PlacementMatrix(_V(0, a.y, 0)), z);
  const VECTOR3 xyz = mul(placement::PlacementMatrix(_V(a.x, 0, 0)), yz);
  ExpectVectorNear(mul(r, v), xyz, 1e-14, "composition");
  // Rx rotates y towards +z by the angle's sine in its second row.
  const MATRIX3 rx = placement::PlacementMatrix(_V(0.4, 0, 0));
  EXPECT_DOUBLE_EQ(rx.m23, std::sin(0.4));
  EXPECT_DOUBLE_EQ(rx.m32, -std::sin(0.4));
}

// A random proper rotation from three random angles about random axes.
MATRIX3 RandomAttitude(std::mt19937& rng) {
  std::uniform_real_distribution<double> angle(-kPi, kPi);
  return placement::PlacementMatrix(_V(angle(rng), angle(rng), angle(rng)));
}

// The angles read off an arm attached to a core ship, set again, attach it as it was:
// the placement matrix is the arm's rotation into the core frame, and the arm's MAINPNT
// meets the core attachment's (0, 1, 0) anti-parallel and its (0, 0, 1) parallel.
void ExpectRoundTrip(const MATRIX3& arm, const MATRIX3& core, const char* what) {
  const VECTOR3 angles = placement::AnglesFromRotations(arm, core);
  ASSERT_TRUE(placement::AnglesInRange(angles)) << what;
  EXPECT_LE(std::fabs(angles.y), kPi / 2) << what;

  const MATRIX3 armToCore = vecmat::Multiply(vecmat::Transpose(core), arm);
  const MATRIX3 placed = placement::PlacementMatrix(angles);
  const double* got = &placed.m11;
  const double* want = &armToCore.m11;
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << ", entry " << i;
  const placement::MainPointAxes axes = placement::AxesFromAngles(angles);
  ExpectVectorNear(mul(armToCore, axes.dir), _V(0, -1, 0), 1e-9, what);
  ExpectVectorNear(mul(armToCore, axes.rot), _V(0, 0, 1), 1e-9, what);
}

TEST(PlacementMath, AnglesFromAttitudesReproduceTheRelativeAttitude) {
  std::mt19937 rng(20200818);
  for (int i = 0; i < 200; ++i) {
    const MATRIX3 core = RandomAttitude(rng);
    const MATRIX3 arm = RandomAttitude(rng);
    ExpectRoundTrip(arm, core, "random");
  }
}

double Determinant(const MATRIX3& m) {
  return m.m11 * (m.m22 * m.m33 - m.m23 * m.m32) - m.m12 * (m.m21 * m.m33 - m.m23 * m.m31) +
         m.m13 * (m.m21 * m.m32 - m.m22 * m.m31);
}

// The 24 rotations that take axes onto axes: the signed permutation matrices of
// determinant 1. Eight of them turn y by +-90 deg, where x and z turn about one axis.
std::vector<MATRIX3> AxisAlignedAttitudes() {
  std::vector<MATRIX3> attitudes;
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& p : perms) {
    for (int signs = 0; signs < 8; ++signs) {
      double e[9] = {};
      for (int row = 0; row < 3; ++row) e[row * 3 + p[row]] = (signs >> row & 1) ? -1.0 : 1.0;
      const MATRIX3 m = _M(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]);
      if (Determinant(m) > 0.0) attitudes.push_back(m);
    }
  }
  return attitudes;
}

TEST(PlacementMath, EveryAxisAlignedAttitudeSurvivesTheRoundTrip) {
  const std::vector<MATRIX3> attitudes = AxisAlignedAttitudes();
  ASSERT_EQ(attitudes.size(), 24u);
  std::mt19937 rng(51983);
  const MATRIX3 cores[] = {placement::PlacementMatrix(_V(0, 0, 0)), RandomAttitude(rng)};
  for (const MATRIX3& core : cores) {
    for (const MATRIX3& relative : attitudes) {
      const MATRIX3 arm = vecmat::Multiply(core, relative);
      char what[256];
      std::snprintf(what, sizeof what, "relative rows (%g %g %g) (%g %g %g) (%g %g %g)",
                    relative.m11, relative.m12, relative.m13, relative.m21, relative.m22,
                    relative.m23, relative.m31, relative.m32, relative.m33);
      ExpectRoundTrip(arm, core, what);
    }
  }
}

TEST(PlacementMath, RelativeRightAnglesComeOutExact) {
  const MATRIX3 core = placement::PlacementMatrix(_V(0.25, 0.5, -1.0));
  // The arm turned a quarter turn about the core ship's x axis, up to rounding.
  const MATRIX3 arm = vecmat::Multiply(core, placement::PlacementMatrix(_V(kPi / 2, 0, 0)));
  const VECTOR3 angles = placement::AnglesFromRotations(arm, core);
  EXPECT_NEAR(angles.x, kPi / 2, 1e-12);
  EXPECT_EQ(angles.y, 0.0);
  EXPECT_EQ(angles.z, 0.0);
}

TEST(PlacementMath, RangeIsClosedAndRejectsNaN) {
  EXPECT_TRUE(placement::AnglesInRange(_V(kPi, -kPi, 0)));
  EXPECT_FALSE(placement::AnglesInRange(_V(500, 500, 500)));
  EXPECT_FALSE(placement::AnglesInRange(_V(0, 3.2, 0)));
  EXPECT_FALSE(placement::AnglesInRange(_V(0, 0, std::nan(""))));
}

}  // namespace
