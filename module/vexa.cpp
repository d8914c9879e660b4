// Construction, destruction, post-creation and focus of the arm vessel.
#include "module/VEXA.h"

#include "base/geometry.h"
#include "module/arm_registry.h"

using namespace geometry;

VEXA::VEXA(OBJHANDLE hVessel, int flightmodel)
    : VESSEL4(hVessel, flightmodel),
      linearJoint_(),
      rootJoint_(kRootLimits.stowAngle, kRootLimits.range),
      shoulderJoint_(kShoulderLimits.stowAngle, kShoulderLimits.range),
      elbowJoint_(kElbowLimits.stowAngle, kElbowLimits.range),
      wristVJoint_(kWristVLimits.stowAngle, kWristVLimits.range),
      wristHJoint_(kWristHLimits.stowAngle, kWristHLimits.range),
      wristRJoint_(kWristRLimits.stowAngle, kWristRLimits.range),
      payloadHandler_(),
      ikController_(),
      modes_(),
      points_(),
      core_(),
      rail_(),
      placement_(),
      platform_(),
      grapplePoint_(nullptr),
      scaleFactor_(1.0),
      controlDialog_(nullptr),
      components_{},
      savedMfdMode_{kMfdNotSaved, kMfdNotSaved},
      lastCameraGroup_(2),
      manualLevel_{},
      dialogOpenRequest_(true),
      hasFocus_(false),
      restoreGrapplePoint_(true),
      armMoved_(false),
      armMovedLastStep_(false),
      loadFactor_(0.0),
      grappleFirstPassDone_(false),
      joints_{&rootJoint_,   &shoulderJoint_, &elbowJoint_,
              &wristHJoint_, &wristVJoint_,   &wristRJoint_},
      armPointLoaded_(false) {
  points_.target = kEndEffectorPoint;
  core_.attachmentPos = rail_.begin + (rail_.end - rail_.begin) * rail_.parkingFraction;
  payloadHandler_.BindArm(EndEffectorView(points_.armPoint));
  arm_registry::Add(this);
}

VEXA::~VEXA() {
  for (MGROUP_TRANSFORM*& component : components_) {
    delete component;
    component = nullptr;
  }
  // The dialog answers IDCANCEL by calling ControlDialogClosed, which clears the handle.
  if (controlDialog_) {
    SendMessage(controlDialog_, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(this));
    controlDialog_ = nullptr;
  }
  payloadHandler_.SetHighlight(false, true);
  // A payload held to the end floats free without the point the arm made on it ...
  payloadHandler_.ArmDeleted();
  // ... and its mass goes off the core ship, if that is still there.
  payloadHandler_.RemovePayloadMass();
  // An arm deleted while it has the focus gets no focus change: give the operator's
  // multifunction displays back here.
  RestoreMfds();
  arm_registry::Remove(this);
}

void VEXA::clbkPostCreation() { PostCreationSequence(true); }

void VEXA::clbkFocusChanged(bool getfocus, OBJHANDLE, OBJHANDLE) {
  hasFocus_ = getfocus;
  // While it has the focus the HUD closes both MFDs; give them back as they were.
  if (!getfocus) RestoreMfds();
}
