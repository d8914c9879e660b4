// The VESSEL methods: each resolves the vessel's handle in the current world and does
// nothing (or returns 0 / null / "") when the handle is stale or there is no world.
#include "host/vessel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/oapi.h"
#include "sim/engine/scenario_io.h"
#include "sim/engine/world.h"
#include "sim/files/scenario_stream.h"
#include "sim/world/attachment_graph.h"
#include "sim/world/dynamics_math.h"
#include "sim/world/vessel.h"

namespace {

sim::World* CurrentWorld() { return sim::World::Current(); }

// Looked up again on every call, because a vessel may be gone while a VESSEL object still holds
// its handle. A non-null result also proves there is a current world, which is why the methods
// below use CurrentWorld() without a test once they have a vessel.
sim::Vessel* Resolve(OBJHANDLE h) {
  sim::World* w = CurrentWorld();
  return w ? w->Find(h) : nullptr;
}

// One NaN or infinite component rejects the whole vector. Setters that use this test keep the old
// value, so a bad number does not get into the vessel's state.
bool Finite(const VECTOR3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

VESSEL::VESSEL(OBJHANDLE hVessel, int fmodel) : hVessel_(hVessel), flightmodel_(fmodel) {}
VESSEL::~VESSEL() = default;

// ---- identity

OBJHANDLE VESSEL::GetHandle() const { return hVessel_; }

const char* VESSEL::GetName() const {
  sim::Vessel* v = Resolve(hVessel_);
  return v ? v->Name().c_str() : "";
}

const char* VESSEL::GetClassNameA() const {
  sim::Vessel* v = Resolve(hVessel_);
  return v ? v->ClassName().c_str() : "";
}

// ---- definition

void VESSEL::SetEmptyMass(double mass) const {
  if (sim::Vessel* v = Resolve(hVessel_); v && std::isfinite(mass)) v->Shape().emptyMass = mass;
}

double VESSEL::GetEmptyMass() const {
  sim::Vessel* v = Resolve(hVessel_);
  return v ? v->Shape().emptyMass : 0.0;
}

double VESSEL::GetMass() const {
  sim::Vessel* v = Resolve(hVessel_);
  return v ? v->Mass() : 0.0;
}

void VESSEL::SetSize(double size) const {
  if (sim::Vessel* v = Resolve(hVessel_); v && std::isfinite(size)) v->Shape().size = size;
}

void VESSEL::SetClipRadius(double rad) const {
  if (sim::Vessel* v = Resolve(hVessel_)) v->Shape().clipRadius = rad;
}

void VESSEL::SetPMI(const VECTOR3& pmi) const {
  if (sim::Vessel* v = Resolve(hVessel_); v && Finite(pmi)) v->Shape().pmi = pmi;
}

// The array keeps the argument order: +z, -z, x, y. Code that reads Shape().cw must index it the
// same way.
void VESSEL::SetCW(double cw_z_pos, double cw_z_neg, double cw_x, double cw_y) const {
  if (sim::Vessel* v = Resolve(hVessel_)) {
    double* cw = v->Shape().cw;
    cw[0] = cw_z_pos;
    cw[1] = cw_z_neg;
    cw[2] = cw_x;
    cw[3] = cw_y;
  }
}

void VESSEL::SetCrossSections(const VECTOR3& cs) const {
  if (sim::Vessel* v = Resolve(hVessel_)) v->Shape().crossSections = cs;
}

void VESSEL::SetRotDrag(const VECTOR3& rd) const {
  if (sim::Vessel* v = Resolve(hVessel_)) v->Shape().rotDrag = rd;
}

void VESSEL::SetTouchdownPoints(const VECTOR3& pt1, const VECTOR3& pt2, const VECTOR3& pt3) const {
  if (sim::Vessel* v = Resolve(hVessel_)) {
    v->Shape().touchdown[0] = pt1;
    v->Shape().touchdown[1] = pt2;
    v->Shape().touchdown[2] = pt3;
  }
}

void VESSEL::EnableTransponder(bool enable) const {
  if (sim::Vessel* v = Resolve(hVessel_)) v->Shape().transponder = enable;
}

// ---- attachments

ATTACHMENTHANDLE VESSEL::CreateAttachment(bool toparent, const VECTOR3& pos, const VECTOR3& dir,
                                          const VECTOR3& rot, const char* id, bool loose) const {
  sim::Vessel* v = Resolve(hVessel_);
  if (v == nullptr) return nullptr;
  // Takes at most 8 characters, so "DOCKPOINT1" becomes "DOCKPOIN"; strnlen also stops there, so
  // an 8-character id needs no terminator. A null id becomes an empty one.
  std::string ident = id ? std::string(id, strnlen(id, 8)) : std::string();
  return CurrentWorld()->Attachments().Create(*v, toparent, pos, dir, rot, ident, loose).handle;
}

bool VESSEL::DelAttachment(ATTACHMENTHANDLE attachment) const {
  sim::Vessel* v = Resolve(hVessel_);
  return v && CurrentWorld()->Attachments().Delete(*v, attachment);
}

bool VESSEL::AttachChild(OBJHANDLE child, ATTACHMENTHANDLE attachment,
                         ATTACHMENTHANDLE child_attachment) const {
  sim::Vessel* parent = Resolve(hVessel_);
  sim::Vessel* c = Resolve(child);
  // Both vessels must resolve before the graph is touched. The parent's point goes first, then the
  // child's.
  return parent && c &&
         CurrentWorld()->Attachments().Attach(*parent, *c, attachment, child_attachment);
}

bool VESSEL::DetachChild(ATTACHMENTHANDLE attachment, double vel) const {
  sim::Vessel* v = Resolve(hVessel_);
  // A non-finite vel refuses the whole call: the child stays attached and the caller gets false.
  if (v == nullptr || !std::isfinite(vel)) return false;
  return CurrentWorld()->Attachments().Detach(*v, attachment, vel);
}

DWORD VESSEL::AttachmentCount(bool toparent) const {
  sim::Vessel* v = Resolve(hVessel_);
  return v ? static_cast<DWORD>(v->Points(toparent).size()) : 0;
}

// Points to a parent and points for children are separate lists, each counted from 0. With two
// points in the chosen list, 0 and 1 are valid and 2 gives null; a negative index from the caller
// wraps to a huge DWORD and fails the same test.
ATTACHMENTHANDLE VESSEL::GetAttachmentHandle(bool toparent, DWORD i) const {
  sim::Vessel* v = Resolve(hVessel_);
  if (v == nullptr || i >= v->Points(toparent).size()) return nullptr;
  return v->Points(toparent)[i]->handle;
}

OBJHANDLE VESSEL::GetAttachmentStatus(ATTACHMENTHANDLE attachment) const {
  sim::Vessel* v = Resolve(hVessel_);
  sim::Attachment* a = v ? CurrentWorld()->Attachments().ResolveOn(*v, attachment) : nullptr;
  // peer is the point at the other end of the link and its owner the vessel there, so the same
  // steps serve the parent's and the child's side. A free point has no peer and gives null.
  return (a && a->peer) ? a->peer->owner->Handle() : nullptr;
}

const char* VESSEL::GetAttachmentId(ATTACHMENTHANDLE attachment) const {
  sim::Vessel* v = Resolve(hVessel_);
  sim::Attachment* a = v ? CurrentWorld()->Attachments().ResolveOn(*v, attachment) : nullptr;
  // The text belongs to the attachment, so the pointer must not be kept beyond the attachment's
  // life.
  return a ? a->id.c_str() : "";
}

void VESSEL::GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3& pos, VECTOR3& dir,
                                 VECTOR3& rot) const {
  sim::Vessel* v = Resolve(hVessel_);
  sim::Attachment* a = v ? CurrentWorld()->Attachments().ResolveOn(*v, attachment) : nullptr;
  if (a == nullptr) {
    // All three outputs are written on failure too, so the caller does not read stale values; dir
    // and rot are then zero, not unit vectors.
    pos = dir = rot = {0, 0, 0};
    return;
  }
  pos = a->pos;
  dir = a->dir;
  rot = a->rot;
}

void VESSEL::SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3& pos,
                                 const VECTOR3& dir, const VECTOR3& rot) const {
  sim::Vessel* v = Resolve(hVessel_);
  // All three vectors are checked before any is passed on, so one bad vector leaves the point
  // wholly unchanged.
  if (v && Finite(pos) && Finite(dir) && Finite(rot)) {
    CurrentWorld()->Attachments().SetParams(*v, attachment, pos, dir, rot);
  }
}

