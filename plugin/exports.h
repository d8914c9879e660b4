// The module's exports, as the simulator looks them up by name.
#pragma once

#include "host/arm_record.h"
#include "host/host.h"

DLLCLBK void InitModule(HINSTANCE hModule);
DLLCLBK void ExitModule(HINSTANCE hModule);
DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel);
DLLCLBK void ovcExit(VESSEL* vessel);
DLLCLBK void secInit(HWND hEditor, OBJHANDLE hVessel);
DLLCLBK const char* ModuleDate();
DLLCLBK int GetModuleVersion();
// Read-only: tools that watch a run read an arm through it (host/arm_record.h).
DLLCLBK bool vexaReadArmState(const VESSEL* arm, VexaArmRecord* out, unsigned size);
