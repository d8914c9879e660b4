// What the arm's status display shows, read from the arm once per frame: a plain record,
// so that the drawing depends on nothing but it and the surface.
#pragma once

#include "host/host.h"

struct HudJointAngles {
  // Degrees, each from 0 to its joint's range.
  double root = 0, shoulder = 0, elbow = 0, wristV = 0, wristH = 0, wristR = 0;
};

struct HudView {
  int mainStatus = 0;     // 0 stowed, 1 stowing, 2 on-line
  int cameraMode = 0;     // 0 root, 1 elbow, 2 wrist
  int controlMode = 0;    // 0 target point, 1 shoulder, 2 elbow, 3 wrist
  int targetSubMode = 0;  // 2: grapple closest object
  bool dialogOpen = false;
  bool railEnabled = true;
  int parkState = 0;             // platform: 0 parked, 1 parking, 2 unparked
  double platformFraction = 0;   // of the rail, 0 at its begin
  double parkingFraction = 0.5;  // of the rail
  HudJointAngles joints;
  VECTOR3 targetPoint{0, 0, 0};  // vessel frame, m
  VECTOR3 endEffector{0, 0, 0};  // vessel frame, m
  VECTOR3 rootCamera{0, 0, 0};   // vessel frame, m: the projection centre
  // Angle between the view direction and the vessel's +z axis, degrees; only looked at
  // in target-point control with the root camera.
  double viewAngleDeg = 180;
  bool hasPayload = false;
  bool grappleNotAllowed = false;
  // The payload handler's lines: name, mass, distance, "can't grapple", check message.
  const char* statusLines[5] = {"", "", "", "", ""};
};
