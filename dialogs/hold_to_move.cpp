// Hold-to-move: every 50 ms each motion row takes its command from the buttons held now.
// A row's first button wins when both are held; with neither held the motion is stopped,
// so a released button stops its motion at the next tick.
#include "dialogs/control_dialog_parts.h"
#include "module/VEXA.h"
#include "resources/resource_ids.h"

namespace control_dialog {
namespace {

struct JointRow {
  int first, second;  // Increase, Decrease
  int joint;
};
constexpr JointRow kJointRows[] = {
    {IDC_ROOT_INCREASE, IDC_ROOT_DECREASE, J_ROOT},
    {IDC_SHOULDER_INCREASE, IDC_SHOULDER_DECREASE, J_SHOULDER},
    {IDC_ELBOW_INCREASE, IDC_ELBOW_DECREASE, J_ELBOW},
    {IDC_WRIST_H_INCREASE, IDC_WRIST_H_DECREASE, J_WRIST_H},
    {IDC_WRIST_V_INCREASE, IDC_WRIST_V_DECREASE, J_WRIST_V},
    {IDC_WRIST_R_INCREASE, IDC_WRIST_R_DECREASE, J_WRIST_R},
};

// Target axes of the IkController: 0 azimuth, 1 elevation, 2 reach.
struct TargetRow {
  int first, second;  // +1, -1
  int axis;
};
constexpr TargetRow kTargetRows[] = {
    {IDC_TARGET_ELEVATION_PLUS, IDC_TARGET_ELEVATION_MINUS, 1},
    {IDC_TARGET_AZIMUTH_PLUS, IDC_TARGET_AZIMUTH_MINUS, 0},
    {IDC_TARGET_REACH_OUT, IDC_TARGET_REACH_IN, 2},
};

// +1 while the row's first button is held (it wins over the second), -1 for the second,
// 0 for neither.
int RowDirection(HWND hDlg, int first, int second) {
  if (IsPushed(hDlg, first)) return +1;
  return IsPushed(hDlg, second) ? -1 : 0;
}

}  // namespace

void HoldToMove(HWND hDlg, VEXA& arm) {
  // The template without a rail has no platform row.
  if (HasControl(hDlg, IDC_PARK)) {
    arm.DrivePlatform(RowDirection(hDlg, IDC_PLATFORM_FORWARD, IDC_PLATFORM_BACKWARD));
  }
  for (const JointRow& row : kJointRows) {
    arm.DriveJoint(row.joint, RowDirection(hDlg, row.first, row.second));
  }
  for (const TargetRow& row : kTargetRows) {
    arm.DriveTargetAxis(row.axis, RowDirection(hDlg, row.first, row.second));
  }
}

}  // namespace control_dialog
