// The arm's block in the scenario file: the vessel's own keys, then each member's line.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "module/VEXA.h"
#include "base/geometry.h"
#include "base/scenario_scan.h"

using geometry::kMaxScale;
using geometry::kMinScale;
using scenario::MatchesKey;
using scenario::ScanDoubles;
using scenario::ScanInt;
using scenario::ScanText;

namespace {

// Scenario keys of the six joints, in the order root, shoulder, elbow, horizontal
// wrist, vertical wrist, wrist roll (the order of VEXA::joints_).
constexpr const char* kJointKeys[J_COUNT] = {"ROOT_ROT",    "SHOULDER_ROT", "ELBOW_ROT",
                                             "WRIST_ROT_H", "WRIST_ROT_V",  "WRIST_ROT_R"};
constexpr const char* kIkKey = "IK_PARAMS";

// Room for nine doubles of any magnitude in "%f" style: a saved line is never cut.
constexpr size_t kLineSize = 4096;

}  // namespace

void VEXA::clbkSaveState(FILEHANDLE scn) {
  // The host writes the arm's generic lines while it is free of the core ship. That ship
  // may have gone or come since the last frame: it is looked up again, not taken on trust.
  if (TrackCoreShip()) {
    if (coreAttachment_) coreInterface_->DetachChild(coreAttachment_, 0.0);
    coreAttachment_ = nullptr;
    payloadHandler_.RemovePayloadMass();
  }
  VESSEL4::clbkSaveState(scn);

  char line[kLineSize];
  oapiWriteScenario_int(scn, "MAIN_STATUS", mainStatus_);
  oapiWriteScenario_int(scn, "JOYSTICK_STATUS", joystickStatus_);
  oapiWriteScenario_int(scn, "JOYSTICK_CFG", joystickCfg_);
  oapiWriteScenario_int(scn, "PLATFORM_MESH", platformMesh_);
  if (coreName_[0] != '\0') oapiWriteScenario_string(scn, "CORE_NAME", coreName_);
  std::snprintf(line, sizeof line, "%3.4f %3.4f %3.4f %3.4f %3.4f %3.4f %0.5f", railBegin_.x,
                railBegin_.y, railBegin_.z, railEnd_.x, railEnd_.y, railEnd_.z, parkingFraction_);
  oapiWriteScenario_string(scn, "CORE_PARAMS", line);
  std::snprintf(line, sizeof line, "%0.5f %0.5f %0.5f %0.5f %0.5f %0.5f", orientation_[0].x,
                orientation_[0].y, orientation_[0].z, orientation_[1].x, orientation_[1].y,
                orientation_[1].z);
  oapiWriteScenario_string(scn, "ORIENTATION", line);
  oapiWriteScenario_int(scn, "CAMERA_STATUS", cameraStatus_);
  std::snprintf(line, sizeof line, "%2.4f", scaleFactor_);
  oapiWriteScenario_string(scn, "SCALE_FACTOR", line);
  std::snprintf(line, sizeof line, "%6.5f %6.5f %6.5f %6.5f %6.5f %6.5f %6.5f %6.5f %6.5f",
                armPoint_[0].x, armPoint_[0].y, armPoint_[0].z, armPoint_[1].x, armPoint_[1].y,
                armPoint_[1].z, armPoint_[2].x, armPoint_[2].y, armPoint_[2].z);
  oapiWriteScenario_string(scn, "ARM_POINT", line);

  linearJoint_.SaveState(scn);
  for (int j = 0; j < J_COUNT; ++j) joints_[j]->SaveState(scn, kJointKeys[j]);
  payloadHandler_.SaveState(scn);
  ikController_.SaveState(scn, kIkKey);

  // Attach again; the payload's mass goes back on the core ship at its next mass update.
  if (TrackCoreShip()) AttachToCore();
}

void VEXA::clbkLoadStateEx(FILEHANDLE scn, void* status) {
  char* line = nullptr;
  while (oapiReadScenario_nextline(scn, line)) {
    if (!LoadTopLevelKey(line)) LoadMemberLine(line, status);
  }
  SetScaleFactor(scaleFactor_);
  SelectPlatformMesh(platformMesh_);
  // Without a recorded ARM_POINT the grapple point starts where the loaded pose puts it.
  if (!armPointLoaded_) ArmPointFromGrappleFrame();
  restoreGrapplePoint_ = true;
  FinishLoad(true);
}

