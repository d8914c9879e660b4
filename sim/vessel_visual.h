// A vessel's meshes (per-vessel copies of global meshes), their visibility, and its
// animations. Owned by sim::Vessel.
#pragma once

namespace sim {

class VesselVisual {
 public:
  VesselVisual();
  ~VesselVisual();
};

}  // namespace sim
