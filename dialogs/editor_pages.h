// The two pages the module adds to the scenario editor's window of an arm vessel, each
// with its own page procedure: "Visual settings" (resource 200) and "Placement" (202).
#pragma once

#include "host/host.h"

INT_PTR CALLBACK VisualSettingsPageProc(HWND hPage, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PlacementPageProc(HWND hPage, UINT msg, WPARAM wParam, LPARAM lParam);
