// Poses of vessels relative to a reference vessel, in double precision. Positions in the
// trace are global and millions of metres large (an orbit's radius); a browser draws in
// single precision, where 7e6 m leaves half a metre of resolution. Taken relative to a
// vessel of the scene first, in doubles, the numbers the page draws stay small.
#pragma once

#include <array>

namespace app {

struct Pose {
  std::array<double, 3> pos{};                           // m
  std::array<double, 9> rot{1, 0, 0, 0, 1, 0, 0, 0, 1};  // own frame -> outer frame, rows
};

// p in the frame of ref: position R_ref^T (p - p_ref), rotation R_ref^T R.
Pose RelativeTo(const Pose& ref, const Pose& p);

// The unit quaternion (x, y, z, w) of a rotation matrix (rows, acting on column vectors),
// with w >= 0. The matrix is taken as it is; one that is not a rotation gives a quaternion
// of its nearest meaning only roughly.
std::array<double, 4> QuaternionOf(const std::array<double, 9>& rot);

}  // namespace app
