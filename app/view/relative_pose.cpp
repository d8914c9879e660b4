/*
 * Expresses one pose in the frame of another and turns rotation matrices into unit quaternions.
 * Both functions are pure and store matrices by rows, so element (row, col) is at row * 3 + col.
 */
#include "app/view/relative_pose.h"

#include <cmath>

namespace app {

Pose RelativeTo(const Pose& ref, const Pose& p) {
  const auto& r = ref.rot;
  const std::array<double, 3> d{p.pos[0] - ref.pos[0], p.pos[1] - ref.pos[1],
                                p.pos[2] - ref.pos[2]};
  Pose out;
  // The elements i, 3 + i and 6 + i are column i of ref's matrix, so this applies the transpose,
  // which is the inverse only for a rotation. With rows (0 -1 0), (1 0 0), (0 0 1), d = (0, 1, 0)
  // gives (1, 0, 0).
  for (int i = 0; i < 3; ++i) out.pos[i] = r[0 + i] * d[0] + r[3 + i] * d[1] + r[6 + i] * d[2];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out.rot[i * 3 + j] =
          r[0 + i] * p.rot[0 + j] + r[3 + i] * p.rot[3 + j] + r[6 + i] * p.rot[6 + j];
  return out;
}

std::array<double, 4> QuaternionOf(const std::array<double, 9>& m) {
  // Taken from the largest of the four diagonal combinations, so that no division is
  // by a small number.
  const double m00 = m[0], m11 = m[4], m22 = m[8];
  const double trace = m00 + m11 + m22;
  std::array<double, 4> q{};
  if (trace > 0) {
    const double s = 2.0 * std::sqrt(1.0 + trace);
    q = {(m[7] - m[5]) / s, (m[2] - m[6]) / s, (m[3] - m[1]) / s, 0.25 * s};
  } else if (m00 > m11 && m00 > m22) {
    const double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
    q = {0.25 * s, (m[1] + m[3]) / s, (m[2] + m[6]) / s, (m[7] - m[5]) / s};
  } else if (m11 > m22) {
    const double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
    q = {(m[1] + m[3]) / s, 0.25 * s, (m[5] + m[7]) / s, (m[2] - m[6]) / s};
  } else {
    const double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
    q = {(m[2] + m[6]) / s, (m[5] + m[7]) / s, 0.25 * s, (m[3] - m[1]) / s};
  }
  const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // q and -q are the same rotation, so the sign can be chosen freely; w >= 0 settles it except at
  // w = 0.
  const double sign = q[3] < 0 ? -1.0 : 1.0;
  for (double& x : q) x *= sign / len;
  return q;
}

}  // namespace app
