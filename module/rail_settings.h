// The rail the platform rides on the core ship: a straight path and where the platform
// parks on it.
#pragma once

#include "base/geometry.h"
#include "host/host.h"

struct RailSettings {
  VECTOR3 begin = geometry::kDefaultRailBegin;  // core ship frame, m
  VECTOR3 end = geometry::kDefaultRailEnd;      // core ship frame, m
  double parkingFraction = 0.5;                 // 0..1 of the path from its begin
  bool enabled = true;                          // a path long enough to ride
  double lastFraction = -1.0;                   // last placed at; -1: never placed
};
