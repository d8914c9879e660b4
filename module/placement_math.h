// The arm's orientation relative to its core attachment. Three placement angles (rad,
// about x, y and z) compose the rotation R = Rx(a.x) Ry(a.y) Rz(a.z) that maps the
// arm's frame into the core ship's frame; the arm's MAINPNT direction and rotation
// follow from it so that the attach rule (MAINPNT direction anti-parallel to the core
// attachment's (0, 1, 0), rotations parallel to (0, 0, 1)) reproduces R.
#pragma once

#include "host/orbiter_types.h"

namespace placement {

// MAINPNT direction and rotation, arm frame.
struct MainPointAxes {
  VECTOR3 dir;
  VECTOR3 rot;
};

// Rx(a.x) Ry(a.y) Rz(a.z), with Rx = [1 0 0; 0 c s; 0 -s c], Ry = [c 0 -s; 0 1 0; s 0 c],
// Rz = [c s 0; -s c 0; 0 0 1].
MATRIX3 PlacementMatrix(const VECTOR3& angles);

// MAINPNT axes for the angles: Rt (0, -1, 0) and Rt (0, 0, 1), that is minus the second
// row and the third row of R (right angles come out exact).
MainPointAxes AxesFromAngles(const VECTOR3& angles);

// The placement angles of an arm whose frame maps to global by armToGlobal, relative to
// a core ship whose frame maps to global by coreToGlobal. Entries of the relative
// rotation within 1e-6 of +-1 or 0 are made exact first, so right angles stay exact.
// At y = +-90 deg, where x and z turn about the same axis, z is 0 and x takes the turn;
// the angles always give back the relative rotation.
VECTOR3 AnglesFromRotations(const MATRIX3& armToGlobal, const MATRIX3& coreToGlobal);

// True when every angle lies within +-pi (a NaN does not).
bool AnglesInRange(const VECTOR3& angles);

}  // namespace placement
