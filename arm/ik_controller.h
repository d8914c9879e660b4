// Target-point control. The operator moves a target point about the arm's base in
// azimuth, elevation and reach (three animations carry it); every frame the
// controller measures, from each joint's pivot, the angle by which the end effector
// misses the target and commands a turning rate that grows with it and saturates.
// The positions come from the tracked points that the animation engine carries: the
// target point the controller is bound to, and the arm's points in an IkView.
#pragma once

#include "arm/arm_events.h"
#include "arm/ik_view.h"
#include "host/host.h"

class IkController {
 public:
  enum Axis { AZIMUTH = 0, ELEVATION = 1, REACH = 2 };
  // Rate outputs, in their order.
  enum Output { OUT_ROOT = 0, OUT_SHOULDER, OUT_ELBOW, OUT_WRIST_V, OUT_WRIST_H, OUT_COUNT };

  IkController();

  // `targetPoint` is the vessel's tracked target point (the target animations carry it),
  // which the marker shows; `targetMode` says whether the arm is in target-point control.
  void AttachVessel(OBJHANDLE hVessel, const VECTOR3* targetPoint, double scale, bool targetMode);
  void BindAnimations(UINT azimuth, UINT elevation, UINT reach);
  void SetScale(double s);

  // Moves the target and solves the five rate outputs (GetOutputs). stowWrist: the wrist
  // is left straight (a folded elbow or a held payload), and its two bends go home.
  [[nodiscard]] ArmEvents Step(double dt, const IkView& arm);
  bool SetTarget(const VECTOR3& posVessel);
  // The target starts on the end effector, so that the arm does not move. An end effector
  // out of the target's reach puts the target at the nearest reach in its direction, and
  // the arm holds still (every output 0) until the operator next moves the target.
  void StartOnEndEffector(const VECTOR3& effectorVessel);
  bool IsHolding() const { return holding_; }
  void ResetTarget(const VECTOR3& effectorVessel);
  bool CheckReached(const VECTOR3& effectorVessel);
  bool IsSettled(const VECTOR3& effectorVessel);
  bool TrackClosestObject(bool first, const IkView& arm);

  [[nodiscard]] ArmEvents SetAxisButton(int axis, int sign);
  void ReleaseAxisButton(int axis);
  [[nodiscard]] ArmEvents SetAzimuthCommand(double value);
  [[nodiscard]] ArmEvents SetElevationCommand(double value);
  [[nodiscard]] ArmEvents SetReachCommand(double value);
  void SetShowTarget(int flag);
  int GetShowTarget() const { return showTarget_; }
  // The marker shows while the target is to be shown and the arm is in target-point control.
  void UpdateMarkerVisibility(bool targetMode);

  double GetState(int axis) const { return state_[axis]; }
  double GetSpeed(int axis) const { return speed_[axis]; }
  double GetCommand(int axis) const { return command_[axis]; }
  int GetAxisButton(int axis) const { return axisButton_[axis]; }
  double GetReachTolerance() const { return reachTolerance_; }
  const VECTOR3& GetOffset() const { return offset_; }
  const BEACONLIGHTSPEC& GetMarker() const { return marker_; }
  // The marker shows the end effector on the target (as the last check found it).
  bool IsMarkerGreen() const { return marker_.col == &green_; }
  const double* GetOutputs() const { return output_; }

  // Scenario line "IK_PARAMS <show> <azimuth> <elevation> <reach>".
  void LoadState(const char* line, const char* key);
  void SaveState(FILEHANDLE scn, const char* key) const;

 private:
  void StepAxis(int axis, double dt);
  ArmEvents SolveRates(const IkView& arm);
  void SetAxisState(int axis, double state);
  // Target at `reach` (0..1 of the span) in the direction of posVessel, which is not 0.
  void PlaceTarget(const VECTOR3& posVessel, double reach);
  // (|pos| - 0.274 s) / (12.2 s): the target's reach state for a vessel-frame position.
  double ReachOf(const VECTOR3& posVessel) const;
  ArmEvents SetAxisCommand(int axis, double value);
  ArmEvents GoOnline() const;

  VESSEL* vessel_;
  const VECTOR3* target_;  // the vessel's tracked target point, vessel frame, m
  bool targetMode_;        // the arm is in target-point control, as last told
  BEACONLIGHTSPEC marker_;
  int showTarget_;
  int axisButton_[3];
  UINT animation_[3];
  double reachTolerance_;  // m
  double scale_;           // the arm's size factor, as SetScale last gave it
  double state_[3];        // azimuth, elevation: turns 0..1; reach: 0..1 of the span
  double command_[3];      // analog, -1..1
  double speed_[3];        // per s
  double output_[OUT_COUNT];
  VECTOR3 offset_;  // end effector minus target, vessel frame
  bool holding_;    // no outputs until the operator moves the target
  VECTOR3 green_;   // marker colours, r g b; the marker points at one of them
  VECTOR3 red_;
};
