// The oapi functions about vessels, focus, time, scenario files and the camera. Each acts
// on the current world; a stale handle or no world gives 0 / null and changes nothing.
#include "host/oapi.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "host/vessel.h"
#include "sim/engine/world.h"
#include "sim/files/scenario_stream.h"
#include "sim/host_api/host_extras.h"
#include "sim/world/vessel.h"

namespace {

sim::World* CurrentWorld() { return sim::World::Current(); }

sim::Vessel* Resolve(OBJHANDLE h) {
  sim::World* w = CurrentWorld();
  return w ? w->Find(h) : nullptr;
}

// A writer stream behind a file handle, or null.
sim::ScenarioStream* Writer(FILEHANDLE scn) {
  sim::World* w = CurrentWorld();
  sim::ScenarioStream* s = w ? w->ResolveStream(scn) : nullptr;
  return (s && !s->IsReader()) ? s : nullptr;
}

void WriteItem(FILEHANDLE scn, const char* item, const std::string& text) {
  if (sim::ScenarioStream* s = Writer(scn)) s->WriteItem(item ? item : "", text);
}

// Numbers as "%.10g": enough digits to read back what was meant, no trailing zeros.
std::string Number(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", d);
  return buf;
}

// The default view direction (vessel frame, unit) turned by the operator: its heading by
// the azimuth to the right (+x), then its elevation up (+y), degrees.
VECTOR3 TurnedView(const VECTOR3& dir, const sim::World::ViewTurn& turn) {
  if (turn.azimuthDeg == 0 && turn.elevationDeg == 0) return dir;  // exactly as the vessel set it
  constexpr double kDeg = std::numbers::pi / 180.0;
  const double heading = std::atan2(dir.x, dir.z) + turn.azimuthDeg * kDeg;
  const double elevation =
      std::asin(std::fmax(-1.0, std::fmin(1.0, dir.y))) + turn.elevationDeg * kDeg;
  return {std::cos(elevation) * std::sin(heading), std::sin(elevation),
          std::cos(elevation) * std::cos(heading)};
}

}  // namespace

// ---- vessels and objects

DWORD oapiGetVesselCount() {
  sim::World* w = CurrentWorld();
  return w ? static_cast<DWORD>(w->VesselCount()) : 0;
}

OBJHANDLE oapiGetVesselByIndex(int index) {
  sim::World* w = CurrentWorld();
  if (w == nullptr || index < 0) return nullptr;
  return w->HandleAt(static_cast<size_t>(index));
}

OBJHANDLE oapiGetVesselByName(const char* name) {
  sim::World* w = CurrentWorld();
  if (w == nullptr || name == nullptr) return nullptr;
  sim::Vessel* v = w->FindByName(name);
  return v ? v->Handle() : nullptr;
}

VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
  sim::Vessel* v = Resolve(hVessel);
  return v ? v->Interface() : nullptr;
}

bool oapiIsVessel(OBJHANDLE hVessel) { return Resolve(hVessel) != nullptr; }

double oapiGetMass(OBJHANDLE hObj) {
  sim::Vessel* v = Resolve(hObj);
  return v ? v->Mass() : 0.0;
}

void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos) {
  if (pos == nullptr) return;
  sim::World* w = CurrentWorld();
  const sim::RigidBody* body = w ? w->BodyOf(hObj) : nullptr;
  *pos = body ? body->pos : VECTOR3{0, 0, 0};
}

double oapiGetSimTime() {
  sim::World* w = CurrentWorld();
  return w ? w->SimTime() : 0.0;
}

// ---- scenario files

bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line) {
  sim::World* w = CurrentWorld();
  sim::ScenarioStream* s = w ? w->ResolveStream(scn) : nullptr;
  return s != nullptr && s->NextLine(line);
}

void oapiWriteScenario_string(FILEHANDLE scn, const char* item, const char* string) {
  WriteItem(scn, item, string ? string : "");
}

void oapiWriteScenario_int(FILEHANDLE scn, const char* item, int i) {
  WriteItem(scn, item, std::to_string(i));
}

void oapiWriteScenario_vec(FILEHANDLE scn, const char* item, const VECTOR3& vec) {
  WriteItem(scn, item, Number(vec.x) + " " + Number(vec.y) + " " + Number(vec.z));
}

// ---- camera: the focus vessel's cockpit camera

void oapiCameraGlobalDir(VECTOR3* gdir) {
  if (gdir == nullptr) return;
  sim::World* w = CurrentWorld();
  sim::Vessel* f = w ? w->Focus() : nullptr;
  *gdir = f ? mul(f->Rotation(), TurnedView(f->Camera().direction, w->GetViewTurn()))
            : VECTOR3{0, 0, 1};
}
