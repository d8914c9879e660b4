// One `vexa-sim live`: the scenario run in real time and served to browsers. The pages see
// each frame and send the pilot's keys and clicks, which go through the same input queue
// and the same script code as a script's lines.
#pragma once

#include <functional>
#include <ostream>

#include "app/common/data_paths.h"
#include "app/run/run_options.h"

namespace app {

// Returns the exit code: 0 done, 1 the run failed, 3 bad input, 128 + signal when ended by
// one. ready (if given) is called with the page's address once the server listens.
int RunLive(const LiveOptions& options, const DataPaths& paths, std::ostream& out,
            std::ostream& err, const std::function<void(const std::string&)>& ready = {});

// The length of a hold as a script writes it: the shortest decimal text that plays for
// exactly frames frames of dt (at least one), as the live key was held.
std::string HoldSecondsText(long frames, double dt);

}  // namespace app
