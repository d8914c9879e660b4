// A beacon light as the trace carries it, written by a run and read back by the viewer.
#pragma once

#include <array>

namespace app {

struct TraceBeacon {
  std::array<double, 3> pos{};  // vessel frame, m
  std::array<double, 3> col{};  // r, g, b in 0..1
  bool active = false;
};

}  // namespace app
