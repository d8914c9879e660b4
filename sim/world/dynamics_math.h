// Rotation matrices for the stand-in's rigid bodies. A vessel's rotation matrix R turns
// vessel-frame vectors into global-frame vectors (its columns are the vessel's axes in the
// global frame). Rotations use the ordinary cross product; an angle phi about unit axis a
// moves v to v cos phi + (a x v) sin phi + a (a . v)(1 - cos phi).
#pragma once

#include "host/orbiter_types.h"

namespace sim {

MATRIX3 Identity();
MATRIX3 Multiply(const MATRIX3& a, const MATRIX3& b);
MATRIX3 Transpose(const MATRIX3& m);
// Rotation by angle (rad) about a unit axis, in the sense above.
MATRIX3 AxisAngle(const VECTOR3& axis, double angle);
// Columns made orthonormal again (Gram-Schmidt from the first column), determinant +1.
MATRIX3 Orthonormalised(const MATRIX3& m);
// Matrix with the given columns.
MATRIX3 FromColumns(const VECTOR3& c0, const VECTOR3& c1, const VECTOR3& c2);

// Scenario Euler angles (rad) alpha, beta, gamma: R = Rx(alpha) Ry(beta) Rz(gamma), with
// Rx = [1 0 0; 0 c s; 0 -s c], Ry = [c 0 -s; 0 1 0; s 0 c], Rz = [c s 0; -s c 0; 0 0 1].
MATRIX3 EulerToMatrix(const VECTOR3& angles);
// Back: alpha = atan2(r23, r33), beta = -asin(r13), gamma = atan2(r12, r11).
VECTOR3 MatrixToEuler(const MATRIX3& r);

}  // namespace sim
