// Vessel classes by name, read once from <dataRoot>/config/vessels (file names looked up
// without regard to case).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "sim/files/vessel_class.h"

namespace sim {

class VesselClassRegistry {
 public:
  explicit VesselClassRegistry(std::filesystem::path dataRoot);

  // Null when there is no class file; throws InputError for a malformed one.
  const VesselClassDef* Find(const std::string& className);
  std::filesystem::path Folder() const { return dataRoot_ / "config" / "vessels"; }

 private:
  std::filesystem::path dataRoot_;
  std::map<std::string, std::unique_ptr<VesselClassDef>> byLowerName_;  // null: no file
};

}  // namespace sim
