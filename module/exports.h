// The module's exports, as the simulator looks them up by name.
#pragma once

#include "host/host.h"

DLLCLBK void InitModule(HINSTANCE hModule);
DLLCLBK void ExitModule(HINSTANCE hModule);
DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel);
DLLCLBK void ovcExit(VESSEL* vessel);
DLLCLBK void secInit(HWND hEditor, OBJHANDLE hVessel);
DLLCLBK const char* ModuleDate();
DLLCLBK int GetModuleVersion();
