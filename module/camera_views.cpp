// The three cockpit views: from the root (fixed in the vessel frame), from the elbow
// and from the wrist (both ride on the arm as tracked points, so the camera is placed
// again whenever a joint that carries it moves).
#include "base/geometry.h"
#include "module/VEXA.h"

namespace {

using geometry::kMeshUnit;
// Camera group of the wrist joints: they carry the wrist camera but not the elbow one.
constexpr int kWristCameraGroup = 2;

}  // namespace

// The root camera points are stored in mesh units like the tracked points, but no
// animation scales them: vessel frame = stored / kMeshUnit * SCALE_FACTOR.
VECTOR3 VEXA::RootCameraPosition() const {
  return points_.baseCamera[0] * (scaleFactor_ / kMeshUnit);
}

void VEXA::UpdateCameraView() {
  // Directions are unit vectors, so the scale factor drops out of them.
  switch (modes_.camera) {
    case CAM_ROOT:
      SetCameraOffset(RootCameraPosition());
      SetCameraDefaultDirection(unit(points_.baseCamera[1] - points_.baseCamera[0]));
      break;
    case CAM_ELBOW:
      SetCameraOffset(points_.elbowCamera[0]);
      SetCameraDefaultDirection(unit(points_.elbowCamera[1] - points_.elbowCamera[0]));
      break;
    case CAM_WRIST: {
      const double tilt = geometry::Radians(wristRJoint_.GetAngle());
      SetCameraOffset(points_.wristCamera[0]);
      SetCameraDefaultDirection(unit(points_.wristCamera[1] - points_.wristCamera[0]), tilt);
      break;
    }
    default:
      break;  // an unknown mode leaves the camera where it is
  }
}

void VEXA::NotifyJointMoved(int cameraGroup) {
  armMoved_ = true;
  lastCameraGroup_ = cameraGroup;
  if (modes_.camera == CAM_ROOT) return;
  if (modes_.camera == CAM_ELBOW && cameraGroup == kWristCameraGroup) return;
  UpdateCameraView();
}