// ---- state in space

void VESSEL::GetGlobalPos(VECTOR3& pos) const {
  sim::Vessel* v = Resolve(hVessel_);
  pos = v ? v->GlobalPos() : VECTOR3{0, 0, 0};
}

void VESSEL::GetRelativeVel(OBJHANDLE hRef, VECTOR3& vel) const {
  sim::Vessel* v = Resolve(hVessel_);
  sim::Vessel* ref = Resolve(hRef);
  // This vessel's velocity minus the reference's: 10 m/s against 4 m/s along x gives +6. Both
  // handles must be vessels, so zero can mean equal velocities or an unresolved handle.
  vel = (v && ref) ? v->GlobalVel() - ref->GlobalVel() : VECTOR3{0, 0, 0};
}

void VESSEL::GetAngularVel(VECTOR3& avel) const {
  sim::Vessel* v = Resolve(hVessel_);
  avel = v ? v->AngularVel() : VECTOR3{0, 0, 0};
}

void VESSEL::GetRotationMatrix(MATRIX3& R) const {
  sim::Vessel* v = Resolve(hVessel_);
  R = v ? v->Rotation() : sim::Identity();
}

void VESSEL::Global2Local(const VECTOR3& glob, VECTOR3& loc) const {
  sim::Vessel* v = Resolve(hVessel_);
  // The position is subtracted first, then the transposed rotation, which is its inverse, turns
  // the offset into the vessel frame. For an unrotated vessel at x = 100, global x = 103 becomes
  // local x = 3.
  loc = v ? tmul(v->Rotation(), glob - v->GlobalPos()) : VECTOR3{0, 0, 0};
}

