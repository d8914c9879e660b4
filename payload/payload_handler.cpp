// The payload handler's operations as the vessel calls them. The closest-object search
// and the grapple come later: until then no closest object is known, nothing is ever
// held, and the payload lines are neither written nor read.
#include "payload/payload_handler.h"

#include "host/arm_record.h"

PayloadHandler::PayloadHandler() : vessel_(nullptr), grapplePoint_(nullptr), core_(nullptr) {}

void PayloadHandler::AttachVessel(OBJHANDLE hVessel) { vessel_ = oapiGetVesselInterface(hVessel); }

void PayloadHandler::SetGrapplePoint(ATTACHMENTHANDLE grapplePoint) {
  grapplePoint_ = grapplePoint;
}

void PayloadHandler::BindCoreShip(OBJHANDLE hCore) { core_ = hCore; }

void PayloadHandler::RestorePayload() {}

void PayloadHandler::SetScale(double) {}

void PayloadHandler::Step(double, bool) {}

bool PayloadHandler::HasPayload() const { return false; }


bool PayloadHandler::GrappleNotAllowed() const { return false; }

bool PayloadHandler::GetClosestPoint(VECTOR3&) const { return false; }

void PayloadHandler::GrappleOrRelease() {}

void PayloadHandler::RemovePayloadMass() {}

void PayloadHandler::UpdateCoreMass() {}

void PayloadHandler::SetHighlight(bool on, bool) { highlighter_.SetOn(on); }

bool PayloadHandler::IsHighlightOwner() { return highlighter_.IsOn(); }

const char* PayloadHandler::StatusLine(int) const { return ""; }

bool PayloadHandler::GetHighlight() const { return highlighter_.IsOn(); }

// Nothing is searched or held yet: no closest object, no payload, no status lines.
void PayloadHandler::FillRecord(VexaPayloadRecord& out) const {
  out = VexaPayloadRecord{};
  out.hasPayload = HasPayload() ? 1 : 0;
  out.highlightEnabled = GetHighlight() ? 1 : 0;
}

void PayloadHandler::LoadState(const char*) {}

void PayloadHandler::SaveState(FILEHANDLE) const {}
