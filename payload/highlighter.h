// Flashes the closest object: while the arm is on-line every material of the object's
// visual meshes gets a full red emission while the grapple checks fail and a full green
// one while it may be grappled, lit while the phase is below 0.8 s of each cycle; the
// phase resets once it has passed 1.0 s.
//
// The glow goes through the module's glow ledger, so a vessel lit by two arms, or lit
// while its target changed, always gets its own colours back when no arm lights it.
#pragma once

#include "host/host.h"

class Highlighter {
 public:
  static constexpr double kLitUntil = 0.8;  // s of the cycle
  static constexpr double kCycle = 1.0;     // s; the phase resets once past it

  Highlighter() = default;
  ~Highlighter();
  Highlighter(const Highlighter&) = delete;
  Highlighter& operator=(const Highlighter&) = delete;

  void Enable();
  // checkTarget: a target that is no longer a vessel is forgotten without touching it.
  void Disable(bool checkTarget);
  bool IsEnabled() const { return enabled_; }
  bool IsLit() const { return lit_; }
  double Phase() const { return phase_; }
  OBJHANDLE Target() const { return target_; }

  // One frame: h the closest object (null: none), red while the grapple checks fail,
  // allowed while the arm is on-line.
  void Step(double simdt, OBJHANDLE h, bool red, bool allowed);
  void SetLit(bool on);

 private:
  // Restores the target if it is still there and lets it go; nothing stays lit.
  void LeaveTarget();

  double phase_ = 0.0;  // s within the cycle
  bool enabled_ = true;
  bool lit_ = false;
  bool redMode_ = true;
  OBJHANDLE target_ = nullptr;
};
