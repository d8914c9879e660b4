// The payload's lines in the arm's scenario block:
//
//   CARGO_NAME   the payload's name (the rest of the line: names may hold blanks)
//   CARGO_PARAMS the end effector in the closest object's frame, m
//   PL_POINT     the payload's PL_PNT: position, direction, rotation, payload frame
//   FLASH_OFF    1 when highlighting is switched off
#include <cstdio>

#include "base/scenario_scan.h"
#include "payload/payload_handler.h"

namespace {

constexpr const char* kCargoName = "CARGO_NAME";
constexpr const char* kCargoParams = "CARGO_PARAMS";
constexpr const char* kPayloadPoint = "PL_POINT";
// Any line that begins so switches highlighting off, whatever follows.
constexpr const char* kFlashOff = "FLASH_OF";

}  // namespace

void PayloadHandler::SaveState(FILEHANDLE scn) const {
  if (payloadName_[0] != '\0') oapiWriteScenario_string(scn, kCargoName, payloadName_);
  oapiWriteScenario_vec(scn, kCargoParams, endEffectorInClosest_);
  char line[1024];  // room for nine finite doubles of any size in "%f" style
  const VECTOR3* p = payloadPointRecord_;
  std::snprintf(line, sizeof line, "%6.5f %6.5f %6.5f %6.5f %6.5f %6.5f %6.5f %6.5f %6.5f", p[0].x,
                p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z);
  oapiWriteScenario_string(scn, kPayloadPoint, line);
  if (!highlighter_.IsEnabled()) oapiWriteScenario_int(scn, "FLASH_OFF", 1);
}

void PayloadHandler::LoadState(const char* line) {
  if (const char* name = scenario::ValuesAfterKey(line, kCargoName)) {
    scenario::ScanText(name, payloadName_, sizeof payloadName_);
    restoreDue_ = true;
  } else if (const char* values = scenario::ValuesAfterKey(line, kCargoParams)) {
    VECTOR3& e = endEffectorInClosest_;
    double* const fields[] = {&e.x, &e.y, &e.z};
    scenario::ScanDoubles(values, fields, 3);
  } else if (const char* values = scenario::ValuesAfterKey(line, kPayloadPoint)) {
    VECTOR3* p = payloadPointRecord_;
    double* const fields[] = {&p[0].x, &p[0].y, &p[0].z, &p[1].x, &p[1].y,
                              &p[1].z, &p[2].x, &p[2].y, &p[2].z};
    scenario::ScanDoubles(values, fields, 9);
  } else if (scenario::MatchesKey(line, kFlashOff)) {
    highlighter_.Disable(false);
  }
}
