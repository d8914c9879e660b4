// One rotary joint of the arm: an angle in degrees moved under a direction command
// (increase / hold / decrease, kept until changed) or a per-frame analog command
// (-1..1), with limited acceleration and speed, returned by itself to its stow angle
// on request, and shown through one animation whose state is angle / range.
#pragma once

#include "arm/arm_events.h"
#include "host/host.h"

class RotaryJoint {
 public:
  enum StowState : int { STOWED = 0, STOWING = 1, UNSTOWED = 2 };
  enum Direction : int { INCREASE = 0, HOLD = 1, DECREASE = 2 };

  RotaryJoint(double stowAngle, double range);

  void AttachVessel(OBJHANDLE hVessel);
  void BindAnimation(UINT animationId, int cameraGroup);

  // One frame; loadFactor = payload mass / maximum payload mass (0..1).
  [[nodiscard]] ArmEvents Step(double dt, double loadFactor);

  [[nodiscard]] ArmEvents SetCommand(double value);  // analog command for this frame
  [[nodiscard]] ArmEvents Increase();
  [[nodiscard]] ArmEvents Decrease();
  void Stop();
  void StartStowing();
  [[nodiscard]] ArmEvents SnapToStow();

  bool IsStowed() const { return stowState_ == STOWED; }
  StowState GetStowState() const { return stowState_; }
  Direction GetDirection() const { return direction_; }
  double GetAngle() const { return angle_; }
  double GetFraction() const { return angle_ / range_; }
  double GetSpeed() const { return speed_; }
  double GetRange() const { return range_; }
  double GetStowAngle() const { return stowAngle_; }
  // A limited joint turns between 0 and its range; a continuous one (range 360) wraps.
  bool IsContinuous() const { return range_ >= 360.0; }
  // The last step ran into an end of travel and stopped there: -1 at 0, 1 at the range,
  // 0 neither. A command that keeps pushing keeps it set from frame to frame.
  int GetStoppedAtEnd() const { return stoppedAtEnd_; }
  double GetAnalogCommand() const { return analog_; }
  double GetAcceleration() const { return acceleration_; }
  double GetAnimationState() const { return animationState_; }
  UINT GetAnimationId() const { return animationId_; }
  // Which of the arm's cameras ride on this joint (see the vessel's camera views).
  int GetCameraGroup() const { return cameraGroup_; }

  // Scenario line under `key`: "<stow state> <angle deg> <speed deg/s>". A line that
  // moves the joint says so (moved), as a step does.
  ArmEvents LoadState(const char* line, const char* key);
  void SaveState(FILEHANDLE scn, const char* key) const;

 private:
  void RateControl(double dt, double loadFactor);
  void StowMotion(double dt);
  void ApplyTravelRule();
  double StowError() const;
  ArmEvents ShowIfMoved(double angleBefore);
  ArmEvents ShowAngle();
  ArmEvents GoOnline() const;

  StowState stowState_;
  Direction direction_;
  double angle_;          // deg, 0..range
  double previousAngle_;  // deg, before the last integration
  double speed_;          // deg/s
  double range_;          // deg
  double acceleration_;   // deg/s^2, applied in the last step
  double stowAngle_;      // deg
  VESSEL* vessel_;
  UINT animationId_;
  double animationState_;
  double analog_;
  int cameraGroup_;
  int stoppedAtEnd_;
};
