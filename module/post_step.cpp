// The per-frame step: every member driven in a fixed order, each phase a named call.
#include <cstring>

#include "base/vessel_lookup.h"
#include "module/VEXA.h"

void VEXA::clbkPostStep(double /*simt*/, double simdt, double /*mjd*/) {
  if (!TrackCoreShip()) return;
  armMoved_ = false;
  RestoreGrapplePoint();
  if (modes_.main != MAIN_STOWING) ReadManualControls();
  StepIk(simdt);
  Apply(linearJoint_.Step(simdt, loadFactor_));
  StepJoints(simdt);
  StepPayload(simdt);
  UpdateTargetSubMode();
  if (modes_.control == CTRL_TARGET && modes_.targetSub == SUB_GRAPPLE_CLOSEST) AutoGrappleStep();
  AfterJointMotion();
  StowSequence();
  ServeDialogRequest();
  RefreshArmPoint();
}

// The ship found last time, still there and still under the whole stored name, is the
// one a look-up by that name gives (no two vessels share a name): only a ship gone or
// renamed, or one found by the first word of the name, is looked up again.
bool VEXA::FindCoreShip() {
  if (core_.ship && oapiIsVessel(core_.ship)) {
    VESSEL* found = oapiGetVesselInterface(core_.ship);
    const char* name = found ? found->GetName() : nullptr;
    if (name && core_.name[0] != '\0' && std::strcmp(name, core_.name) == 0) {
      core_.vessel = found;
      return true;
    }
  }
  core_.ship = nullptr;
  core_.vessel = nullptr;
  if (core_.name[0] != '\0') {
    core_.ship = scenario::FindNamedVessel(core_.name);
    if (core_.ship) core_.vessel = oapiGetVesselInterface(core_.ship);
  }
  return core_.ship != nullptr;
}

// After a load GR_PNT takes the pose the scenario recorded, before any joint moves.
void VEXA::RestoreGrapplePoint() {
  if (!restoreGrapplePoint_) return;
  UpdateCameraView();
  restoreGrapplePoint_ = false;
  SetGrapplePointFrom(points_.armPoint);
}

void VEXA::StepIk(double dt) {
  if (modes_.control != CTRL_TARGET || modes_.main != MAIN_ONLINE) return;
  Apply(ikController_.Step(dt, MakeIkView()));
  const double* rates = ikController_.GetOutputs();
  Apply(rootJoint_.SetCommand(rates[IkController::OUT_ROOT]));
  Apply(shoulderJoint_.SetCommand(rates[IkController::OUT_SHOULDER]));
  Apply(elbowJoint_.SetCommand(rates[IkController::OUT_ELBOW]));
  Apply(wristVJoint_.SetCommand(rates[IkController::OUT_WRIST_V]));
  Apply(wristHJoint_.SetCommand(rates[IkController::OUT_WRIST_H]));
}

void VEXA::StepJoints(double dt) {
  for (RotaryJoint* joint : joints_) Apply(joint->Step(dt, loadFactor_), joint);
}

IkView VEXA::MakeIkView() const {
  IkView view;
  view.reference = points_.reference;
  view.endEffector = EndEffector();
  view.elbowFraction = elbowJoint_.GetFraction();
  view.payloadHeld = payloadHandler_.HasPayload();
  view.hasClosest = payloadHandler_.GetClosestPoint(view.closestPoint);
  return view;
}

// What a part did, acted on at once. A joint's motion moves the cameras that ride on it.
void VEXA::Apply(const ArmEvents& events, const RotaryJoint* joint) {
  if (events.wentOnline) SetOnline();
  if (events.moved) NotifyJointMoved(joint ? joint->GetCameraGroup() : 0);
  if (events.platformChanged) NotifyDialog(MSG_PLATFORM);
  if (events.platformPlaced) PlaceOnRail(linearJoint_.GetFraction(), true);
  if (events.stowWrist) {
    wristHJoint_.StartStowing();
    wristVJoint_.StartStowing();
  }
}

// GR_PNT follows the grapple frame while the arm moves, and once more in the frame
// after the last motion.
void VEXA::AfterJointMotion() {
  if (armMoved_) {
    UpdateGrapplePoint();
    armMovedLastStep_ = true;
  } else if (armMovedLastStep_) {
    UpdateGrapplePoint();
    const bool wristMovedUnderElbowCamera = lastCameraGroup_ == 2 && modes_.camera == CAM_ELBOW;
    if (modes_.camera != CAM_ROOT && !wristMovedUnderElbowCamera) UpdateCameraView();
    armMovedLastStep_ = false;
  }
}

// Stowing goes in three stages: the wrist (started by StowArm), then root and elbow,
// then the shoulder. StartStowing acts on an unstowed joint only, so one already on its
// way home goes on as it is.
void VEXA::StowSequence() {
  if (modes_.main != MAIN_STOWING) return;
  const bool wristStowed =
      wristHJoint_.IsStowed() && wristVJoint_.IsStowed() && wristRJoint_.IsStowed();
  if (wristStowed) {
    rootJoint_.StartStowing();
    elbowJoint_.StartStowing();
  }
  if (wristStowed && rootJoint_.IsStowed() && elbowJoint_.IsStowed()) {
    shoulderJoint_.StartStowing();
  }
  if (wristStowed && rootJoint_.IsStowed() && elbowJoint_.IsStowed() && shoulderJoint_.IsStowed()) {
    modes_.main = MAIN_STOWED;
    NotifyStatusChanged();
  }
}

void VEXA::ServeDialogRequest() {
  if (!dialogOpenRequest_ || !hasFocus_) return;
  OpenControlDialog();
  dialogOpenRequest_ = false;
}

void VEXA::RefreshArmPoint() {
  VECTOR3 pos, dir, rot;
  GetAttachmentParams(grapplePoint_, pos, dir, rot);
  points_.armPoint[0] = pos;
  points_.armPoint[1] = pos + dir;
  points_.armPoint[2] = pos + rot;
}
