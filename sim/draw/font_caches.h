// Cairo and fontconfig keep process-wide caches of the fonts they have found. Whatever draws
// text calls this once; the caches are then handed back when the process ends, so that a
// leak checker sees nothing left over.
#pragma once

namespace sim {

void ReleaseFontCachesAtExit();

}  // namespace sim
