// Key commands: single strokes run the vessel's commands, numpad + and - act while held.
#include "module/VEXA.h"

namespace {

bool ShiftHeld(const char* kstate) {
  return KEYDOWN(kstate, OAPI_KEY_LSHIFT) || KEYDOWN(kstate, OAPI_KEY_RSHIFT);
}

bool CtrlHeld(const char* kstate) {
  return KEYDOWN(kstate, OAPI_KEY_LCONTROL) || KEYDOWN(kstate, OAPI_KEY_RCONTROL);
}

int NextControlMode(int mode) {
  return (mode >= CTRL_TARGET && mode < CTRL_WRIST) ? mode + 1 : CTRL_TARGET;
}

int NextCameraMode(int mode) {
  return (mode >= CAM_ROOT && mode < CAM_WRIST) ? mode + 1 : CAM_ROOT;
}

}  // namespace

int VEXA::clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) {
  if (!down) return 0;
  if (ShiftHeld(kstate)) return 0;
  if (CtrlHeld(kstate)) {
    if (key != OAPI_KEY_SPACE) return 0;
    RequestControlDialog();
    return 1;
  }
  switch (key) {
    case OAPI_KEY_P:
      if (!rail_.enabled) return 0;
      ParkPlatform();
      return 1;
    case OAPI_KEY_S:
      StowArm();
      return 1;
    case OAPI_KEY_D:
      SetHighlight(!payloadHandler_.GetHighlight(), false);
      // Other arms' dialogs hear of it from SetHighlight; the own box is ticked by no click.
      NotifyDialog(MSG_HIGHLIGHT);
      return 1;
    case OAPI_KEY_G:
      GrappleClosestObject();
      return 1;
    case OAPI_KEY_J:
      SetControlMode(NextControlMode(modes_.control));
      return 1;
    case OAPI_KEY_C:
      SetCameraMode(NextCameraMode(modes_.camera));
      return 1;
    case OAPI_KEY_SPACE:
      GrappleOrRelease();
      return 1;
    default:
      return 0;
  }
}

// Numpad + and - drive the target point's reach in target-point control, else the
// platform; + wins when both are held. Modifiers make no difference here.
int VEXA::clbkConsumeDirectKey(char* kstate) {
  double command = 0.0;
  if (KEYDOWN(kstate, OAPI_KEY_ADD)) {
    command = 1.0;
    RESETKEY(kstate, OAPI_KEY_ADD);
  } else if (KEYDOWN(kstate, OAPI_KEY_SUBTRACT)) {
    command = -1.0;
    RESETKEY(kstate, OAPI_KEY_SUBTRACT);
  } else {
    Apply(ikController_.SetReachCommand(0.0));
    Apply(linearJoint_.SetCommand(0.0));
    return 0;
  }
  if (modes_.control == CTRL_TARGET) {
    Apply(ikController_.SetReachCommand(command));
  } else {
    Apply(linearJoint_.SetCommand(command));
  }
  return 0;
}
