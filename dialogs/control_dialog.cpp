// Control dialog procedure. The window keeps no state of its own: the VEXA object is
// the dialog's context, so several arms can each have their dialog open at once.
#include "dialogs/control_dialog.h"

#include <cstdio>

#include "dialogs/control_dialog_parts.h"
#include "module/VEXA.h"
#include "module/arm_registry.h"
#include "resources/resource_ids.h"

using namespace control_dialog;

namespace {

// The arm the dialog was opened for: its context, checked against the module's live arms.
VEXA* ArmOfDialog(HWND hDlg) { return arm_registry::FindByContext(oapiGetDialogContext(hDlg)); }

// The buttons that show each of the module's icons, in the order of ModuleResources::icons.
struct IconButtons {
  // A 0 marks an unused slot, which SetImages skips. Four slots are enough for the widest rows,
  // such as the joystick buttons.
  int ids[4];
};
constexpr IconButtons kIconButtons[] = {
    {{IDC_CAMERA_WRIST, IDC_CAMERA_ELBOW, IDC_CAMERA_ROOT, 0}},                // 105
    {{IDC_TARGET_REACH_OUT, IDC_PLATFORM_FORWARD, 0, 0}},                      // 107
    {{IDC_TARGET_REACH_IN, IDC_PLATFORM_BACKWARD, 0, 0}},                      // 108
    {{IDC_WRIST_R_INCREASE, IDC_ROOT_DECREASE, IDC_TARGET_AZIMUTH_MINUS, 0}},  // 109
    {{IDC_WRIST_R_DECREASE, IDC_ROOT_INCREASE, IDC_TARGET_AZIMUTH_PLUS, 0}},   // 110
    {{IDC_WRIST_V_INCREASE, 0, 0, 0}},                                         // 111
    {{IDC_WRIST_H_INCREASE, IDC_ELBOW_INCREASE, IDC_SHOULDER_INCREASE,
      IDC_TARGET_ELEVATION_PLUS}},      // 112
    {{IDC_WRIST_V_DECREASE, 0, 0, 0}},  // 113
    {{IDC_WRIST_H_DECREASE, IDC_ELBOW_DECREASE, IDC_SHOULDER_DECREASE,
      IDC_TARGET_ELEVATION_MINUS}},                                                          // 114
    {{IDC_JOYSTICK_WRIST, IDC_JOYSTICK_ELBOW, IDC_JOYSTICK_SHOULDER, IDC_JOYSTICK_TARGET}},  // 115
    {{IDC_GRAPPLE_CLOSEST, 0, 0, 0}},                                                        // 117
};
// Rows and icons are paired by index alone. A row without an icon would make SetImages read past
// the end of res.icons, and an icon without a row would never be shown, so a difference in length
// stops the build.
static_assert(sizeof(kIconButtons) / sizeof(kIconButtons[0]) ==
              sizeof(ModuleResources::icons) / sizeof(ModuleResources::icons[0]));

void SetImages(HWND hDlg) {
  // The buttons receive handles that the module's resources hold; BM_SETIMAGE does not pass
  // ownership, so the images must outlive the window.
  const ModuleResources& res = GetModuleResources();
  for (size_t i = 0; i < sizeof(kIconButtons) / sizeof(kIconButtons[0]); ++i) {
    for (int id : kIconButtons[i].ids) {
      if (id == 0) continue;
      SendDlgItemMessage(hDlg, id, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(res.icons[i]));
    }
  }
  // IDC_PARK is missing from the template without a rail.
  if (HasControl(hDlg, IDC_PARK)) {
    SendDlgItemMessage(hDlg, IDC_PARK, BM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(res.buttonBitmap));
  }
}

// Brings a new window in line with the arm's present state, through the same refreshes that later
// notifications run. RefreshMainStatus has to follow RefreshGrappleControls: for a stowed arm with
// no payload the latter enables IDC_STOW, and the former disables it again.
void Open(HWND hDlg, VEXA& arm) {
  // Holds 63 characters and the terminator. The suffix takes 9, so a name of more than 54
  // characters cuts into the suffix instead of overrunning the buffer.
  char caption[64];
  std::snprintf(caption, sizeof caption, "%s controls", arm.GetName());
  SetWindowText(hDlg, caption);
  SetImages(hDlg);
  SetTimer(hDlg, kHoldTimer, kHoldPeriodMs, nullptr);
  RefreshChecks(hDlg, arm);
  RefreshGrappleControls(hDlg, arm);
  RefreshCameraMode(hDlg, arm);
  RefreshControlMode(hDlg, arm);
  RefreshMainStatus(hDlg, arm);
  RefreshPlatform(hDlg, arm);
  RefreshTargetSubMode(hDlg, arm);
}

// The vessel forgets the window only if it is still the one it knows: a dialog that closes
// after the vessel has opened its successor leaves the successor alone.
void Forget(HWND hDlg, VEXA& arm) {
  if (arm.ControlDialog() == hDlg) arm.ControlDialogClosed();
}

// Returns true when the id was handled here; on false the caller passes the message on to
// oapiDefDialogProc. Mode buttons are not ticked here: the ticks are set by the refreshes that
// Notification runs.
bool Command(HWND hDlg, VEXA& arm, int id) {
  switch (id) {
    case IDCANCEL:
      Forget(hDlg, arm);
      oapiCloseDialog(hDlg);
      return true;
    case IDC_STOW:
      arm.StowArm();
      return true;
    case IDC_CAMERA_WRIST:
      arm.SetCameraMode(CAM_WRIST);
      return true;
    case IDC_CAMERA_ELBOW:
      arm.SetCameraMode(CAM_ELBOW);
      return true;
    case IDC_CAMERA_ROOT:
      arm.SetCameraMode(CAM_ROOT);
      return true;
    case IDC_GRAPPLE:
      arm.GrappleOrRelease();
      return true;
    case IDC_HIGHLIGHT:
      // The box's own tick is the requested state, so this sets the highlight to match it and does
      // not toggle the arm's value.
      arm.SetHighlight(IsChecked(hDlg, IDC_HIGHLIGHT), false);
      return true;
    case IDC_SHOW_TARGET:
      arm.Ik().SetShowTarget(IsChecked(hDlg, IDC_SHOW_TARGET) ? 1 : 0);
      return true;
    case IDC_JOYSTICK_WRIST:
      arm.SetControlMode(CTRL_WRIST);
      return true;
    case IDC_JOYSTICK_ELBOW:
      arm.SetControlMode(CTRL_ELBOW);
      return true;
    case IDC_JOYSTICK_SHOULDER:
      arm.SetControlMode(CTRL_SHOULDER);
      return true;
    case IDC_JOYSTICK_TARGET:
      arm.SetControlMode(CTRL_TARGET);
      return true;
    case IDC_PARK:
      arm.ParkPlatform();
      return true;
    case IDC_GRAPPLE_CLOSEST:
      arm.GrappleClosestObject();
      return true;
    default:
      return false;  // the motion buttons act through the timer
  }
}

// The messages carry no values that are used here: each one only says what to refresh, and the
// refresh reads the current state from the arm.
bool Notification(HWND hDlg, VEXA& arm, UINT msg) {
  switch (msg) {
    case MSG_GRAPPLE_DONE:
      RefreshGrappleControls(hDlg, arm);
      return true;
    case MSG_STATUS_LINES:
      RefreshStatusText(hDlg, arm);
      return true;
    case MSG_HIGHLIGHT:
      RefreshHighlight(hDlg, arm);
      return true;
    case MSG_CONTROL_MODE:
      RefreshControlMode(hDlg, arm);
      return true;
    case MSG_CAMERA_MODE:
      RefreshCameraMode(hDlg, arm);
      return true;
    case MSG_MAIN_STATUS:
      RefreshMainStatus(hDlg, arm);
      return true;
    case MSG_PLATFORM:
      RefreshPlatform(hDlg, arm);
      return true;
    case MSG_SUB_MODE:
      RefreshTargetSubMode(hDlg, arm);
      return true;
    default:
      return false;
  }
}

}  // namespace

