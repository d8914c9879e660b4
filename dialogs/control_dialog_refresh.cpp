// What the control dialog shows of its arm. Each refresh touches only the controls it
// names; S is the manipulator status, M the control mode, T the target sub-mode.
#include <cstdio>
#include <cstring>

#include "dialogs/control_dialog_parts.h"
#include "module/VEXA.h"
#include "resources/resource_ids.h"

namespace control_dialog {

// A missing control is skipped, which lets callers name controls that only some templates have.
void Enable(HWND hDlg, int id, bool on) {
  if (HWND control = GetDlgItem(hDlg, id)) EnableWindow(control, on ? TRUE : FALSE);
}

void Check(HWND hDlg, int id, bool on) {
  SendDlgItemMessage(hDlg, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// A missing control answers 0, which is BST_UNCHECKED, and so reads as not checked.
bool IsChecked(HWND hDlg, int id) {
  return SendDlgItemMessage(hDlg, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool IsPushed(HWND hDlg, int id) {
  // BM_GETSTATE returns several flags at once, hence the mask: a button that is pressed and has
  // the focus gives 0x0C, of which BST_PUSHED is 0x04.
  return (SendDlgItemMessage(hDlg, id, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

// Used with IDC_PARK to tell the template with a rail from the one without.
bool HasControl(HWND hDlg, int id) { return GetDlgItem(hDlg, id) != nullptr; }

namespace {

// The status text's first line names a vessel. The text box is five lines high: a name
// wider than the box would wrap and push "can't grapple" and its reason out of sight, so
// a long one is cut to what the box holds on one line, ending in an ellipsis.
constexpr size_t kStatusNameChars = 20;

void CutWithEllipsis(const char* text, char (&out)[kStatusNameChars + 1]) {
  const size_t length = text ? std::strlen(text) : 0;
  if (length <= kStatusNameChars) {
    std::memcpy(out, text ? text : "", length + 1);
    return;
  }
  size_t kept = kStatusNameChars - 3;
  while (kept > 0 && text[kept - 1] == ' ') --kept;  // no blank before the ellipsis
  std::memcpy(out, text, kept);
  std::memcpy(out + kept, "...", 4);
}

// Both ends are included, and every id between them is switched. The ranges used below thus depend
// on the numbering in resource_ids.h: a control numbered into a range is enabled and disabled with
// it.
void EnableRange(HWND hDlg, int first, int last, bool on) {
  for (int id = first; id <= last; ++id) Enable(hDlg, id, on);
}

// Ticks the one button of a set that matches the value, unticks the others; a value that
// matches none changes nothing.
template <size_t N>
bool TickOneOf(HWND hDlg, const int (&ids)[N], int index) {
  // The result tells the caller whether the value was known; RefreshControlMode leaves the
  // enabling alone when it was not.
  if (index < 0 || index >= static_cast<int>(N)) return false;
  for (int i = 0; i < static_cast<int>(N); ++i) Check(hDlg, ids[i], i == index);
  return true;
}

}  // namespace

// The single rule for which motion buttons are usable, worked out from S, M and T together, so it
// must be run again after any of them changes. For example, online with M = CTRL_TARGET and T =
// SUB_GRAPPLE_CLOSEST, only IDC_GRAPPLE_CLOSEST stays enabled; with T = SUB_TARGET the wrist R
// pair and the target buttons are enabled as well.
void RefreshEnableRule(HWND hDlg, VEXA& arm) {
  const bool a = arm.GetMainStatus() != MAIN_STOWING;
  const int m = arm.GetControlMode();
  const int t = arm.GetTargetSubMode();
  EnableRange(hDlg, IDC_ROOT_INCREASE, IDC_WRIST_H_DECREASE, a && m != CTRL_TARGET);
  // Unlike the other joint buttons, this pair does not depend on M and stays usable in target
  // mode.
  EnableRange(hDlg, IDC_WRIST_R_INCREASE, IDC_WRIST_R_DECREASE, a && t != SUB_GRAPPLE_CLOSEST);
  const bool target = a && m == CTRL_TARGET && t != SUB_GRAPPLE_CLOSEST;
  Enable(hDlg, IDC_TARGET_REACH_OUT, target);
  Enable(hDlg, IDC_TARGET_REACH_IN, target);
  EnableRange(hDlg, IDC_TARGET_AZIMUTH_PLUS, IDC_TARGET_ELEVATION_MINUS, target);
  Enable(hDlg, IDC_GRAPPLE_CLOSEST, a && t != SUB_UNAVAILABLE);
}

void RefreshChecks(HWND hDlg, VEXA& arm) {
  Check(hDlg, IDC_HIGHLIGHT, arm.IsHighlightOwner());
  Check(hDlg, IDC_SHOW_TARGET, arm.Ik().GetShowTarget() != 0);
}

void RefreshGrappleControls(HWND hDlg, VEXA& arm) {
  const bool holding = arm.Payload().HasPayload();
  SetDlgItemText(hDlg, IDC_GRAPPLE, holding ? "Purge" : "Grapple");
  SetDlgItemText(hDlg, IDC_PAYLOAD_GROUP, holding ? "Payload" : "Closest object");
  Enable(hDlg, IDC_STOW, !holding);
}

void RefreshStatusText(HWND hDlg, VEXA& arm) {
  const PayloadHandler& payload = arm.Payload();
  char name[kStatusNameChars + 1];
  CutWithEllipsis(payload.StatusLine(0), name);
  char text[256];
  std::snprintf(text, sizeof text, "%s\r\n%s\r\n%s\r\n%s\r\n%s", name, payload.StatusLine(1),
                payload.StatusLine(2), payload.StatusLine(3), payload.StatusLine(4));
  SetDlgItemText(hDlg, IDC_STATUS_TEXT, text);
}

void RefreshHighlight(HWND hDlg, VEXA& arm) {
  Check(hDlg, IDC_HIGHLIGHT, arm.Payload().GetHighlight());
}

void RefreshControlMode(HWND hDlg, VEXA& arm) {
  static constexpr int kByMode[] = {IDC_JOYSTICK_TARGET, IDC_JOYSTICK_SHOULDER, IDC_JOYSTICK_ELBOW,
                                    IDC_JOYSTICK_WRIST};
  if (TickOneOf(hDlg, kByMode, arm.GetControlMode())) RefreshEnableRule(hDlg, arm);
}

void RefreshCameraMode(HWND hDlg, VEXA& arm) {
  static constexpr int kByMode[] = {IDC_CAMERA_ROOT, IDC_CAMERA_ELBOW, IDC_CAMERA_WRIST};
  // The result is not needed, as no control is enabled or disabled by the camera mode.
  TickOneOf(hDlg, kByMode, arm.GetCameraMode());
}

void RefreshMainStatus(HWND hDlg, VEXA& arm) {
  switch (arm.GetMainStatus()) {
    case MAIN_STOWING:
      SetDlgItemText(hDlg, IDC_STOW, "Stowing...");
      Enable(hDlg, IDC_STOW, false);
      Enable(hDlg, IDC_GRAPPLE, false);
      // Stowing switches off every range directly; the other two states leave the motion buttons
      // to RefreshEnableRule.
      EnableRange(hDlg, IDC_ROOT_INCREASE, IDC_WRIST_R_DECREASE, false);
      Enable(hDlg, IDC_TARGET_REACH_OUT, false);
      Enable(hDlg, IDC_TARGET_REACH_IN, false);
      EnableRange(hDlg, IDC_TARGET_AZIMUTH_PLUS, IDC_GRAPPLE_CLOSEST, false);
      return;
    case MAIN_ONLINE:
      SetDlgItemText(hDlg, IDC_STOW, "Stow");
      Enable(hDlg, IDC_STOW, !arm.Payload().HasPayload());
      Enable(hDlg, IDC_GRAPPLE, true);
      RefreshEnableRule(hDlg, arm);
      return;
    case MAIN_STOWED:
      SetDlgItemText(hDlg, IDC_STOW, "Stowed");
      Enable(hDlg, IDC_STOW, false);
      Enable(hDlg, IDC_GRAPPLE, false);
      // The rule blocks only on MAIN_STOWING, so a stowed arm has the same motion buttons as one
      // online, while Stow and Grapple stay disabled.
      RefreshEnableRule(hDlg, arm);
      return;
    default:
      return;
  }
}

void RefreshPlatform(HWND hDlg, VEXA& arm) {
  if (!HasControl(hDlg, IDC_PARK)) return;  // the template without a rail
  // These defaults are the unparked case. Parking ticks the button, keeps it enabled and blocks
  // the drive buttons; parked disables the button but leaves the drive buttons usable. An unknown
  // state returns before any control is touched.
  bool ticked = false, parkEnabled = true, drive = true;
  switch (arm.Platform().GetParkState()) {
    case LinearJoint::PARKING:
      ticked = true;
      drive = false;
      break;
    case LinearJoint::UNPARKED:
      break;
    case LinearJoint::PARKED:
      parkEnabled = false;
      break;
    default:
      return;
  }
  Check(hDlg, IDC_PARK, ticked);
  Enable(hDlg, IDC_PARK, parkEnabled);
  Enable(hDlg, IDC_PLATFORM_FORWARD, drive);
  Enable(hDlg, IDC_PLATFORM_BACKWARD, drive);
}

void RefreshTargetSubMode(HWND hDlg, VEXA& arm) {
  switch (arm.GetTargetSubMode()) {
    case SUB_TARGET:
      Check(hDlg, IDC_GRAPPLE_CLOSEST, false);
      Enable(hDlg, IDC_GRAPPLE_CLOSEST, true);
      break;
    case SUB_UNAVAILABLE:
      Check(hDlg, IDC_GRAPPLE_CLOSEST, false);
      Enable(hDlg, IDC_GRAPPLE_CLOSEST, false);
      break;
    case SUB_GRAPPLE_CLOSEST:
      Check(hDlg, IDC_GRAPPLE_CLOSEST, true);
      Enable(hDlg, IDC_GRAPPLE_CLOSEST, true);
      break;
    default:
      return;
  }
  // Must come last: the cases above enable IDC_GRAPPLE_CLOSEST from T alone, and the rule disables
  // it again while the arm is stowing.
  RefreshEnableRule(hDlg, arm);
}

}  // namespace control_dialog
