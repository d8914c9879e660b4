// Vector and matrix operations shared by the placement, the target-point controller,
// the grapple search and the head-up display. Plain value functions; none checks its
// input (a zero-length vector gives NaN, and every comparison with NaN is false,
// which the target-point controller relies on).
#pragma once

#include "host/orbiter_types.h"

namespace vecmat {

MATRIX3 Multiply(const MATRIX3& a, const MATRIX3& b);
VECTOR3 Multiply(const MATRIX3& m, const VECTOR3& v);
MATRIX3 Transpose(const MATRIX3& m);
// Inverse by cofactors; a matrix whose determinant is exactly 0 is returned as it is.
MATRIX3 Inverse(const MATRIX3& m);
bool Equal(const VECTOR3& a, const VECTOR3& b);
// Entries within 1e-6 of +1 or -1 become exactly +1 or -1.
void SnapToUnit(MATRIX3& m);
// Entries whose magnitude is below 1e-6 become exactly 0.
void SnapToZero(MATRIX3& m);
// (a . b) / (|a| |b|).
double AngleCosine(const VECTOR3& a, const VECTOR3& b);
// Angle of (v.x, v.z) from +x towards +z, 0 to 2 pi.
double Azimuth(const VECTOR3& v);
// Angle above the x-z plane, -pi/2 to pi/2.
double Elevation(const VECTOR3& v);
// (a.y b.z - a.z b.y, a.x b.z - a.z b.x, a.x b.y - a.y b.x): the cross product with
// its middle component negated; the target-point rate law is written in it.
VECTOR3 XProduct(const VECTOR3& a, const VECTOR3& b);

}  // namespace vecmat
