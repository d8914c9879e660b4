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
  if (const VESSEL* core = Core()) core->SetEmptyMass(core->GetEmptyMass() - addedMass_);
  addedMass_ = 0.0;
}
