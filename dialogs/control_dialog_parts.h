// The control dialog's parts, each reading the arm it belongs to and setting the
// controls that show it: the refreshes that the vessel's notifications ask for, and the
// hold-to-move buttons that the dialog's 50 ms timer reads.
#pragma once

#include "host/host.h"

class VEXA;

namespace control_dialog {

// Timer 1 of the dialog runs the hold-to-move buttons.
constexpr UINT_PTR kHoldTimer = 1;
constexpr UINT kHoldPeriodMs = 50;

void RefreshEnableRule(HWND hDlg, VEXA& arm);
void RefreshChecks(HWND hDlg, VEXA& arm);
void RefreshGrappleControls(HWND hDlg, VEXA& arm);
void RefreshStatusText(HWND hDlg, VEXA& arm);
void RefreshHighlight(HWND hDlg, VEXA& arm);
void RefreshControlMode(HWND hDlg, VEXA& arm);
void RefreshCameraMode(HWND hDlg, VEXA& arm);
void RefreshMainStatus(HWND hDlg, VEXA& arm);
void RefreshPlatform(HWND hDlg, VEXA& arm);
void RefreshTargetSubMode(HWND hDlg, VEXA& arm);

// Gives every motion row its command from the buttons held now.
void HoldToMove(HWND hDlg, VEXA& arm);

// Small helpers on the dialog's controls.
void Enable(HWND hDlg, int id, bool on);
void Check(HWND hDlg, int id, bool on);
bool IsChecked(HWND hDlg, int id);
bool IsPushed(HWND hDlg, int id);
bool HasControl(HWND hDlg, int id);

}  // namespace control_dialog
