// Where the arm sits on its core ship: the direction and rotation of its main attachment
// point, and the angles the editor shows for them.
#pragma once

#include "host/host.h"

struct Placement {
  VECTOR3 orientation[2] = {{0.0, -1.0, 0.0}, {0.0, 0.0, 1.0}};  // MAINPNT dir, rot; arm frame
  VECTOR3 angles{500.0, 500.0, 500.0};   // rad about x, y, z; outside +-pi means unset
  ATTACHMENTHANDLE mainPoint = nullptr;  // MAINPNT
};
