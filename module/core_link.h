// The arm's link to its core ship: the ship it hangs on, as a look-up by name finds it
// every frame (a vessel may be deleted and another created under the name, or renamed),
// and the attachment that carries the arm on it.
#pragma once

#include "host/host.h"

constexpr int kNameSize = 256;

struct CoreLink {
  char name[kNameSize] = {};              // CORE_NAME; empty: the arm has no core ship
  OBJHANDLE ship = nullptr;               // what the last look-up found under the name
  VESSEL* vessel = nullptr;               // its interface
  ATTACHMENTHANDLE attachment = nullptr;  // on the core ship, carrying the arm
  VECTOR3 attachmentPos{0.0, 0.0, 0.0};   // of that attachment, core ship frame, m
  // The core attachment that the rail fraction was last applied to; null until the first.
  ATTACHMENTHANDLE lastAttachment = nullptr;
  // The core ship the arm was last bound to (attached, members told); null while none.
  OBJHANDLE bound = nullptr;
};