INT_PTR CALLBACK ControlDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Looked up again for every message, so no pointer to an arm is kept between messages. When the
  // lookup finds none, the default procedure takes the message and no refresh or command runs.
  VEXA* arm = ArmOfDialog(hDlg);
  if (!arm) return oapiDefDialogProc(hDlg, msg, wParam, lParam);
  switch (msg) {
    case WM_INITDIALOG:
      Open(hDlg, *arm);
      // In Win32, FALSE tells the system not to set the default keyboard focus.
      return FALSE;
    case WM_COMMAND:
      // The low word is the control's id; the notification code in the high word is not examined.
      if (Command(hDlg, *arm, LOWORD(wParam))) return FALSE;
      break;
    case WM_TIMER:
      // Each tick, about 20 a second, samples the motion buttons, so a held button needs no click
      // message. Other timer ids are swallowed.
      if (wParam == kHoldTimer) HoldToMove(hDlg, *arm);
      return FALSE;
    case WM_DESTROY:
      KillTimer(hDlg, kHoldTimer);
      // Covers a window destroyed without IDCANCEL, the other path that calls Forget.
      Forget(hDlg, *arm);
      return FALSE;
    default:
      // Messages that Notification does not know fall through to the default procedure.
      if (Notification(hDlg, *arm, msg)) return FALSE;
      break;
  }
  return oapiDefDialogProc(hDlg, msg, wParam, lParam);
}
