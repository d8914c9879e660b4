// The arm's status display over the head-up display, and the multifunction displays that
// it switches off while the arm is flown and gives back when the focus leaves.
#include <cmath>

#include "hud/hud_layout.h"
#include "hud/hud_painter.h"
#include "hud/hud_view.h"
#include "module/VEXA.h"

bool VEXA::clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) {
  VESSEL3::clbkDrawHUD(mode, hps, skp);
  if (hps == nullptr || skp == nullptr) return true;
  HudLayout layout;
  const bool laidOut = hudCache_.Layout(*hps, layout);
  SaveAndCloseMfds();
  // A surface without area (or without a marker size) has nothing to draw on.
  if (laidOut) PaintHud(MakeHudView(), layout, hudCache_, *skp);
  return true;
}

void VEXA::SaveAndCloseMfds() {
  if (savedMfdMode_[MFD_LEFT] != kMfdNotSaved) return;
  savedMfdMode_[MFD_LEFT] = oapiGetMFDMode(MFD_LEFT);
  savedMfdMode_[MFD_RIGHT] = oapiGetMFDMode(MFD_RIGHT);
  oapiOpenMFD(MFD_NONE, MFD_LEFT);
  oapiOpenMFD(MFD_NONE, MFD_RIGHT);
}

void VEXA::RestoreMfds() {
  if (savedMfdMode_[MFD_LEFT] == kMfdNotSaved) return;
  oapiOpenMFD(savedMfdMode_[MFD_LEFT], MFD_LEFT);
  oapiOpenMFD(savedMfdMode_[MFD_RIGHT], MFD_RIGHT);
  savedMfdMode_[MFD_LEFT] = kMfdNotSaved;
  savedMfdMode_[MFD_RIGHT] = kMfdNotSaved;
}

// Angle of the operator's view from straight ahead: the camera's global direction, taken
// into the vessel frame by converting a point along it from the vessel. The point is as far
// out as the vessel is from the global origin (at least a metre): one metre out, its
// position millions of metres from the origin would round it by a few 1e-9 m, enough to
// put a view turned by exactly the marker limit on either side of it.
double VEXA::ViewAngleFromAheadDeg() const {
  VECTOR3 dirGlobal, posGlobal, dirVessel;
  oapiCameraGlobalDir(&dirGlobal);
  GetGlobalPos(posGlobal);
  const double reach = std::fmax(1.0, length(posGlobal));
  Global2Local(posGlobal + dirGlobal * reach, dirVessel);
  return AngleFromAheadDeg(dirVessel);
}

HudView VEXA::MakeHudView() const {
  HudView v;
  v.mainStatus = modes_.main;
  v.cameraMode = modes_.camera;
  v.controlMode = modes_.control;
  v.targetSubMode = modes_.targetSub;
  v.dialogOpen = controlDialog_ != nullptr;
  v.railEnabled = rail_.enabled;
  v.parkState = linearJoint_.GetParkState();
  v.platformFraction = linearJoint_.GetFraction();
  v.parkingFraction = rail_.parkingFraction;
  v.joints = {rootJoint_.GetAngle(),   shoulderJoint_.GetAngle(), elbowJoint_.GetAngle(),
              wristVJoint_.GetAngle(), wristHJoint_.GetAngle(),   wristRJoint_.GetAngle()};
  v.targetPoint = points_.target;
  v.endEffector = EndEffector();
  v.rootCamera = RootCameraPosition();
  // The view is asked for only where the markers could be shown.
  if (modes_.control == CTRL_TARGET && modes_.camera == CAM_ROOT) {
    v.viewAngleDeg = ViewAngleFromAheadDeg();
  }
  v.hasPayload = payloadHandler_.HasPayload();
  v.grappleNotAllowed = payloadHandler_.GrappleNotAllowed();
  for (int i = 0; i < 5; ++i) v.statusLines[i] = payloadHandler_.StatusLine(i);
  return v;
}
