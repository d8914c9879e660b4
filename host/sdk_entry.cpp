// Linked into every module, as the platform's SDK library would be: the version
// stamp the simulator checks when it loads the module.
#include "host.h"

DLLCLBK int GetModuleVersion() { return HOST_API_VERSION; }
