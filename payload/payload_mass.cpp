// The payload's mass on the core ship: while a payload is held its total mass is added to
// the core ship's empty mass and slows the joints through the load factor.
#include "payload/payload_handler.h"

void PayloadHandler::UpdateCoreMass() {
  const double m = PayloadVessel() ? oapiGetMass(payload_) : 0.0;
  if (m != addedMass_) {
    if (const VESSEL* core = Core()) core->SetEmptyMass(core->GetEmptyMass() - addedMass_ + m);
  }
  addedMass_ = m;
  loadFactor_ = m / maxPayloadMass_;
}

void PayloadHandler::RemovePayloadMass() {
  massRemoval_ = {};
  if (const VESSEL* core = Core()) {
    const double before = core->GetEmptyMass();
    core->SetEmptyMass(before - addedMass_);
    massRemoval_ = {core_, before, core->GetEmptyMass(), addedMass_};
  }
  addedMass_ = 0.0;
}

// The empty mass as it was, not recomputed: before - m + m need not give before back.
// A payload lost meanwhile is taken off by the next UpdateCoreMass, as without the save.
void PayloadHandler::RestorePayloadMass() {
  const MassRemoval removal = massRemoval_;
  massRemoval_ = {};
  const VESSEL* core = Core();
  if (!core || !removal.core || removal.core != core_ || addedMass_ != 0.0) return;
  if (core->GetEmptyMass() != removal.after) return;
  core->SetEmptyMass(removal.before);
  addedMass_ = removal.added;
}
