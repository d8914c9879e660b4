// The five status lines: the payload, or the closest object with its distance and whether
// it may be grappled; line 5 is the check message, which only the search and a refused
// grapple write. Every 2 s the dialog is asked to reread them.
#include "base/fixed_text.h"
#include "payload/payload_events.h"
#include "payload/payload_handler.h"

namespace {

constexpr double kRefreshPeriod = 2.0;  // s of simulation time

}  // namespace

void PayloadHandler::UpdateStatusTexts(double simdt) {
  statusLine1_[0] = '\0';
  for (int i = 0; i < 3; ++i) statusLines_[i][0] = '\0';
  if (const VESSEL* payload = payload_ ? PayloadVessel() : nullptr) {
    CopyText(statusLine1_, payloadName_);
    CopyText(statusLines_[0], massText_.Format("mass %5.0f kg", payload->GetMass()));
  } else if (const VESSEL* closest = closestObject_ && oapiIsVessel(closestObject_)
                                         ? oapiGetVesselInterface(closestObject_)
                                         : nullptr) {
    CopyText(statusLine1_, closestName_);
    CopyText(statusLines_[0], massText_.Format("mass %5.0f kg", closest->GetMass()));
    CopyText(statusLines_[1], distanceText_.Format("distance %3.2f m", closestDistance_));
    if (grappleNotAllowed_) CopyText(statusLines_[2], "can't grapple");
  } else {
    CopyText(statusLine1_, "no close objects");
  }
  statusTimer_ += simdt;
  if (statusTimer_ > kRefreshPeriod) {
    events_ |= payload_event::STATUS_REFRESH;
    statusTimer_ = 0.0;
  }
}
