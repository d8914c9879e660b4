// The arm vessel: a remote manipulator that rides a rail on a core ship, moves six
// rotary joints by hand or by target-point control, and grapples, carries and
// releases payloads. One VEXA object per arm vessel; it owns its members by value and
// reaches the simulator only through the host interface.
#pragma once

#include "arm/arm_events.h"
#include "arm/ik_controller.h"
#include "arm/joint_index.h"
#include "arm/linear_joint.h"
#include "arm/rotary_joint.h"
#include "host/host.h"
#include "module/arm_modes.h"
#include "module/core_link.h"
#include "module/module_resources.h"
#include "module/placement.h"
#include "module/platform_meshes.h"
#include "module/rail_settings.h"
#include "module/tracked_points.h"
#include "payload/payload_handler.h"

// Private messages to the open control dialog (wParam 0, lParam the VEXA object).
enum DialogNotification : UINT {
  MSG_GRAPPLE_DONE = WM_APP + 1,
  MSG_STATUS_LINES = WM_APP + 2,
  MSG_HIGHLIGHT = WM_APP + 3,
  MSG_CONTROL_MODE = WM_APP + 4,
  MSG_CAMERA_MODE = WM_APP + 5,
  MSG_MAIN_STATUS = WM_APP + 6,
  MSG_PLATFORM = WM_APP + 7,
  MSG_SUB_MODE = WM_APP + 8,
};

constexpr int kAnimationComponentCount = 28;
// Saved MFD mode meaning that nothing is saved.
constexpr int kMfdNotSaved = -100;

struct HudView;

class VEXA : public VESSEL4 {
 public:
  VEXA(OBJHANDLE hVessel, int flightmodel);
  ~VEXA() override;

