// What the target-point controller reads of its arm: a read-only view the vessel makes
// for each call, so that every position is the one the animation engine holds now.
#pragma once

#include "host/host.h"

struct IkView {
  const VECTOR3* reference = nullptr;   // REF_COUNT joint reference points, vessel frame, m
  VECTOR3 endEffector{0.0, 0.0, 0.0};   // ARM_POINT's position, vessel frame, m
  double elbowFraction = 0.0;           // elbow angle / its range, 0..1
  bool payloadHeld = false;             // a payload hangs on the end effector
  bool hasClosest = false;              // an object is close...
  VECTOR3 closestPoint{0.0, 0.0, 0.0};  // ...and this is its surface point nearest the end
                                        // effector, vessel frame, m
};
