// Global meshes, loaded once per file from <dataRoot>/meshes.
#pragma once

namespace sim {

class MeshCache {
 public:
  MeshCache();
  ~MeshCache();
};

}  // namespace sim
