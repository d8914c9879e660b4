// The arm's block in the scenario file: the vessel's own keys, then each member's line.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/geometry.h"
#include "base/scenario_scan.h"
#include "module/VEXA.h"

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
  // A payload deleted (or taken) since the last step is gone already: it is not written.
  payloadHandler_.CheckPayloadHeld();
  ActOnPayloadEvents();
  // The host writes the arm's generic lines while it is free of the core ship. That ship
  // may have gone or come since the last frame: it is looked up again, not taken on trust.
  if (TrackCoreShip()) {
    if (core_.attachment) core_.vessel->DetachChild(core_.attachment, 0.0);
    core_.attachment = nullptr;
    payloadHandler_.RemovePayloadMass();
  }
  VESSEL4::clbkSaveState(scn);

  char line[kLineSize];
  oapiWriteScenario_int(scn, "MAIN_STATUS", modes_.main);
  oapiWriteScenario_int(scn, "JOYSTICK_STATUS", modes_.control);
  oapiWriteScenario_int(scn, "JOYSTICK_CFG", modes_.joystickConfig);
  oapiWriteScenario_int(scn, "PLATFORM_MESH", platform_.selected);
  if (core_.name[0] != '\0') oapiWriteScenario_string(scn, "CORE_NAME", core_.name);
  std::snprintf(line, sizeof line, "%3.4f %3.4f %3.4f %3.4f %3.4f %3.4f %0.5f", rail_.begin.x,
                rail_.begin.y, rail_.begin.z, rail_.end.x, rail_.end.y, rail_.end.z,
                rail_.parkingFraction);
  oapiWriteScenario_string(scn, "CORE_PARAMS", line);
  std::snprintf(line, sizeof line, "%0.5f %0.5f %0.5f %0.5f %0.5f %0.5f",
                placement_.orientation[0].x, placement_.orientation[0].y,
                placement_.orientation[0].z, placement_.orientation[1].x,
                placement_.orientation[1].y, placement_.orientation[1].z);
  oapiWriteScenario_string(scn, "ORIENTATION", line);
  oapiWriteScenario_int(scn, "CAMERA_STATUS", modes_.camera);
  std::snprintf(line, sizeof line, "%2.4f", scaleFactor_);
  oapiWriteScenario_string(scn, "SCALE_FACTOR", line);
  std::snprintf(line, sizeof line, "%6.5f %6.5f %6.5f %6.5f %6.5f %6.5f %6.5f %6.5f %6.5f",
                points_.armPoint[0].x, points_.armPoint[0].y, points_.armPoint[0].z,
                points_.armPoint[1].x, points_.armPoint[1].y, points_.armPoint[1].z,
                points_.armPoint[2].x, points_.armPoint[2].y, points_.armPoint[2].z);
  oapiWriteScenario_string(scn, "ARM_POINT", line);

  linearJoint_.SaveState(scn);
  for (int j = 0; j < J_COUNT; ++j) joints_[j]->SaveState(scn, kJointKeys[j]);
  payloadHandler_.SaveState(scn);
  ikController_.SaveState(scn, kIkKey);

  // Attach again, with the payload's mass back on the core ship before anything moves: a
  // save leaves the motion as it was.
  if (TrackCoreShip()) {
    AttachToCore();
    payloadHandler_.RestorePayloadMass();
  }
}

void VEXA::clbkLoadStateEx(FILEHANDLE scn, void* status) {
  char* line = nullptr;
  while (oapiReadScenario_nextline(scn, line)) {
    if (!LoadTopLevelKey(line)) LoadMemberLine(line, status);
  }
  SetScaleFactor(scaleFactor_);
  SelectPlatformMesh(platform_.selected);
  // Without a recorded ARM_POINT the grapple point starts where the loaded pose puts it.
  if (!armPointLoaded_) ArmPointFromGrappleFrame();
  restoreGrapplePoint_ = true;
  FinishLoad(true);
}

bool VEXA::LoadTopLevelKey(const char* line) {
  // A mode's number is kept as read, known or not (see arm_modes.h); a missing number
  // leaves the field as it was.
  int mainStatus = modes_.main;
  int controlMode = modes_.control;
  struct IntKey {
    const char* key;
    int* field;
  };
  const IntKey intKeys[] = {{"MAIN_STATUS", &mainStatus},
                            {"JOYSTICK_STATUS", &controlMode},
                            {"JOYSTICK_CFG", &modes_.joystickConfig},
                            {"PLATFORM_MESH", &platform_.selected}};
  for (const IntKey& k : intKeys) {
    if (MatchesKey(line, k.key)) {
      ScanInt(line + std::strlen(k.key), *k.field);
      modes_.main = static_cast<MainStatus>(mainStatus);
      modes_.control = static_cast<ControlMode>(controlMode);
      return true;
    }
  }
  if (MatchesKey(line, "CORE_NAME")) {
    // The whole name (it may hold blanks), kept as written so a save gives it back.
    ScanText(line + sizeof("CORE_NAME") - 1, core_.name, sizeof core_.name);
    return true;
  }
  if (MatchesKey(line, "CORE_PARAMS")) {
    double* const fields[] = {&rail_.begin.x, &rail_.begin.y, &rail_.begin.z,        &rail_.end.x,
                              &rail_.end.y,   &rail_.end.z,   &rail_.parkingFraction};
    ScanDoubles(line + sizeof("CORE_PARAMS") - 1, fields, 7);
    // Beyond the rail's ends the platform could never arrive and would stay parking.
    rail_.parkingFraction = std::clamp(rail_.parkingFraction, 0.0, 1.0);
    ApplyRailSettings(true);
    return true;
  }
  if (MatchesKey(line, "ORIENTATION")) {
    double* const fields[] = {&placement_.orientation[0].x, &placement_.orientation[0].y,
                              &placement_.orientation[0].z, &placement_.orientation[1].x,
                              &placement_.orientation[1].y, &placement_.orientation[1].z};
    ScanDoubles(line + sizeof("ORIENTATION") - 1, fields, 6);
    return true;
  }
  if (MatchesKey(line, "CAMERA_STATUS")) {
    int cameraMode = modes_.camera;
    ScanInt(line + sizeof("CAMERA_STATUS") - 1, cameraMode);
    modes_.camera = static_cast<CameraMode>(cameraMode);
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
    double* const fields[] = {&points[0].x, &points[0].y, &points[0].z, &points[1].x, &points[1].y,
                              &points[1].z, &points[2].x, &points[2].y, &points[2].z};
    if (ScanDoubles(line + sizeof("ARM_POINT") - 1, fields, 9) == 9) {
      for (int i = 0; i < 3; ++i) points_.armPoint[i] = points[i];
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
  ikController_.UpdateMarkerVisibility(modes_.control == CTRL_TARGET);
  if (modes_.control == CTRL_TARGET) SetTargetToEndEffector();
  if (notifyDialog) {
    NotifyDialog(MSG_MAIN_STATUS);
    NotifyDialog(MSG_PLATFORM);
  }
}
