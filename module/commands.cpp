// The vessel's commands (from the keyboard, the control dialog and the editor) and the
// notifications its members send back. A command the present state does not allow is
// ignored without a word.
#include "module/VEXA.h"
#include "resources/resource_ids.h"

void VEXA::NotifyDialog(UINT message) {
  if (controlDialog_) SendMessage(controlDialog_, message, 0, reinterpret_cast<LPARAM>(this));
}

void VEXA::SetOnline() {
  const bool changed = modes_.main != MAIN_ONLINE;
  modes_.main = MAIN_ONLINE;
  if (changed) NotifyDialog(MSG_MAIN_STATUS);
}

void VEXA::NotifyStatusChanged() { NotifyDialog(MSG_MAIN_STATUS); }

void VEXA::UpdateTargetSubMode() {
  const int before = modes_.targetSub;
  if (modes_.main == MAIN_STOWING) {
    modes_.targetSub = SUB_UNAVAILABLE;
  } else if (modes_.main == MAIN_STOWED) {
    modes_.targetSub = SUB_TARGET;
  } else if (payloadHandler_.HasPayload()) {
    modes_.targetSub = SUB_UNAVAILABLE;
  } else if (!(modes_.targetSub == SUB_GRAPPLE_CLOSEST && modes_.control == CTRL_TARGET)) {
    modes_.targetSub = SUB_TARGET;
  }
  if (modes_.targetSub != before) NotifyDialog(MSG_SUB_MODE);
}

void VEXA::StowArm() {
  if (payloadHandler_.HasPayload()) return;
  wristHJoint_.StartStowing();
  wristVJoint_.StartStowing();
  wristRJoint_.StartStowing();
  modes_.main = MAIN_STOWING;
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
  modes_.main = MAIN_STOWED;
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
  if (modes_.targetSub == SUB_UNAVAILABLE) return;
  SetControlMode(CTRL_TARGET);
  SetOnline();
  modes_.targetSub = SUB_GRAPPLE_CLOSEST;
  grappleFirstPassDone_ = false;
  NotifyDialog(MSG_SUB_MODE);
}

// The target follows the closest object's nearest surface point; on the first pass that
// point must be within reach, later it may drift out of it. Once the end effector has
// settled there the object is grappled. When its checks fail there, or the grapple is
// refused, the approach ends: the check message says why, and pressing on would change
// nothing.
void VEXA::AutoGrappleStep() {
  const int before = modes_.targetSub;
  const bool tracking = ikController_.TrackClosestObject(!grappleFirstPassDone_, MakeIkView());
  modes_.targetSub = tracking ? SUB_GRAPPLE_CLOSEST : SUB_TARGET;
  grappleFirstPassDone_ = true;
  const bool settled =
      modes_.targetSub == SUB_GRAPPLE_CLOSEST && ikController_.IsSettled(EndEffector());
  if (settled && payloadHandler_.GrappleAllowed()) GrappleOrRelease();
  if (settled && !payloadHandler_.HasPayload()) modes_.targetSub = SUB_TARGET;
  if (modes_.targetSub != before) NotifyDialog(MSG_SUB_MODE);
}

void VEXA::SetControlMode(int mode) {
  modes_.control = static_cast<ControlMode>(mode);
  UpdateTargetSubMode();
  NotifyDialog(MSG_CONTROL_MODE);
  ikController_.UpdateMarkerVisibility(modes_.control == CTRL_TARGET);
  if (modes_.control == CTRL_TARGET) SetTargetToEndEffector();
}

// The target starts on the end effector, so that switching to target-point control does
// not move the arm.
void VEXA::SetTargetToEndEffector() { ikController_.StartOnEndEffector(points_.grappleFrame[0]); }

void VEXA::SetCameraMode(int mode) {
  modes_.camera = static_cast<CameraMode>(mode);
  NotifyDialog(MSG_CAMERA_MODE);
  UpdateCameraView();
}

void VEXA::OpenControlDialog() {
  if (controlDialog_) return;
  const ModuleResources& resources = GetModuleResources();
  if (!resources.controlDialogProc) return;
  const int resourceId = rail_.enabled ? IDD_CONTROL_RAIL : IDD_CONTROL_NO_RAIL;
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
