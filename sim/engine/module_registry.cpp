/*
 * Finds vessel modules by name, loads their shared objects on demand and keeps one record for
 * each. Use drives it: it looks up the name, calls LoadFile when there is no record, then reads
 * the resource script, checks the version and calls InitModule. Records are held by pointer
 * because a record's address serves as its instance handle, so growing the list must not move
 * them. Shutdown calls ExitModule and unloads the libraries, and must come after the last vessel
 * is gone.
 */
#include "sim/engine/module_registry.h"

#include <dlfcn.h>

#include <stdexcept>

#include "host/oapi.h"
#include "sim/base/text_util.h"
#include "sim/files/resource_script.h"

namespace sim {

ModuleRegistry::ModuleRegistry(std::filesystem::path moduleDir, std::filesystem::path dataRoot,
                               Diagnostics& warnings)
    : moduleDir_(std::move(moduleDir)), dataRoot_(std::move(dataRoot)), warnings_(warnings) {}

ModuleRegistry::~ModuleRegistry() { Shutdown(); }

LoadedModule* ModuleRegistry::FindByName(const std::string& name) const {
  for (const auto& m : modules_) {
    if (EqualsNoCase(m->name, name)) return m.get();
  }
  return nullptr;
}

void* LoadedModule::Symbol(const std::string& symbolName) const {
  if (library != nullptr) return dlsym(library, symbolName.c_str());
  const auto found = symbols.find(symbolName);
  return found == symbols.end() ? nullptr : found->second;
}

void ModuleRegistry::RegisterBuiltin(const std::string& name, const ModuleExports& exports,
                                     std::map<std::string, void*> symbols) {
  if (exports.ovcInit == nullptr || exports.ovcExit == nullptr) {
    throw std::invalid_argument("built-in module '" + name + "' needs ovcInit and ovcExit");
  }
  // A shared object already loaded under this name counts too, so a built-in module must be
  // registered before the first Use of its name.
  if (FindByName(name) != nullptr) {
    throw std::invalid_argument("module '" + name + "' is already known");
  }
  auto m = std::make_unique<LoadedModule>();
  m->name = name;
  m->resourcesDir = dataRoot_ / "resources";
  m->exports = exports;
  m->symbols = std::move(symbols);
  modules_.push_back(std::move(m));
}

std::unique_ptr<LoadedModule> ModuleRegistry::LoadFile(const std::string& name) {
  auto file = FindFileNoCase(moduleDir_, name + ".so");
  std::filesystem::path shown = file ? *file : moduleDir_ / (name + ".so");
  if (!file) throw InputError({shown.string(), 0, "vessel module not found"});

  // RTLD_NOW makes an unresolved function fail here and not at some later call into the module;
  // RTLD_LOCAL keeps its exports out of the symbol lookup of libraries loaded after it.
  void* library = dlopen(file->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    throw InputError({shown.string(), 0, std::string("cannot load module: ") + (why ? why : "")});
  }
  auto m = std::make_unique<LoadedModule>();
  m->name = name;
  m->file = *file;
  m->resourcesDir = dataRoot_ / "resources";
  m->library = library;

  // LoadedModule does not close its library when destroyed, so a missing required export closes it
  // here before the throw. A missing optional export gives null, which callers must test for.
  auto lookup = [&](const char* symbol, bool required) -> void* {
    dlerror();
    void* address = dlsym(library, symbol);
    if (address == nullptr && required) {
      dlclose(library);
      throw InputError(
          {shown.string(), 0, std::string("module lacks the export '") + symbol + "'"});
    }
    return address;
  };
  // Casting an object pointer from dlsym to a function pointer is what POSIX guarantees.
  m->exports.ovcInit = reinterpret_cast<VESSEL* (*)(OBJHANDLE, int)>(lookup("ovcInit", true));
  m->exports.ovcExit = reinterpret_cast<void (*)(VESSEL*)>(lookup("ovcExit", true));
  m->exports.initModule = reinterpret_cast<void (*)(HINSTANCE)>(lookup("InitModule", false));
  m->exports.exitModule = reinterpret_cast<void (*)(HINSTANCE)>(lookup("ExitModule", false));
  m->exports.secInit = reinterpret_cast<void (*)(HWND, OBJHANDLE)>(lookup("secInit", false));
  m->exports.moduleDate = reinterpret_cast<const char* (*)()>(lookup("ModuleDate", false));
  m->exports.getModuleVersion = reinterpret_cast<int (*)()>(lookup("GetModuleVersion", false));
  return m;
}

void ModuleRegistry::CheckVersion(const LoadedModule& m) {
  std::string where = m.file.empty() ? "module " + m.name : m.file.string();
  if (m.exports.getModuleVersion == nullptr) {
    warnings_.Add({where, 0, "module has no GetModuleVersion export"});
    return;
  }
  int version = m.exports.getModuleVersion();
  if (version != HOST_API_VERSION) {
    warnings_.Add({where, 0,
                   "module was built for host interface version " + std::to_string(version) +
                       ", this simulator has " + std::to_string(HOST_API_VERSION)});
  }
}

const LoadedModule& ModuleRegistry::Use(const std::string& name) {
  LoadedModule* m = FindByName(name);
  if (m == nullptr) {
    // The record joins the list before InitModule runs, so FromInstance can already resolve the
    // handle passed to it.
    modules_.push_back(LoadFile(name));
    m = modules_.back().get();
  }
  if (!m->initialised) {
    // A script that fails to load throws before the flag below is set, so the next Use tries again
    // with the same record.
    if (!m->resources) {
      if (auto rc = FindFileNoCase(m->resourcesDir, m->name + ".rc")) {
        m->resources = std::make_shared<const ResourceScript>(LoadResourceScript(*rc));
      }
    }
    // Set before the call, so that a nested Use of this module from its InitModule does not run it
    // a second time.
    m->initialised = true;
    CheckVersion(*m);
    if (m->exports.initModule) m->exports.initModule(m->Instance());
  }
  return *m;
}

const LoadedModule* ModuleRegistry::FromInstance(HINSTANCE h) const {
  for (const auto& m : modules_) {
    if (m->Instance() == h) return m.get();
  }
  return nullptr;
}

void ModuleRegistry::Shutdown() {
  // Every ExitModule runs before the first library is closed, while the code of all modules is
  // still mapped. Clearing the flag and the library pointer makes a second Shutdown, such as the
  // destructor's, do nothing more.
  for (auto& m : modules_) {
    if (m->initialised && m->exports.exitModule) m->exports.exitModule(m->Instance());
    m->initialised = false;
  }
  for (auto& m : modules_) {
    if (m->library != nullptr) dlclose(m->library);
    m->library = nullptr;
  }
  // Built-in registrations stay: a world may be shut down only once, but keep them sound.
  std::erase_if(modules_, [](const auto& m) { return !m->file.empty(); });
}

}  // namespace sim
