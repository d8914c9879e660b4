// The read-only export: an arm's state copied into a caller's record. Tools that watch a
// run (the command line's timeline and trace) read arms through it; it reads const
// accessors only, so watching an arm never moves, recolours, attaches or detaches it.
#include <cstring>
#include <type_traits>

#include "base/fixed_text.h"
#include "host/arm_record.h"
#include "module/VEXA.h"
#include "module/arm_registry.h"
#include "plugin/exports.h"

static_assert(std::is_same_v<decltype(&vexaReadArmState), VexaReadArmStateFn>);
static_assert(J_COUNT == VEXA_ARM_JOINTS);

namespace {

void CopyVector(const VECTOR3& v, double* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

void FillModes(const VEXA& arm, VexaArmRecord& r) {
  r.mainStatus = arm.GetMainStatus();
  r.controlMode = arm.GetControlMode();
  r.cameraMode = arm.GetCameraMode();
  r.joystickCfg = arm.GetJoystickConfig();
  r.targetSubMode = arm.GetTargetSubMode();
  r.platformMesh = arm.GetPlatformMesh();
  r.scaleFactor = arm.GetScaleFactor();
  r.loadFactor = arm.GetLoadFactor();
  for (int i = 0; i < 3; ++i) CopyVector(arm.GetArmPoint()[i], r.armPoint + 3 * i);
}

void FillCore(const VEXA& arm, VexaArmRecord& r) {
  CopyText(r.coreName, arm.CoreName());  // cut to the buffer, always terminated
  r.coreFound = arm.CoreShipPresent() ? 1 : 0;
  r.coreAttached = arm.AttachedToCore() ? 1 : 0;
}

void FillJoints(const VEXA& arm, VexaArmRecord& r) {
  for (int j = 0; j < J_COUNT; ++j) {
    const RotaryJoint& joint = arm.Joint(j);
    r.joints[j] = {joint.GetStowState(), joint.GetAngle(), joint.GetSpeed()};
    r.travel[j] = {joint.IsContinuous() ? 1 : 0, joint.GetStoppedAtEnd(), 0.0, joint.GetRange()};
  }
  const LinearJoint& platform = arm.Platform();
  r.platform = {platform.GetParkState(), platform.GetDirection(), platform.GetPosition(),
                platform.GetSpeed(), platform.GetLength()};
}

void FillTarget(const VEXA& arm, VexaArmRecord& r) {
  const IkController& ik = arm.Ik();
  VexaTargetRecord& t = r.target;
  t.shown = ik.GetShowTarget();
  t.markerActive = ik.GetMarker().active ? 1 : 0;
  t.reached = ik.IsMarkerGreen() ? 1 : 0;
  t.azimuth = ik.GetState(IkController::AZIMUTH);
  t.elevation = ik.GetState(IkController::ELEVATION);
  t.reach = ik.GetState(IkController::REACH);
  CopyVector(arm.GetTargetPoint(), t.pos);
  CopyVector(ik.GetOffset(), t.offset);
}

}  // namespace

DLLCLBK bool vexaReadArmState(const VESSEL* vessel, VexaArmRecord* out, unsigned size) {
  const VEXA* arm = arm_registry::Find(vessel);
  if (!arm || !out) return false;
  // A reader of this record's size (the command line, every frame) is written in place; an
  // older one, whose record is shorter, gets the part it knows of a whole one.
  VexaArmRecord whole;
  const bool inPlace = size >= sizeof whole;
  const unsigned skipped = inPlace ? out->skipped : 0;
  // Every field is written below, each text with its end; the bytes past a text's end (and
  // the padding) of a reader's own record are left as they were.
  if (!inPlace) std::memset(&whole, 0, sizeof whole);
  VexaArmRecord& r = inPlace ? *out : whole;
  r.size = sizeof r;
  r.skipped = skipped;
  FillModes(*arm, r);
  FillCore(*arm, r);
  FillJoints(*arm, r);
  FillTarget(*arm, r);
  arm->Payload().FillRecord(r.payload, (skipped & VEXA_SKIP_STATUS_DISPLAY) == 0);
  if (!inPlace) std::memcpy(out, &r, size);
  return true;
}
