// Exit codes of vexa-sim, the same for every command.
#pragma once

namespace app {

enum ExitCode { kExitDone = 0, kExitFailed = 1, kExitUsage = 2, kExitBadInput = 3 };

}  // namespace app