void VESSEL::Local2Global(const VECTOR3& loc, VECTOR3& glob) const {
  sim::Vessel* v = Resolve(hVessel_);
  // Undoes Global2Local, so the steps run in reverse: rotate first, then add the position. Local x
  // = 3 on the same vessel gives 103 again.
  glob = v ? mul(v->Rotation(), loc) + v->GlobalPos() : VECTOR3{0, 0, 0};
}

// ---- docking

UINT VESSEL::DockCount() const {
  sim::Vessel* v = Resolve(hVessel_);
  return v ? static_cast<UINT>(v->Docks().size()) : 0;
}

OBJHANDLE VESSEL::DockingStatus(UINT port) const {
  sim::Vessel* v = Resolve(hVessel_);
  if (v == nullptr || port >= v->Docks().size()) return nullptr;
  OBJHANDLE other = v->Docks()[port].docked;
  // The port may still hold the handle of a vessel that no longer exists, so it is returned only
  // if the world can find it.
  return CurrentWorld()->Find(other) ? other : nullptr;
}

// ---- thrusters and forces

DWORD VESSEL::GetThrusterCount() const {
  sim::Vessel* v = Resolve(hVessel_);
  return v ? static_cast<DWORD>(v->ThrusterCount()) : 0;
}

THRUSTER_HANDLE VESSEL::GetThrusterHandleByIndex(DWORD idx) const {
  sim::Vessel* v = Resolve(hVessel_);
  const sim::Thruster* t = v ? v->ThrusterAt(idx) : nullptr;
  return t ? t->Handle() : nullptr;
}

double VESSEL::GetThrusterLevel(THRUSTER_HANDLE th) const {
  sim::Vessel* v = Resolve(hVessel_);
  const sim::Thruster* t = v ? v->FindThruster(th) : nullptr;
  return t ? t->level : 0.0;
}

double VESSEL::GetThrusterMax(THRUSTER_HANDLE th) const {
  sim::Vessel* v = Resolve(hVessel_);
  const sim::Thruster* t = v ? v->FindThruster(th) : nullptr;
  // The maximum comes from the thruster's definition and does not vary with its current level.
  return t ? t->def.maxThrust : 0.0;
}

void VESSEL::GetThrusterDir(THRUSTER_HANDLE th, VECTOR3& dir) const {
  sim::Vessel* v = Resolve(hVessel_);
  const sim::Thruster* t = v ? v->FindThruster(th) : nullptr;
  dir = t ? t->def.dir : VECTOR3{0, 0, 0};
}

void VESSEL::GetThrusterRef(THRUSTER_HANDLE th, VECTOR3& pos) const {
  sim::Vessel* v = Resolve(hVessel_);
  const sim::Thruster* t = v ? v->FindThruster(th) : nullptr;
  pos = t ? t->def.pos : VECTOR3{0, 0, 0};
}

