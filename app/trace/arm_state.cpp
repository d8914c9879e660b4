/*
 * Copies the arm module's fixed-layout record into an ArmState and gives words for three of its
 * status numbers. ArmStateFromRecord fills a fresh state; a caller that keeps one state across
 * frames goes to FillArmState directly, so each field must be set or reset there, or a value of an
 * earlier frame would show through. The record's own size decides whether its later fields are
 * believed.
 */
#include "app/trace/arm_state.h"

#include <cstddef>
#include <cstring>

#include "host/arm_record.h"

namespace app {
namespace {

std::array<double, 3> Triple(const double (&v)[3]) { return {v[0], v[1], v[2]}; }

// Text from the module's fixed buffer, read no further than the buffer, into a string that
// keeps its storage.
template <size_t N>
void Text(std::string& into, const char (&buffer)[N]) {
  // A name that fills all N bytes has no terminating zero; strnlen then gives N and the whole
  // buffer is taken.
  into.assign(buffer, strnlen(buffer, N));
}

// Without the display lines (left out of the record), status lines 1 to 4 are empty.
void FillPayload(PayloadState& s, const VexaPayloadRecord& p, bool displayLines) {
  s.hasPayload = p.hasPayload != 0;
  s.grappleNotAllowed = p.grappleNotAllowed != 0;
  s.highlightEnabled = p.highlightEnabled != 0;
  s.glowing = p.glowing != 0;
  Text(s.closestName, p.closestName);
  s.closestDistance = p.closestDistance;
  s.closestPoint = Triple(p.closestPoint);
  Text(s.payloadName, p.payloadName);
  s.addedMass = p.addedMass;
  s.payloadsLost = p.payloadsLost;
  // The record's value is not used for this mass; 0 replaces what an earlier frame left in a
  // reused state.
  s.payloadMass = 0;
  for (int i = 0; i < kArmStatusLines - 1; ++i) {
    if (displayLines) {
      Text(s.statusLines[i], p.statusLines[i]);
    } else {
      s.statusLines[i].clear();
    }
  }
  // The last line is the check message. It is copied whatever displayLines says, which is why the
  // loop above stops one short of it.
  Text(s.statusLines[kArmStatusLines - 1], p.statusLines[kArmStatusLines - 1]);
}

}  // namespace

void FillArmState(ArmState& s, const VexaArmRecord& r) {
  s.mainStatus = r.mainStatus;
  s.controlMode = r.controlMode;
  s.cameraMode = r.cameraMode;
  s.joystickCfg = r.joystickCfg;
  s.targetSubMode = r.targetSubMode;
  s.platformMesh = r.platformMesh;
  Text(s.coreName, r.coreName);
  s.coreFound = r.coreFound != 0;
  s.coreAttached = r.coreAttached != 0;
  s.scaleFactor = r.scaleFactor;
  s.loadFactor = r.loadFactor;
  for (size_t i = 0; i < s.armPoint.size(); ++i) s.armPoint[i] = r.armPoint[i];
  for (int j = 0; j < kArmJointCount; ++j) {
    s.joints[j] = {r.joints[j].stow, r.joints[j].angle, r.joints[j].speed};
  }
  s.platform = {r.platform.park, r.platform.command, r.platform.position, r.platform.speed,
                r.platform.length};
  const VexaTargetRecord& t = r.target;
  s.target = {t.shown, t.markerActive != 0, t.reached != 0,  t.azimuth, t.elevation,
              t.reach, Triple(t.pos),       Triple(t.offset)};
  // The flags count only when the record reaches to the end of this field. A shorter record is
  // taken to have left nothing out, so its status lines are copied.
  const bool knowsSkipped = r.size >= offsetof(VexaArmRecord, skipped) + sizeof r.skipped;
  FillPayload(s.payload, r.payload, !knowsSkipped || (r.skipped & VEXA_SKIP_STATUS_DISPLAY) == 0);
  s.coreMass.reset();
  // Travel is taken whole or not at all: a record that ends part of the way through the array
  // counts as not having it.
  s.travelKnown = r.size >= offsetof(VexaArmRecord, travel) + sizeof r.travel;
  for (int j = 0; j < kArmJointCount; ++j) {
    const VexaJointTravelRecord& tr = r.travel[j];
    // Defaults, not leftovers of an earlier frame, so that two states without known travel compare
    // equal here.
    s.travel[j] = s.travelKnown ? JointTravel{tr.continuous != 0, tr.stopped, tr.lower, tr.upper}
                                : JointTravel{};
  }
}

ArmState ArmStateFromRecord(const VexaArmRecord& r) {
  ArmState s;
  FillArmState(s, r);
  return s;
}

const char* MainStatusName(int status) {
  switch (status) {
    case 0:
      return "stowed";
    case 1:
      return "stowing";
    case 2:
      return "on-line";
    default:
      return "in an unknown state";
  }
}

const char* ControlModeName(int mode) {
  switch (mode) {
    case 0:
      return "target point";
    case 1:
      return "shoulder";
    case 2:
      return "elbow";
    case 3:
      return "wrist";
    default:
      return "unknown";
  }
}

const char* CameraModeName(int mode) {
  switch (mode) {
    case 0:
      return "root";
    case 1:
      return "elbow";
    case 2:
      return "wrist";
    default:
      return "unknown";
  }
}

}  // namespace app
