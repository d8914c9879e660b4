// Windows, dialog procedures, synchronous messages and timers counted in simulation time.
#pragma once

namespace sim {

class World;

class WindowService {
 public:
  WindowService();
  ~WindowService();
  // Called by World::Step: fires the window timers that are due.
  void Tick(World& world, double simt);
};

}  // namespace sim