void VESSEL::AddForce(const VECTOR3& F, const VECTOR3& r) const {
  // Force and reference point must both be finite, since a NaN would survive every later sum it
  // enters.
  if (sim::Vessel* v = Resolve(hVessel_); v && Finite(F) && Finite(r)) v->AddForce(F, r);
}

// ---- beacons

void VESSEL::AddBeacon(BEACONLIGHTSPEC* bs) const {
  sim::Vessel* v = Resolve(hVessel_);
  if (v == nullptr || bs == nullptr) return;
  auto& beacons = v->Beacons();
  // The list holds the caller's pointer, not a copy, so the spec must stay alive while it is
  // listed. Duplicates are judged by address: adding the same spec twice keeps one entry, while
  // two equal specs are both kept.
  if (std::find(beacons.begin(), beacons.end(), bs) == beacons.end()) beacons.push_back(bs);
}

// ---- cockpit camera

void VESSEL::SetCameraOffset(const VECTOR3& co) const {
  if (sim::Vessel* v = Resolve(hVessel_); v && Finite(co)) {
    v->Camera().offset = co;
    // Counts accepted calls, even when the offset is the same as before; a rejected call does not
    // count.
    ++v->Camera().offsetCalls;
  }
}

void VESSEL::SetCameraDefaultDirection(const VECTOR3& cd) const {
  // Passing zero means this form also resets a tilt set earlier.
  SetCameraDefaultDirection(cd, 0.0);
}

void VESSEL::SetCameraDefaultDirection(const VECTOR3& cd, double tilt) const {
  sim::Vessel* v = Resolve(hVessel_);
  // A zero vector has no direction and cannot be normalised, so it is refused along with
  // non-finite input, and the old direction and tilt stay.
  if (v == nullptr || !Finite(cd) || !std::isfinite(tilt) || length(cd) == 0) return;
  // Stored at unit length, so (0, 0, 2) becomes (0, 0, 1); oapiCameraGlobalDir relies on this when
  // it takes the elevation from the y component.
  v->Camera().direction = unit(cd);
  v->Camera().tilt = tilt;
  ++v->Camera().directionCalls;
}

// ---- scenario

void VESSEL::ParseScenarioLineEx(char* line, void* status) const {
  sim::Vessel* v = Resolve(hVessel_);
  if (v == nullptr || line == nullptr) return;
  sim::World& w = *CurrentWorld();
  sim::ScenarioParseContext* ctx = w.ResolveParseContext(status);
  if (ctx != nullptr && ctx->vessel != v) ctx = nullptr;  // another vessel's block
  // The line is still parsed when ctx is null; only the context is withheld.
  sim::ParseGenericLine(w, *v, line, ctx);
}

// ---- default callbacks

void VESSEL2::clbkSetClassCaps(FILEHANDLE) {}

void VESSEL2::clbkSaveState(FILEHANDLE scn) {
  sim::World* w = CurrentWorld();
  sim::Vessel* v = Resolve(hVessel_);
  sim::ScenarioStream* out = w ? w->ResolveStream(scn) : nullptr;
  // A stream opened for reading is refused here, so state lines go only to a writer.
  if (v && out && !out->IsReader()) sim::WriteGenericLines(*w, *v, *out);
}

// Passes each remaining line of the block to the generic parser. The loop ends when no line is
// left, or at once when there is no world or the stream does not resolve.
void VESSEL2::clbkLoadStateEx(FILEHANDLE scn, void* status) {
  char* line = nullptr;
  while (oapiReadScenario_nextline(scn, line)) ParseScenarioLineEx(line, status);
}

void VESSEL2::clbkPostCreation() {}
void VESSEL2::clbkFocusChanged(bool, OBJHANDLE, OBJHANDLE) {}
void VESSEL2::clbkPostStep(double, double, double) {}
// Zero reports the key as not consumed.
int VESSEL2::clbkConsumeDirectKey(char*) { return 0; }
int VESSEL2::clbkConsumeBufferedKey(DWORD, bool, char*) { return 0; }

// Draws nothing itself; a class with its own display overrides it.
bool VESSEL3::clbkDrawHUD(int, const HUDPAINTSPEC*, oapi::Sketchpad*) { return true; }
