// The module's read-only export: an arm's state written into a caller's record, for tools
// that observe a run. It only reads: no animation is set, no marker recoloured, nothing
// attached or detached, no mass moved. The simulator itself never calls it.
#include <algorithm>
#include <cstring>

#include "module/VEXA.h"
#include "module/arm_registry.h"
#include "module/exports.h"
#include "module/vessel_lookup.h"

namespace {

void Copy(const VECTOR3& v, double* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// Copies at most N - 1 characters and always terminates, so a longer name is cut short and a null
// src gives an empty string; with N = 4, "ABCDE" becomes "ABC".
template <size_t N>
void CopyName(char (&dst)[N], const char* src) {
  size_t i = 0;
  for (; src && src[i] != '\0' && i < N - 1; ++i) dst[i] = src[i];
  dst[i] = '\0';
}

void FillTarget(VEXA& arm, VexaTargetRecord& t) {
  const IkController& ik = arm.Ik();
  t.shown = ik.GetShowTarget();
  t.markerActive = ik.GetMarker().active;
  // Points from the target to the end effector: an effector at x = 3 and a target at x = 1 give
  // +2. The comparison below is strict, so a distance equal to the tolerance does not count as
  // reached.
  const VECTOR3 offset = arm.EndEffector() - *arm.TargetPoint();
  t.reached = length(offset) < ik.GetReachTolerance();
  t.azimuth = ik.GetState(IkController::AZIMUTH);
  t.elevation = ik.GetState(IkController::ELEVATION);
  t.reach = ik.GetState(IkController::REACH);
  Copy(*arm.TargetPoint(), t.pos);
  Copy(offset, t.offset);
}

}  // namespace

// Returns false and leaves out untouched when the vessel is no live arm or out is null.
DLLCLBK bool vexaReadArmState(const VESSEL* vessel, VexaArmRecord* out, unsigned size) {
  VEXA* arm = arm_registry::Find(vessel);
  if (!arm || !out) return false;
  VexaArmRecord r{};
  // The module's full record size, not the caller's, so a caller can tell when its copy was cut
  // short.
  r.size = sizeof r;
  r.mainStatus = arm->GetMainStatus();
  r.controlMode = arm->GetControlMode();
  r.cameraMode = arm->GetCameraMode();
  r.joystickCfg = arm->GetJoystickConfig();
  r.targetSubMode = arm->GetTargetSubMode();
  r.platformMesh = arm->GetPlatformMesh();
  // Looked up afresh by name, because the handle the arm keeps dates from its own last look-up.
  const OBJHANDLE core = scenario::FindNamedVessel(arm->CoreName());
  r.coreFound = core != nullptr;
  r.coreAttached = core && arm->GetAttachmentStatus(arm->MainPoint()) == core;
  CopyName(r.coreName, arm->CoreName());
  r.scaleFactor = arm->GetScaleFactor();
  r.loadFactor = arm->GetLoadFactor();
  for (int i = 0; i < 3; ++i) Copy(arm->ArmPoint()[i], r.armPoint + 3 * i);
  for (int j = 0; j < J_COUNT; ++j) {
    const RotaryJoint& joint = arm->Joint(j);
    r.joints[j] = {joint.GetStowState(), joint.GetAngle(), joint.GetSpeed()};
  }
  const LinearJoint& platform = arm->Platform();
  r.platform = {platform.GetParkState(), platform.GetDirection(), platform.GetPosition(),
                platform.GetSpeed(), platform.GetLength()};
  FillTarget(*arm, r.target);
  arm->Payload().FillRecord(r.payload);
  // Copies no more than the caller's buffer holds; bytes beyond the record in a larger buffer stay
  // as they were.
  std::memcpy(out, &r, std::min<size_t>(size, sizeof r));
  return true;
}
