// Grappling, releasing and losing the payload, and grappling it again after a load.
//
// A grapple detaches the object from whatever it hangs on (a berth, another arm), gives it
// an attachment point "PL_PNT" at the end effector and hangs it on GR_PNT. When the host
// refuses that last step the object goes back where it hung and loses the new point: a
// refused grapple leaves everything as it was and says "can't attach".
#include <cmath>

#include "base/fixed_text.h"
#include "base/vessel_lookup.h"
#include "payload/payload_events.h"
#include "payload/payload_handler.h"

namespace {

constexpr const char* kPayloadPointId = "PL_PNT";
constexpr const char* kCannotAttach = "can't attach";

// A direction and a rotation that can orient an attachment point: neither is zero and
// they are not parallel.
bool UsableAxes(const VECTOR3& dir, const VECTOR3& rot) {
  const double d = length(dir);
  const double r = length(rot);
  if (!(d > 0.0) || !(r > 0.0) || !std::isfinite(d) || !std::isfinite(r)) return false;
  return length(crossp(dir, rot)) > 1e-9 * d * r;
}

}  // namespace

void PayloadHandler::GrappleOrRelease() {
  if (payload_) {
    Release();
  } else {
    Grapple();
  }
  events_ |= payload_event::COMMAND_DONE;
}

void PayloadHandler::Grapple() {
  // A refusal by the host holds until the next attempt: this one, which the checks allow.
  const bool retry = refusalOnly_ && closestObject_ && attachRefused_ == closestObject_;
  attachRefused_ = nullptr;
  refusalOnly_ = false;
  if (!closestObject_ || payload_ || (grappleNotAllowed_ && !retry)) return;
  const VESSEL* own = Own();
  const VESSEL* candidate =
      oapiIsVessel(closestObject_) ? oapiGetVesselInterface(closestObject_) : nullptr;
  if (!own || !candidate) return;

  // ARM_POINT's direction and rotation points in the object's frame (A, B); E is where
  // the last search saw the end effector there.
  VECTOR3 global, a, b;
  own->Local2Global(endEffector_.DirectionPoint(), global);
  candidate->Global2Local(global, a);
  own->Local2Global(endEffector_.RotationPoint(), global);
  candidate->Global2Local(global, b);
  const VECTOR3 e = endEffectorInClosest_;
  const VECTOR3 dir = e - a;
  const VECTOR3 rot = b - e;
  if (!UsableAxes(dir, rot) || !AttachPayload(closestObject_, e, unit(dir), unit(rot))) {
    Refused(kCannotAttach);
    return;
  }
  CopyText(payloadName_, candidate->GetName());
  closestObject_ = nullptr;
  closestName_[0] = '\0';
}

bool PayloadHandler::AttachPayload(OBJHANDLE h, const VECTOR3& pos, const VECTOR3& dir,
                                   const VECTOR3& rot) {
  const VESSEL* own = Own();
  const VESSEL* v = oapiGetVesselInterface(h);
  if (!own || !v) return false;
  const std::vector<vessel_tree::Link> formerLinks = vessel_tree::DetachFromParents(*v, h);
  const ATTACHMENTHANDLE point = v->CreateAttachment(true, pos, dir, rot, kPayloadPointId, false);
  if (point && own->AttachChild(h, grapplePoint_, point)) {
    payload_ = h;
    payloadPoint_ = point;
    return true;
  }
  if (point) v->DelAttachment(point);
  vessel_tree::Reattach(h, formerLinks);
  return false;
}

void PayloadHandler::Refused(const char* message) {
  payload_ = nullptr;
  payloadPoint_ = nullptr;
  SetCheckMessage(message);
  grappleNotAllowed_ = true;
  attachRefused_ = closestObject_;
  refusalOnly_ = true;
}

void PayloadHandler::KeepRefusal(OBJHANDLE refused) {
  refusalOnly_ = false;
  if (!refused || refused != closestObject_) return;
  attachRefused_ = refused;
  // The checks' own failure says more; past them the refusal is what stands.
  if (grappleNotAllowed_) return;
  SetCheckMessage(kCannotAttach);
  grappleNotAllowed_ = true;
  refusalOnly_ = true;
}

void PayloadHandler::Release() {
  if (!payload_) return;
  const VESSEL* own = Own();
  // Only our payload: whatever else hangs on GR_PNT is not ours to let go.
  if (own && own->GetAttachmentStatus(grapplePoint_) == payload_) {
    own->DetachChild(grapplePoint_, 0.0);
  }
  if (const VESSEL* payload = PayloadVessel(); payload && payloadPoint_) {
    payload->DelAttachment(payloadPoint_);
  }
  ForgetPayload();
}

void PayloadHandler::PayloadLost() {
  // The point we made stays on a payload that still exists only while something holds
  // the payload by it.
  const VESSEL* payload = PayloadVessel();
  if (payload && payloadPoint_ && !payload->GetAttachmentStatus(payloadPoint_)) {
    payload->DelAttachment(payloadPoint_);
  }
  ForgetPayload();
  ++payloadsLost_;
  events_ |= payload_event::PAYLOAD_LOST;
}

// The host may have taken the payload off GR_PNT already, or not yet: either way it floats
// free afterwards, and PL_PNT, which only this arm used, goes with the arm.
void PayloadHandler::ArmDeleted() {
  if (!payload_) return;
  const VESSEL* own = Own();
  if (own && own->GetAttachmentStatus(grapplePoint_) == payload_) {
    own->DetachChild(grapplePoint_, 0.0);
  }
  const VESSEL* payload = PayloadVessel();
  if (payload && payloadPoint_ && !payload->GetAttachmentStatus(payloadPoint_)) {
    payload->DelAttachment(payloadPoint_);
  }
  ForgetPayload();
}

void PayloadHandler::ForgetPayload() {
  payloadPoint_ = nullptr;
  payloadName_[0] = '\0';
  payload_ = nullptr;
}

// The saved point repeats the one that held the payload, so it comes back where it was.
// The name is kept when nothing is grappled, and written again by the next save.
void PayloadHandler::RestorePayload() {
  const bool due = restoreDue_;
  restoreDue_ = false;
  if (!due || payloadName_[0] == '\0' || payload_ || !Core()) return;
  const OBJHANDLE h = scenario::FindNamedVessel(payloadName_);
  if (!h) return;
  coreAncestors_.Collect(core_);
  if (IsExcluded(h)) return;
  const VECTOR3* record = payloadPointRecord_;
  if (!UsableAxes(record[1], record[2])) return;
  if (!AttachPayload(h, record[0], record[1], record[2])) return;
  grappleNotAllowed_ = true;
}
