// Vessel modules: built-in ones registered by the program (tests drive a copy of the arm
// module linked into them) and shared objects <moduleDir>/<name>.so loaded with dlopen on
// first use. InitModule runs once per module before its first vessel; ExitModule when the
// world ends, after every vessel's ovcExit.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/orbiter_types.h"
#include "sim/base/diagnostics.h"
#include "sim/files/dialog_template.h"

class VESSEL;

namespace sim {

struct ModuleExports {
  void (*initModule)(HINSTANCE) = nullptr;       // optional
  void (*exitModule)(HINSTANCE) = nullptr;       // optional
  VESSEL* (*ovcInit)(OBJHANDLE, int) = nullptr;  // required
  void (*ovcExit)(VESSEL*) = nullptr;            // required
  void (*secInit)(HWND, OBJHANDLE) = nullptr;    // optional
  const char* (*moduleDate)() = nullptr;         // optional
  int (*getModuleVersion)() = nullptr;           // optional; warned about when absent
};

struct LoadedModule {
  std::string name;
  std::filesystem::path file;          // the shared object; empty for a built-in module
  std::filesystem::path resourcesDir;  // <dataRoot>/resources: dialog templates, icons
  // <resourcesDir>/<name>.rc, read when the module is first used; null without one.
  std::shared_ptr<const ResourceScript> resources;
  ModuleExports exports;
  void* library = nullptr;  // dlopen handle; null for a built-in module
  // A built-in module's optional exports beyond ModuleExports, by name.
  std::map<std::string, void*> symbols;
  bool initialised = false;
  // An optional export by name (from the shared object, or from `symbols` for a built-in
  // module), or null. What it points to is the module's business: the stand-in never
  // calls it.
  void* Symbol(const std::string& symbolName) const;
  // The instance handle handed to InitModule: identifies this record.
  HINSTANCE Instance() const {
    return reinterpret_cast<HINSTANCE>(const_cast<LoadedModule*>(this));
  }
};

class ModuleRegistry {
 public:
  ModuleRegistry(std::filesystem::path moduleDir, std::filesystem::path dataRoot,
                 Diagnostics& warnings);
  ~ModuleRegistry();
  ModuleRegistry(const ModuleRegistry&) = delete;
  ModuleRegistry& operator=(const ModuleRegistry&) = delete;

  // A built-in module takes precedence over a file of the same name (without regard to
  // case). Throws std::invalid_argument when ovcInit or ovcExit is missing.
  void RegisterBuiltin(const std::string& name, const ModuleExports& exports,
                       std::map<std::string, void*> symbols = {});

  // The module, loaded and initialised on first use, with its resource script. Throws
  // InputError naming the file (and the export, or the script's line) when it cannot be
  // loaded.
  const LoadedModule& Use(const std::string& name);

  // The module behind an instance handle, or null.
  const LoadedModule* FromInstance(HINSTANCE h) const;
  const std::vector<std::unique_ptr<LoadedModule>>& Modules() const { return modules_; }

  // ExitModule of every initialised module, then unloads the shared objects. Called by
  // the world after its vessels are gone; runs once.
  void Shutdown();

 private:
  LoadedModule* FindByName(const std::string& name) const;
  std::unique_ptr<LoadedModule> LoadFile(const std::string& name);
  void CheckVersion(const LoadedModule& m);

  std::filesystem::path moduleDir_, dataRoot_;
  Diagnostics& warnings_;
  std::vector<std::unique_ptr<LoadedModule>> modules_;
};

}  // namespace sim
