// The arm's state as one plain record, written by the module's read-only export
// `vexaReadArmState`. Tools (the command line's timeline and trace) read an arm through it
// instead of through a save, which would detach the arm and move payload mass. The
// simulator itself never calls it.
//
// The record is C layout and carries its own size, so a reader built against an older
// or newer copy of this header reads only the fields both know.
#pragma once

#include "orbiter_types.h"

class VESSEL;

extern "C" {

constexpr int VEXA_ARM_JOINTS = 6;
constexpr int VEXA_NAME_SIZE = 256;
constexpr int VEXA_STATUS_LINES = 5;
constexpr int VEXA_STATUS_LINE_SIZE = 64;

struct VexaJointRecord {
  int stow;      // 0 stowed, 1 stowing, 2 unstowed
  double angle;  // deg
  double speed;  // deg/s
};

struct VexaPlatformRecord {
  int park;         // 0 parked, 1 parking, 2 away
  int command;      // direction command: 0 forward, 1 hold, 2 backward
  double position;  // m from the rail begin
  double speed;     // m/s
  double length;    // m
};

struct VexaTargetRecord {
  int shown;         // show-target flag
  int markerActive;  // the marker beacon is on
  int reached;       // the end effector is within the reach tolerance (marker green)
  double azimuth;    // animation states 0..1
  double elevation;
  double reach;
  double pos[3];     // target point, arm frame, m
  double offset[3];  // end effector minus target, arm frame, m
};

// What the payload handler knows: the closest object of the last search, or the payload.
struct VexaPayloadRecord {
  int hasPayload;
  int grappleNotAllowed;  // the last grapple check failed
  int highlightEnabled;
  int glowing;                       // the closest object's materials carry the glow now
  char closestName[VEXA_NAME_SIZE];  // empty when there is none
  double closestDistance;            // m, refined distance of the closest object
  double closestPoint[3];            // arm frame, m
  char payloadName[VEXA_NAME_SIZE];  // empty when nothing is held (a name kept from a
                                     // load that grappled nothing is not reported)
  double addedMass;                  // kg added to the core ship
  unsigned payloadsLost;             // payloads that left the end effector without a command
  char statusLines[VEXA_STATUS_LINES][VEXA_STATUS_LINE_SIZE];  // line 5 is the check message
};

// A joint's travel as the joint keeps it (added after the payload: a reader built before
// it reads the record without it, and sees a size that ends before it).
struct VexaJointTravelRecord {
  int continuous;  // turns all the way round: no end to stop at
  int stopped;     // the last step ran into an end and stopped: -1 the lower, 1 the upper, 0 not
  double lower;    // deg, the ends of travel
  double upper;
};

// Parts of the record a reader may leave out (VexaArmRecord::skipped).
constexpr unsigned VEXA_SKIP_STATUS_DISPLAY = 1;  // status lines 1 to 4, which the dialog shows;
                                                  // line 5, the check message, is written still

struct VexaArmRecord {
  unsigned size;      // sizeof(VexaArmRecord) of the writer
  int mainStatus;     // 0 stowed, 1 stowing, 2 on-line
  int controlMode;    // 0 target point, 1 shoulder, 2 elbow, 3 wrist
  int cameraMode;     // 0 root, 1 elbow, 2 wrist
  int joystickCfg;    // 1 yaw style, 0 banking style
  int targetSubMode;  // 0 target point, 1 unavailable, 2 grapple closest object
  int platformMesh;
  int coreFound;     // a vessel of the core ship's name exists
  int coreAttached;  // the arm hangs on the core ship's attachment point
  char coreName[VEXA_NAME_SIZE];
  double scaleFactor;
  double loadFactor;
  double armPoint[9];                       // arm frame: GR_PNT position, + direction, + rotation
  VexaJointRecord joints[VEXA_ARM_JOINTS];  // root, shoulder, elbow, wrist H, wrist V, roll
  VexaPlatformRecord platform;
  VexaTargetRecord target;
  VexaPayloadRecord payload;
  VexaJointTravelRecord travel[VEXA_ARM_JOINTS];  // in the order of joints
  // Set by the reader before the call (0: every part): the parts (VEXA_SKIP_*) it does not
  // read, which are then left empty; the module keeps the value. Added after the travel: a
  // reader built before it passes a size that ends before it and gets every part; a module
  // built before it writes every part and leaves the value as it is.
  unsigned skipped;
};

// Writes the state of `arm` (a vessel object the module created) into `out`, at most
// `size` bytes of it, but the parts out->skipped names where `size` takes that in. A text
// ends at its first zero byte; what lies past it in its buffer is not part of the state.
// Returns false, writing nothing, when `arm` is not a live arm of this module. Changes
// nothing.
typedef bool (*VexaReadArmStateFn)(const VESSEL* arm, VexaArmRecord* out, unsigned size);

}  // extern "C"
