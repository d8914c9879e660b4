// The manipulator control dialog: one non-modal window per arm, opened by the vessel
// with the VEXA object as its context.
#pragma once

#include "host/host.h"

INT_PTR CALLBACK ControlDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
