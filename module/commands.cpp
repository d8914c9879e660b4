// The vessel's commands (from the keyboard, the control dialog and the editor) and the
// notifications its members send back. A command the present state does not allow is
// ignored without a word.
#include "resources/resource_ids.h"
#include "module/VEXA.h"

void VEXA::NotifyDialog(UINT message) {
  if (controlDialog_) SendMessage(controlDialog_, message, 0, reinterpret_cast<LPARAM>(this));
}

void VEXA::SetOnline() {
  const bool changed = mainStatus_ != MAIN_ONLINE;
  mainStatus_ = MAIN_ONLINE;
  if (changed) NotifyDialog(MSG_MAIN_STATUS);
}

void VEXA::NotifyStatusChanged() { NotifyDialog(MSG_MAIN_STATUS); }

void VEXA::UpdateTargetSubMode() {
  const int before = targetSubMode_;
  if (mainStatus_ == MAIN_STOWING) {
    targetSubMode_ = SUB_UNAVAILABLE;
  } else if (mainStatus_ == MAIN_STOWED) {
    targetSubMode_ = SUB_TARGET;
  } else if (payloadHandler_.HasPayload()) {
    targetSubMode_ = SUB_UNAVAILABLE;
  } else if (!(targetSubMode_ == SUB_GRAPPLE_CLOSEST && joystickStatus_ == CTRL_TARGET)) {
    targetSubMode_ = SUB_TARGET;
  }
  if (targetSubMode_ != before) NotifyDialog(MSG_SUB_MODE);
}

void VEXA::StowArm() {
  if (payloadHandler_.HasPayload()) return;
  wristHJoint_.StartStowing();
  wristVJoint_.StartStowing();
  wristRJoint_.StartStowing();
  mainStatus_ = MAIN_STOWING;
  ikController_.ResetTarget(EndEffector());
  NotifyDialog(MSG_MAIN_STATUS);
}

void VEXA::StowArmNow() {
  if (payloadHandler_.HasPayload()) GrappleOrRelease();
  for (RotaryJoint* joint : joints_) Apply(joint->SnapToStow(), joint);
  // The joints jumped outside the frame, and the next step starts by clearing the flag
  // that says they moved: GR_PNT and ARM_POINT take the stowed pose here and now, so a
  // save that follows writes the pose that goes with MAIN_STATUS 0.
  UpdateGrapplePoint();
  RefreshArmPoint();
  mainStatus_ = MAIN_STOWED;
  NotifyDialog(MSG_MAIN_STATUS);
}

void VEXA::ParkPlatform() {
  linearJoint_.StartParking();
  NotifyDialog(MSG_PLATFORM);
}

void VEXA::ParkPlatformNow() {
  // Parking at once places the arm on the rail: on the core ship as it is now.
  RefreshCoreShip();
  Apply(linearJoint_.ParkNow());
  NotifyDialog(MSG_PLATFORM);
}

void VEXA::GrappleClosestObject() {
  if (targetSubMode_ == SUB_UNAVAILABLE) return;
  SetControlMode(CTRL_TARGET);
  SetOnline();
  targetSubMode_ = SUB_GRAPPLE_CLOSEST;
  grappleFirstPassDone_ = false;
  NotifyDialog(MSG_SUB_MODE);
}

// The target follows the closest object's nearest surface point; on the first pass that
// point must be within reach, later it may drift out of it. Once the end effector has
// settled there the object is grappled. When its checks fail there, or the grapple is
// refused, the approach ends: the check message says why, and pressing on would change
// nothing.
void VEXA::AutoGrappleStep() {
  const int before = targetSubMode_;
  const bool tracking = ikController_.TrackClosestObject(!grappleFirstPassDone_, MakeIkView());
  targetSubMode_ = tracking ? SUB_GRAPPLE_CLOSEST : SUB_TARGET;
  grappleFirstPassDone_ = true;
  const bool settled = targetSubMode_ == SUB_GRAPPLE_CLOSEST && ikController_.IsSettled(EndEffector());
  if (settled && payloadHandler_.GrappleAllowed()) GrappleOrRelease();
  if (settled && !payloadHandler_.HasPayload()) targetSubMode_ = SUB_TARGET;
  if (targetSubMode_ != before) NotifyDialog(MSG_SUB_MODE);
}

void VEXA::SetControlMode(int mode) {
  joystickStatus_ = mode;
  UpdateTargetSubMode();
  NotifyDialog(MSG_CONTROL_MODE);
  ikController_.UpdateMarkerVisibility(joystickStatus_ == CTRL_TARGET);
  if (joystickStatus_ == CTRL_TARGET) SetTargetToEndEffector();
}

// The target starts on the end effector, so that switching to target-point control does
// not move the arm.
void VEXA::SetTargetToEndEffector() { ikController_.StartOnEndEffector(grappleFrame_[0]); }

void VEXA::SetCameraMode(int mode) {
  cameraStatus_ = mode;
  NotifyDialog(MSG_CAMERA_MODE);
  UpdateCameraView();
}

void VEXA::OpenControlDialog() {
  if (controlDialog_) return;
  const ModuleResources& resources = GetModuleResources();
  if (!resources.controlDialogProc) return;
  const int resourceId = railEnabled_ ? IDD_CONTROL_RAIL : IDD_CONTROL_NO_RAIL;
  controlDialog_ = oapiOpenDialogEx(resources.instance, resourceId, resources.controlDialogProc,
                                    DLG_ALLOWMULTI | DLG_CAPTIONCLOSE | DLG_CAPTIONHELP, this);
}

// Closes the open dialog and opens it with the template that fits the rail as it is now.
void VEXA::ReopenControlDialog() {
  if (!controlDialog_) return;
  SendMessage(controlDialog_, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(this));
  controlDialog_ = nullptr;
  OpenControlDialog();
}

void VEXA::DriveJoint(int joint, int direction) {
  if (joint < 0 || joint >= J_COUNT) return;
  RotaryJoint& driven = *joints_[joint];
  if (direction > 0) {
    Apply(driven.Increase(), &driven);
  } else if (direction < 0) {
    Apply(driven.Decrease(), &driven);
  } else {
    driven.Stop();
  }
}

void VEXA::DrivePlatform(int direction) {
  if (direction > 0) {
    Apply(linearJoint_.Forward());
  } else if (direction < 0) {
    Apply(linearJoint_.Backward());
  } else {
    linearJoint_.Stop();
  }
}

void VEXA::DriveTargetAxis(int axis, int direction) {
  if (direction != 0) {
    Apply(ikController_.SetAxisButton(axis, direction));
  } else {
    ikController_.ReleaseAxisButton(axis);
  }
}