  // ---- simulator callbacks
  void clbkSetClassCaps(FILEHANDLE cfg) override;
  void clbkSaveState(FILEHANDLE scn) override;
  void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
  void clbkPostCreation() override;
  void clbkFocusChanged(bool getfocus, OBJHANDLE hNewVessel, OBJHANDLE hOldVessel) override;
  void clbkPostStep(double simt, double simdt, double mjd) override;
  int clbkConsumeDirectKey(char* kstate) override;
  int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override;
  bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) override;

  // ---- state changes that tell the dialog
  void SetOnline();
  void UpdateTargetSubMode();

  // ---- commands
  void StowArm();
  void StowArmNow();
  void ParkPlatform();
  void ParkPlatformNow();
  void GrappleClosestObject();
  void SetControlMode(int mode);
  void SetCameraMode(int mode);
  void SetJoystickConfig(int cfg) { modes_.joystickConfig = cfg; }
  void OpenControlDialog();
  void ReopenControlDialog();
  void ControlDialogClosed() { controlDialog_ = nullptr; }
  // Hold-to-move: a joint, the platform or a target axis driven one way, the other way
  // or stopped (direction +1, -1 or 0), until told otherwise.
  void DriveJoint(int joint, int direction);
  void DrivePlatform(int direction);
  void DriveTargetAxis(int axis, int direction);
  // ---- payload commands: the handler's, followed by what they tell the dialog
  void GrappleOrRelease();
  // On: every other arm's highlighting goes off first (one arm flashes at a time).
  void SetHighlight(bool on, bool checkTarget = false);
  // Whether this arm flashes its closest object; an arm that finds another arm flashing
  // switches its own highlighting off.
  bool IsHighlightOwner();
  // GR_PNT from the grapple frame points (the arm's present pose).
  void UpdateGrapplePoint();
  void ReadManualControls();

  // ---- core ship, rail and placement
  VECTOR3 RailPoint(double fraction) const;
  bool SetRail(VECTOR3& begin, VECTOR3& end, double parkingFraction, bool hasEnd);
  void GetRail(VECTOR3& begin, VECTOR3& end) const {
    begin = rail_.begin;
    end = rail_.end;
  }
  double GetParkingFraction() const { return rail_.parkingFraction; }
  bool IsRailEnabled() const { return rail_.enabled; }
  // Attaches the arm to the named vessel (which need not exist yet); a vessel at or below
  // the arm in the attachment tree is refused and nothing changes.
  void SetCore(const char* name);
  // Detaches the arm from its core ship and forgets it (CORE_NAME empty).
  void LeaveCore();
  void GetPlacementAngles(VECTOR3& angles);
  bool SetPlacementAngles(const VECTOR3& angles);

  // ---- scale and platform meshes
  bool SetScaleFactor(double s);
  double GetScaleFactor() const { return scaleFactor_; }
  void SelectPlatformMesh(int n);

  // ---- read access for the members, the display and the dialogs
  RotaryJoint& Joint(int i) { return *joints_[i]; }
  const RotaryJoint& Joint(int i) const { return *joints_[i]; }
  LinearJoint& Platform() { return linearJoint_; }
  const LinearJoint& Platform() const { return linearJoint_; }
  PayloadHandler& Payload() { return payloadHandler_; }
  const PayloadHandler& Payload() const { return payloadHandler_; }
  IkController& Ik() { return ikController_; }
  const IkController& Ik() const { return ikController_; }
  const VECTOR3& Reference(int i) const { return points_.reference[i]; }
  // What the target-point controller reads of the arm as it is now.
  IkView MakeIkView() const;
  // Present end-effector position: the first point of ARM_POINT, vessel frame.
  const VECTOR3& EndEffector() const { return points_.armPoint[0]; }
  VECTOR3* TargetPoint() { return &points_.target; }
  const VECTOR3& GetTargetPoint() const { return points_.target; }
  // ARM_POINT: GR_PNT position, position + direction, position + rotation (vessel frame).
  const VECTOR3* GetArmPoint() const { return points_.armPoint; }
  const VECTOR3* GrappleFramePoints() const { return points_.grappleFrame; }
  ATTACHMENTHANDLE GrapplePoint() const { return grapplePoint_; }
  ATTACHMENTHANDLE CoreAttachment() const { return core_.attachment; }
  OBJHANDLE CoreShip() const { return core_.ship; }
  // The core ship the last look-up found still exists.
  bool CoreShipPresent() const;
  // ... and the arm hangs on it.
  bool AttachedToCore() const;
  const char* CoreName() const { return core_.name; }
  HWND ControlDialog() const { return controlDialog_; }
  MainStatus GetMainStatus() const { return modes_.main; }
  CameraMode GetCameraMode() const { return modes_.camera; }
  ControlMode GetControlMode() const { return modes_.control; }
  int GetJoystickConfig() const { return modes_.joystickConfig; }
  TargetSubMode GetTargetSubMode() const { return modes_.targetSub; }
  int GetPlatformMesh() const { return platform_.selected; }
  const PlatformEntry& GetPlatformEntry(int i) const { return platform_.entries[i]; }
  double GetLoadFactor() const { return loadFactor_; }
  bool HasFocus() const { return hasFocus_; }
  bool ControlDialogRequested() const { return dialogOpenRequest_; }

 private:
  // ---- used by the vessel's own files only
  void SetLoadFactor(double loadFactor) { loadFactor_ = loadFactor; }
  void NotifyStatusChanged();
  // Sends a private message to the control dialog, if it is open.
  void NotifyDialog(UINT message);
  void SwitchOffOtherArms();
  void RequestControlDialog() { dialogOpenRequest_ = true; }
  void UpdateCameraView();
  // The root camera's position, vessel frame, m: fixed in the vessel frame at any pose.
  VECTOR3 RootCameraPosition() const;
  bool AttachToCore();
  void FindCoreAttachment();
  void PlaceOnRail(double fraction, bool reconcile);
  void ApplyRailSettings(bool reset);
  // False for a vessel that hangs below the arm (or is the arm): it cannot be its core ship.
  bool CanCarryArm(const char* name) const;
  void ResetOrientation();
  ATTACHMENTHANDLE MainPoint() const { return placement_.mainPoint; }
  // class capabilities
  void DefineTrackedPoints();
  void DefineAnimations();
  void LoadPlatformMeshes();
  void DefinePlatformAnimations();
  ANIMATIONCOMPONENT_HANDLE Own(UINT anim, MGROUP_TRANSFORM* transform,
                                ANIMATIONCOMPONENT_HANDLE parent);
  // scenario block
  bool LoadTopLevelKey(const char* line);
  void LoadMemberLine(char* line, void* status);
  void FinishLoad(bool notifyDialog);
  // the core ship: looked up by name; bound (post-creation sequence) when found anew
  bool FindCoreShip();
  // Looks the core ship up and forgets what was kept of one that is gone or replaced.
  // True when a core ship exists.
  bool RefreshCoreShip();
  // RefreshCoreShip, and a core ship found anew is bound as at post-creation.
  bool TrackCoreShip();
  bool BoundToFoundCore() const;
  bool CoreHasPoint(ATTACHMENTHANDLE point) const;
  void ForgetCoreShip();
  void BindToCore();
  // per-frame step
  void RestoreGrapplePoint();
  void StepIk(double dt);
  // Acts at once on what a part did; `joint` names the rotary joint that did it.
  void Apply(const ArmEvents& events, const RotaryJoint* joint = nullptr);
  void NotifyJointMoved(int cameraGroup);
  void StepJoints(double dt);
  void AfterJointMotion();
  void StowSequence();
  void RefreshArmPoint();
  void AutoGrappleStep();
  void StepPayload(double dt);
  void ActOnPayloadEvents();
  void ServeDialogRequest();
  // head-up display and the multifunction displays it closes
  void SaveAndCloseMfds();
  void RestoreMfds();
  double ViewAngleFromAheadDeg() const;
  HudView MakeHudView() const;
  // placement
  void ApplyMainPointParams();
  void OrientationFromAngles();
  void AnglesFromAttitudes();
  void PostCreationSequence();
  void SetTargetToEndEffector();
  void ArmPointFromGrappleFrame();
  // GR_PNT from three vessel-frame points: position, position + direction, position +
  // rotation.
  void SetGrapplePointFrom(const VECTOR3 (&frame)[3]);

  // Members in their declaration order; construction follows it.
  LinearJoint linearJoint_;
  RotaryJoint rootJoint_;
  RotaryJoint shoulderJoint_;
  RotaryJoint elbowJoint_;
  RotaryJoint wristVJoint_;
  RotaryJoint wristHJoint_;
  RotaryJoint wristRJoint_;
  PayloadHandler payloadHandler_;
  IkController ikController_;
  ArmModes modes_;
  TrackedPoints points_;
  CoreLink core_;
  RailSettings rail_;
  Placement placement_;
  PlatformMeshes platform_;
  ATTACHMENTHANDLE grapplePoint_;  // GR_PNT
  double scaleFactor_;
  HWND controlDialog_;
  MGROUP_TRANSFORM* components_[kAnimationComponentCount];
  int savedMfdMode_[2];
  int lastCameraGroup_;
  double manualLevel_[6];  // pitch up, pitch down, yaw left, yaw right, bank left, bank right
  bool dialogOpenRequest_;
  bool hasFocus_;
  bool restoreGrapplePoint_;
  bool armMoved_;
  bool armMovedLastStep_;
  double loadFactor_;
  bool grappleFirstPassDone_;

  // Joints in their stepping order (root, shoulder, elbow, wrist H, wrist V, wrist R).
  RotaryJoint* joints_[J_COUNT];
  // ARM_POINT was read from the scenario; otherwise it is taken from the arm's pose.
  bool armPointLoaded_;
};
