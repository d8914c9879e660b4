// The three cockpit views: from the root (fixed in the vessel frame), from the elbow
// and from the wrist (both ride on the arm as tracked points, so the camera is placed
// again whenever a joint that carries it moves).
#include "module/VEXA.h"
#include "base/geometry.h"

namespace {

using geometry::kMeshUnit;
// Camera group of the wrist joints: they carry the wrist camera but not the elbow one.
constexpr int kWristCameraGroup = 2;

}  // namespace

// The root camera points are stored in mesh units like the tracked points, but no
// animation scales them: vessel frame = stored / kMeshUnit * SCALE_FACTOR.
VECTOR3 VEXA::RootCameraPosition() const { return baseCamera_[0] * (scaleFactor_ / kMeshUnit); }

void VEXA::UpdateCameraView() {
  // Directions are unit vectors, so the scale factor drops out of them.
  switch (cameraStatus_) {
    case CAM_ROOT:
      SetCameraOffset(RootCameraPosition());
      SetCameraDefaultDirection(unit(baseCamera_[1] - baseCamera_[0]));
      break;
    case CAM_ELBOW:
      SetCameraOffset(elbowCamera_[0]);
      SetCameraDefaultDirection(unit(elbowCamera_[1] - elbowCamera_[0]));
      break;
    case CAM_WRIST: {
      const double tilt = geometry::Radians(wristRJoint_.GetAngle());
      SetCameraOffset(wristCamera_[0]);
      SetCameraDefaultDirection(unit(wristCamera_[1] - wristCamera_[0]), tilt);
      break;
    }
    default:
      break;  // an unknown mode leaves the camera where it is
  }
}

void VEXA::NotifyJointMoved(int cameraGroup) {
  armMoved_ = true;
  lastCameraGroup_ = cameraGroup;
  if (cameraStatus_ == CAM_ROOT) return;
  if (cameraStatus_ == CAM_ELBOW && cameraGroup == kWristCameraGroup) return;
  UpdateCameraView();
}
