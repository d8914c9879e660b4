#include "module/module_resources.h"

namespace {

// One copy per loaded module, read-only for the arms after InitModule.
ModuleResources g_resources;

}  // namespace

const ModuleResources& GetModuleResources() { return g_resources; }

ModuleResources& EditModuleResources() { return g_resources; }
