/*
 * Hands out the version text that VEXA_VERSION holds at build time.
 */
#include "app/common/version.h"

namespace app {
const char* Version() { return VEXA_VERSION; }
}  // namespace app
