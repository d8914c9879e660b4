// The arm's modes: what it is doing, what the manual controls drive, where the camera
// sits and what target-point control aims at. Each is saved as the integer of its enum
// (the enums have int underneath, so a number the arm does not know is kept as read
// and written back unchanged; an unknown mode drives nothing).
#pragma once

// Manipulator status (MAIN_STATUS).
enum MainStatus : int { MAIN_STOWED = 0, MAIN_STOWING = 1, MAIN_ONLINE = 2 };
// Control mode (JOYSTICK_STATUS): what the manual attitude controls drive.
enum ControlMode : int { CTRL_TARGET = 0, CTRL_SHOULDER = 1, CTRL_ELBOW = 2, CTRL_WRIST = 3 };
// Camera mode (CAMERA_STATUS).
enum CameraMode : int { CAM_ROOT = 0, CAM_ELBOW = 1, CAM_WRIST = 2 };
// Target sub-mode: what target-point control aims at.
enum TargetSubMode : int { SUB_TARGET = 0, SUB_UNAVAILABLE = 1, SUB_GRAPPLE_CLOSEST = 2 };

struct ArmModes {
  MainStatus main = MAIN_STOWED;
  ControlMode control = CTRL_TARGET;
  CameraMode camera = CAM_ROOT;
  TargetSubMode targetSub = SUB_TARGET;
  // JOYSTICK_CFG: 0 the bank pair drives left/right, 1 the yaw pair does.
  int joystickConfig = 1;
};
