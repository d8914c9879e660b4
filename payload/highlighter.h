// Flashes the closest object's materials red or green. Offers its operations; the
// flashing itself comes with the payload work.
#pragma once

#include "host/host.h"

class Highlighter {
 public:
  Highlighter() = default;
  void SetOn(bool on) { on_ = on; }
  bool IsOn() const { return on_; }

 private:
  bool on_ = false;
};
