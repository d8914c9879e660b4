// What the module loads once and every arm shares read-only: the instance handle, the
// dialog's icons and bitmap, and the control dialog's procedure. The module's entry
// fills it at InitModule (the vessel layer does not know the dialogs above it, so the
// entry hands their procedure down).
#pragma once

#include "host/host.h"

struct ModuleResources {
  HINSTANCE instance = nullptr;
  HICON icons[11] = {};
  HBITMAP buttonBitmap = nullptr;
  DLGPROC controlDialogProc = nullptr;  // null until InitModule: no dialog opens
};

const ModuleResources& GetModuleResources();
// For the module's entry only: InitModule fills it, ExitModule empties it.
ModuleResources& EditModuleResources();
