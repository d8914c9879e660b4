/*
 * Runs the blink in a fixed order: Step settles a change of target first, then permission, then
 * colour, and only then advances the phase. SetLit records a new state only when the shared ledger
 * reports success, so a failed change can be tried again by a later call.
 */
#include "payload/highlighter.h"

#include "payload/glow_ledger.h"

Highlighter::~Highlighter() { GlowLedger::Shared().Forget(this); }

void Highlighter::Enable() {
  enabled_ = true;
  phase_ = 0.0;
}

void Highlighter::Disable(bool checkTarget) {
  if (checkTarget && target_ && !oapiIsVessel(target_)) target_ = nullptr;
  LeaveTarget();
  enabled_ = false;
}

void Highlighter::Step(double simdt, OBJHANDLE h, bool red, bool allowed) {
  if (h != target_) {
    LeaveTarget();
    target_ = h;
  }
  if (!enabled_ || !target_) return;
  if (!allowed) {
    SetLit(false);
    return;
  }
  // SetLit returns early while already lit, so the old colour must go out before the new one can
  // be lit.
  if (red != redMode_) {
    SetLit(false);
    redMode_ = red;
  }
  phase_ += simdt;
  SetLit(phase_ < kLitUntil);
  if (phase_ > kCycle) phase_ = 0.0;
}

void Highlighter::SetLit(bool on) {
  if (on == lit_ || !target_) return;
  GlowLedger& ledger = GlowLedger::Shared();
  const bool done = on ? ledger.Light(this, target_, redMode_) : ledger.Unlight(this, target_);
  if (done) lit_ = on;
}

void Highlighter::LeaveTarget() {
  // A gone target is never touched: oapiIsVessel tells, and the ledger forgets it.
  if (target_ && oapiIsVessel(target_)) SetLit(false);
  GlowLedger::Shared().Forget(this);
  lit_ = false;
  target_ = nullptr;
}
