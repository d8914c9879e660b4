// Global meshes, loaded once per file from <dataRoot>/meshes and shared by every vessel
// that shows them (until a vessel asks for a copy of its own, see VesselVisual).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sim/base/diagnostics.h"
#include "sim/visual/mesh_model.h"

namespace sim {

class MeshCache {
 public:
  MeshCache();
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // The global copy of mesh `name`: a path relative to meshDir with '\' or '/' between
  // folders, ".msh" appended unless given, each part looked up without regard to case
  // ("vexa\VEXA" finds VEXA/VEXA.msh). Null for a missing, broken or unsafe name (absolute,
  // or climbing out with ".."); the first failure for a name goes to warnings with its
  // "file:line: what" text, and later calls return null quietly.
  MeshModel* Load(std::string_view name, const std::filesystem::path& meshDir,
                  Diagnostics& warnings);

  // Whether h is one of the global meshes (without dereferencing it).
  bool Owns(MESHHANDLE h) const;
  size_t LoadedCount() const;

  // What vessels that add a global mesh share: the global mesh as it is now. One copy
  // serves every vessel until the global mesh is changed through its own handle.
  std::shared_ptr<const MeshModel> Shared(const MeshModel& global);
  // Before the global mesh is handed out for writing: vessels that share it keep what they
  // have, vessels that add it later see the change.
  void Changing(const MeshModel& global);

 private:
  MeshModel* Lookup(std::string_view name, const std::filesystem::path& meshDir,
                    Diagnostics& warnings);

  // Key: mesh folder and normalised lower-case name. A null entry remembers a failure.
  std::unordered_map<std::string, std::unique_ptr<MeshModel>> meshes_;
  // The handles of the meshes loaded, side by side: Owns is asked for every mesh group a
  // module reads, and a walk through the map's nodes cost more than the rest of the call.
  std::vector<MESHHANDLE> handles_;
  std::unordered_map<const MeshModel*, std::shared_ptr<const MeshModel>> shared_;
  // The last name looked up and what it gave: the vessels of a scene come class by class,
  // each asking for its class's mesh, and the key of a name is heap work to make.
  std::string lastName_;
  std::filesystem::path lastDir_;
  MeshModel* last_ = nullptr;
  bool haveLast_ = false;
};

// The file a mesh name refers to, found without regard to case; nullopt when there is none
// or the name is unsafe. Exposed for the vessel-class reader and the tests.
std::optional<std::filesystem::path> ResolveMeshFile(std::string_view name,
                                                     const std::filesystem::path& meshDir);

}  // namespace sim
