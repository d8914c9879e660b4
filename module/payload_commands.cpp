// The payload handler's commands as the arm gives them, and what the arm does with the
// handler's events: the handler tells no dialog itself. Other arms are reached through the
// module's registry of live arms only.
#include "module/VEXA.h"
#include "module/arm_registry.h"
#include "payload/payload_events.h"

void VEXA::StepPayload(double dt) {
  payloadHandler_.Step(dt, modes_.main == MAIN_ONLINE);
  SetLoadFactor(payloadHandler_.LoadFactor());
  ActOnPayloadEvents();
}

void VEXA::GrappleOrRelease() {
  payloadHandler_.GrappleOrRelease();
  ActOnPayloadEvents();
}

// One WM_APP+1 per command or lost payload, however both came about in one call.
void VEXA::ActOnPayloadEvents() {
  const unsigned events = payloadHandler_.TakeEvents();
  if (events & (payload_event::COMMAND_DONE | payload_event::PAYLOAD_LOST)) {
    NotifyDialog(MSG_GRAPPLE_DONE);
  }
  if (events & payload_event::STATUS_REFRESH) NotifyDialog(MSG_STATUS_LINES);
}

void VEXA::SetHighlight(bool on, bool checkTarget) {
  if (on) SwitchOffOtherArms();
  payloadHandler_.SetHighlight(on, checkTarget);
}

void VEXA::SwitchOffOtherArms() {
  arm_registry::ForEach([this](VEXA& other) {
    if (&other == this) return;
    other.payloadHandler_.SetHighlight(false, false);
    other.NotifyDialog(MSG_HIGHLIGHT);
  });
}

bool VEXA::IsHighlightOwner() {
  if (!payloadHandler_.GetHighlight()) return false;
  bool another = false;
  arm_registry::ForEach([&](VEXA& other) {
    if (&other != this && other.payloadHandler_.GetHighlight()) another = true;
  });
  if (!another) return true;
  payloadHandler_.SetHighlight(false, false);
  return false;
}
