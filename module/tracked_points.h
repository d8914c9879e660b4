// Points that the host's animation engine carries with the joints: the arm's forward
// kinematics, read after every joint motion. All in the vessel frame, m, except where said.
#pragma once

#include "arm/joint_index.h"
#include "host/host.h"

struct TrackedPoints {
  VECTOR3 reference[REF_COUNT] = {};  // joint reference points, in JointReference order
  VECTOR3 grappleFrame[3] = {};       // GR_PNT's frame: point, point + dir, point + rot
  VECTOR3 armPoint[3] = {};           // ARM_POINT: last GR_PNT pos, pos + dir, pos + rot
  VECTOR3 target = {};                // the target point, carried by the target animations
  VECTOR3 elbowCamera[2] = {};        // position, direction point
  VECTOR3 wristCamera[2] = {};        // position, direction point
  VECTOR3 baseCamera[2] = {};         // position, direction point; fixed, mesh units
};
