// The core ship as it is now. Vessels are deleted and created while the simulation runs:
// the core ship the arm was bound to may be gone (and with it every handle the arm keeps
// of it), or gone and created again under the same name (a new ship, with new attachment
// points). Every use of the core ship starts by looking it up again; what was kept of a
// ship that is no longer there is forgotten, never used, and a core ship found anew gets
// what post-creation gives one found at load.
#include "module/VEXA.h"

bool VEXA::CoreShipPresent() const { return core_.ship && oapiIsVessel(core_.ship); }

bool VEXA::AttachedToCore() const {
  return CoreShipPresent() && GetAttachmentStatus(placement_.mainPoint) == core_.ship;
}

bool VEXA::RefreshCoreShip() {
  const bool found = FindCoreShip();
  if (core_.bound && !(found && BoundToFoundCore())) ForgetCoreShip();
  return found;
}

bool VEXA::TrackCoreShip() {
  if (!RefreshCoreShip()) return false;
  if (!core_.bound) BindToCore();
  return true;
}

// The same handle may still be a new ship (a simulator may give a new vessel the address of
// a deleted one); the core attachment, if the arm has one, must still be among its points.
bool VEXA::BoundToFoundCore() const {
  if (!core_.bound || core_.bound != core_.ship) return false;
  return !core_.attachment || CoreHasPoint(core_.attachment);
}

bool VEXA::CoreHasPoint(ATTACHMENTHANDLE point) const {
  const DWORD count = core_.vessel->AttachmentCount(false);
  for (DWORD i = 0; i < count; ++i) {
    if (core_.vessel->GetAttachmentHandle(false, i) == point) return true;
  }
  return false;
}

void VEXA::ForgetCoreShip() {
  core_.bound = nullptr;
  core_.attachment = nullptr;
  core_.lastAttachment = nullptr;  // the next point is placed on the rail, not reconciled
  payloadHandler_.BindCoreShip(nullptr);
}

// The core ship just found, as post-creation takes one: the arm attaches at its place on
// the rail (the rail itself unchanged), with its loaded orientation, and the members learn
// the ship. Only at the end of a load is the payload the scenario named grappled again: a
// core ship that comes later (again, or for the first time) pulls nothing onto the arm.
void VEXA::BindToCore(bool endOfLoad) {
  if (!BoundToFoundCore()) {
    core_.attachment = nullptr;
    core_.lastAttachment = nullptr;
  }
  core_.bound = core_.ship;
  AttachToCore();
  ApplyMainPointParams();
  payloadHandler_.BindCoreShip(core_.ship);
  if (endOfLoad) payloadHandler_.RestorePayload();
  PlaceOnRail(linearJoint_.GetFraction(), true);
}

void VEXA::PostCreationSequence(bool endOfLoad) {
  if (FindCoreShip()) {
    BindToCore(endOfLoad);
  } else {
    ForgetCoreShip();
    // Without a core ship the load ends with nothing grappled; the name is kept.
    if (endOfLoad) payloadHandler_.RestorePayload();
  }
}
