// The rail platform's travel: a position in metres along the rail path, moved under a
// direction command or a per-frame analog command, or driven by itself to the park
// position. Every step ends with a new place on the path (platformPlaced), where the
// vessel puts the arm's attachment point on the core ship.
#pragma once

#include "arm/arm_events.h"
#include "host/host.h"

class LinearJoint {
 public:
  enum ParkState : int { PARKED = 0, PARKING = 1, UNPARKED = 2 };
  enum Direction : int { FORWARD = 0, HOLD = 1, BACKWARD = 2 };

  LinearJoint();

  void AttachVessel(OBJHANDLE hVessel);
  void SetScale(double s);
  void SetPath(double parkingFraction, double length, bool parkAtOnce);
  [[nodiscard]] ArmEvents Step(double dt, double loadFactor);

  [[nodiscard]] ArmEvents SetCommand(double value);
  [[nodiscard]] ArmEvents Forward();
  [[nodiscard]] ArmEvents Backward();
  void Stop();
  void StartParking();
  [[nodiscard]] ArmEvents ParkNow();

  double GetFraction() const { return length_ == 0.0 ? 0.0 : position_ / length_; }
  ParkState GetParkState() const { return parkState_; }
  Direction GetDirection() const { return direction_; }
  double GetPosition() const { return position_; }
  double GetSpeed() const { return speed_; }
  double GetLength() const { return length_; }
  double GetParkingFraction() const { return parkingFraction_; }
  double GetAccelerationLimit() const { return accelLimit_; }
  double GetSpeedLimit() const { return speedLimit_; }
  double GetApproachSpeed() const { return approachSpeed_; }
  double GetApproachDistance() const { return approachDistance_; }
  double GetParkTolerance() const { return parkTolerance_; }
  double GetAcceleration() const { return acceleration_; }
  double GetAnalogCommand() const { return analog_; }

  // Scenario line "LIN_PARAMS <park state> <position m> <speed m/s>".
  void LoadState(const char* line);
  void SaveState(FILEHANDLE scn) const;

 private:
  void RateControl(double dt, double loadFactor);
  // True when the platform arrived at the park position in this step.
  bool ParkMotion(double dt, double loadFactor);
  double LoadedAcceleration(double loadFactor) const;  // m/s^2
  void ClampToPath();
  ArmEvents Changed() const;
  ArmEvents Placed() const;

  VESSEL* vessel_;
  ParkState parkState_;
  Direction direction_;
  double position_;          // m from the rail begin
  double previousPosition_;  // m
  double speed_;             // m/s
  double length_;            // m
  double acceleration_;      // m/s^2
  double parkingFraction_;   // 0..1
  double accelLimit_;        // m/s^2
  double speedLimit_;        // m/s
  double approachSpeed_;     // m/s
  double approachDistance_;  // m
  double parkTolerance_;     // m
  double analog_;
};
