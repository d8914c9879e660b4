// Hold-to-move: every 50 ms each motion row takes its command from the buttons held now.
// A row's first button wins when both are held; with neither held the motion is stopped,
// so a released button stops its motion at the next tick.
#include "dialogs/control_dialog_parts.h"
#include "dialogs/resource_ids.h"
#include "module/VEXA.h"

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

void PlatformRow(HWND hDlg, LinearJoint& platform) {
  if (!HasControl(hDlg, IDC_PARK)) return;  // the template without a rail
  if (IsPushed(hDlg, IDC_PLATFORM_FORWARD)) {
    platform.Forward();
  } else if (IsPushed(hDlg, IDC_PLATFORM_BACKWARD)) {
    platform.Backward();
  } else {
    platform.Stop();
  }
}

}  // namespace

void HoldToMove(HWND hDlg, VEXA& arm) {
  PlatformRow(hDlg, arm.Platform());
  for (const JointRow& row : kJointRows) {
    RotaryJoint& joint = arm.Joint(row.joint);
    if (IsPushed(hDlg, row.first)) {
      joint.Increase();
    } else if (IsPushed(hDlg, row.second)) {
      joint.Decrease();
    } else {
      joint.Stop();
    }
  }
  IkController& ik = arm.Ik();
  for (const TargetRow& row : kTargetRows) {
    if (IsPushed(hDlg, row.first)) {
      ik.SetAxisButton(row.axis, +1);
    } else if (IsPushed(hDlg, row.second)) {
      ik.SetAxisButton(row.axis, -1);
    } else {
      ik.ReleaseAxisButton(row.axis);
    }
  }
}

}  // namespace control_dialog
