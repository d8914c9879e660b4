// Control dialog procedure. The window keeps no state of its own: the VEXA object is
// the dialog's context, so several arms can each have their dialog open at once.
#include "dialogs/control_dialog.h"

#include "module/VEXA.h"

namespace {

VEXA* ArmOf(HWND hDlg) { return static_cast<VEXA*>(oapiGetDialogContext(hDlg)); }

bool IsVesselNotification(UINT msg) { return msg >= MSG_GRAPPLE_DONE && msg <= MSG_SUB_MODE; }

void Close(HWND hDlg) {
  if (VEXA* arm = ArmOf(hDlg)) arm->ControlDialogClosed();
  oapiCloseDialog(hDlg);
}

}  // namespace

INT_PTR CALLBACK ControlDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        Close(hDlg);
        return TRUE;
      }
      break;
    default:
      if (IsVesselNotification(msg)) return TRUE;
      break;
  }
  return oapiDefDialogProc(hDlg, msg, wParam, lParam);
}
