// What a call on one of the arm's parts did, for the vessel to act on. The parts keep no
// way back to their vessel: each call says what followed from it, and the vessel acts on
// that at once, so that the effects come in the order the calls were made.
#pragma once

struct ArmEvents {
  bool moved = false;       // a joint's angle changed: the grapple point and cameras follow
  bool wentOnline = false;  // a motion command woke the arm: it is on-line from now on
  bool platformChanged =
      false;                    // the platform's command or park state changed: shown in the dialog
  bool platformPlaced = false;  // the platform has a new place on its rail: the arm is put there
  bool stowWrist = false;       // the target controller leaves the wrist straight: its bends stow

  ArmEvents& operator|=(const ArmEvents& other) {
    moved |= other.moved;
    wentOnline |= other.wentOnline;
    platformChanged |= other.platformChanged;
    platformPlaced |= other.platformPlaced;
    stowWrist |= other.stowWrist;
    return *this;
  }
};
