/*
 * Looks classes up in a map keyed by lower-cased name and reads the class file on a miss.
 */
#include "sim/files/vessel_class_registry.h"

#include "sim/base/text_util.h"

namespace sim {

VesselClassRegistry::VesselClassRegistry(std::filesystem::path dataRoot)
    : dataRoot_(std::move(dataRoot)) {}

const VesselClassDef* VesselClassRegistry::Find(const std::string& className) {
  std::string key = ToLower(className);
  auto it = byLowerName_.find(key);
  if (it != byLowerName_.end()) return it->second.get();
  std::unique_ptr<VesselClassDef> def;
  if (auto file = FindFileNoCase(Folder(), className + ".cfg")) {
    def = std::make_unique<VesselClassDef>(ReadVesselClass(*file));
  }
  // Null is stored too, so a missing file is not searched for again; if ReadVesselClass throws,
  // nothing is stored.
  return byLowerName_.emplace(key, std::move(def)).first->second.get();
}

}  // namespace sim
