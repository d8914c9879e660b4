// Keyboard and manual attitude controls, as the focus vessel receives them.
#pragma once

namespace sim {

class World;

class Input {
 public:
  Input();
  ~Input();
  // Called by World::Step at the start of a frame: delivers buffered keys and the
  // direct key state to the focus vessel.
  void DeliverFrame(World& world);
};

}  // namespace sim
