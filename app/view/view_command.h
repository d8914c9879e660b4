// `vexa-sim view TRACE.jsonl [-o OUT.html]`: writes the page that plays a traced run in 3-D.
#pragma once

#include <ostream>

#include "app/common/data_paths.h"
#include "app/view/view_options.h"

namespace app {

// Returns the exit code: 0 written, 1 the page could not be made or written, 3 a bad trace
// ("file:line: ..."). Warnings (a mesh that cannot be read) go to err; the page is still made.
int RunView(const ViewOptions& options, const DataPaths& paths, std::ostream& out,
            std::ostream& err);

// The page's default name: the trace's with the extension .html.
std::filesystem::path DefaultPagePath(const std::filesystem::path& trace);

}  // namespace app
