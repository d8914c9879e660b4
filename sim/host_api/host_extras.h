// Calls in the manner of the host interface that the stand-in offers beyond host/: the
// module never makes them, so host/ does not declare them; the stand-in's own code and the
// tests do. Defined with the rest of the host interface (sim/api_*.cpp).
#pragma once

#include "host/host.h"

double oapiGetSimTime();
DWORD oapiMeshMaterialCount(MESHHANDLE hMesh);
BOOL IsWindow(HWND hWnd);
