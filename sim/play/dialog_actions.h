// The operator's mouse on dialogs, as a script gives it: each action goes through the
// world's input queue (so a run's record gives it back) and acts on the vessel's control
// dialog or editor page at the start of the next frame.
#pragma once

#include <string>

#include "host/win32.h"
#include "sim/input/script.h"

namespace sim {

class World;

// Queues the action (now: present simulation time, s). What cannot be done when it runs (no
// dialog open, no such control, a disabled control) becomes a warning "where: what".
void QueueDialogAction(World& world, const DialogActionEvent& action, double now,
                       const std::string& where);

// The open dialog an action addresses and its control (null where there is none yet);
// opens nothing.
struct DialogControl {
  HWND dialog = nullptr;
  HWND control = nullptr;
};
DialogControl FindDialogControl(World& world, const DialogActionEvent& action);

}  // namespace sim