bool VEXA::LoadTopLevelKey(const char* line) {
  struct IntKey {
    const char* key;
    int* field;
  };
  const IntKey intKeys[] = {{"MAIN_STATUS", &mainStatus_},
                            {"JOYSTICK_STATUS", &joystickStatus_},
                            {"JOYSTICK_CFG", &joystickCfg_},
                            {"PLATFORM_MESH", &platformMesh_}};
  for (const IntKey& k : intKeys) {
    if (MatchesKey(line, k.key)) {
      ScanInt(line + std::strlen(k.key), *k.field);
      return true;
    }
  }
  if (MatchesKey(line, "CORE_NAME")) {
    // The whole name (it may hold blanks), kept as written so a save gives it back.
    ScanText(line + sizeof("CORE_NAME") - 1, coreName_, sizeof coreName_);
    return true;
  }
  if (MatchesKey(line, "CORE_PARAMS")) {
    double* const fields[] = {&railBegin_.x, &railBegin_.y, &railBegin_.z,    &railEnd_.x,
                              &railEnd_.y,   &railEnd_.z,   &parkingFraction_};
    ScanDoubles(line + sizeof("CORE_PARAMS") - 1, fields, 7);
    // Beyond the rail's ends the platform could never arrive and would stay parking.
    parkingFraction_ = std::clamp(parkingFraction_, 0.0, 1.0);
    ApplyRailSettings(true);
    return true;
  }
  if (MatchesKey(line, "ORIENTATION")) {
    double* const fields[] = {&orientation_[0].x, &orientation_[0].y, &orientation_[0].z,
                              &orientation_[1].x, &orientation_[1].y, &orientation_[1].z};
    ScanDoubles(line + sizeof("ORIENTATION") - 1, fields, 6);
    return true;
  }
  if (MatchesKey(line, "CAMERA_STATUS")) {
    ScanInt(line + sizeof("CAMERA_STATUS") - 1, cameraStatus_);
    return true;
  }
  if (MatchesKey(line, "SCALE_FACTOR")) {
    double* const fields[] = {&scaleFactor_};
    ScanDoubles(line + sizeof("SCALE_FACTOR") - 1, fields, 1);
    if (scaleFactor_ > kMaxScale) scaleFactor_ = kMaxScale;
    if (scaleFactor_ < kMinScale) scaleFactor_ = kMinScale;
    return true;
  }
  if (MatchesKey(line, "ARM_POINT")) {
    // The three points only as a whole: part of a pose mixed with the loaded pose's
    // points (or those of another scale) would put the grapple point nowhere real.
    VECTOR3 points[3];
    double* const fields[] = {&points[0].x, &points[0].y, &points[0].z,
                              &points[1].x, &points[1].y, &points[1].z,
                              &points[2].x, &points[2].y, &points[2].z};
    if (ScanDoubles(line + sizeof("ARM_POINT") - 1, fields, 9) == 9) {
      for (int i = 0; i < 3; ++i) armPoint_[i] = points[i];
      armPointLoaded_ = true;
    }
    return true;
  }
  return false;
}

void VEXA::LoadMemberLine(char* line, void* status) {
  linearJoint_.LoadState(line);
  for (int j = 0; j < J_COUNT; ++j) Apply(joints_[j]->LoadState(line, kJointKeys[j]), joints_[j]);
  payloadHandler_.LoadState(line);
  ikController_.LoadState(line, kIkKey);
  // The host's parser sees every such line; it ignores what is not a generic key.
  ParseScenarioLineEx(line, status);
}

// The end of a load, shared with class capabilities (which tells no dialog): the modes
// take effect and the target point starts on the end effector.
void VEXA::FinishLoad(bool notifyDialog) {
  UpdateTargetSubMode();
  if (notifyDialog) NotifyDialog(MSG_CONTROL_MODE);
  ikController_.UpdateMarkerVisibility(joystickStatus_ == CTRL_TARGET);
  if (joystickStatus_ == CTRL_TARGET) SetTargetToEndEffector();
  if (notifyDialog) {
    NotifyDialog(MSG_MAIN_STATUS);
    NotifyDialog(MSG_PLATFORM);
  }
}
