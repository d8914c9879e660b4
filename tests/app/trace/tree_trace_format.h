// The reference for the trace writer's output: the same frame as an ordered_json tree, dumped.
#pragma once

#include <string>
#include <vector>

#include "app/trace/timeline.h"
#include "app/trace/trace_scene.h"
#include "app/trace/trace_writer.h"

namespace tracetest {

std::string TreeFormat(const app::TraceFrame& frame, app::SceneTracker* scenes = nullptr,
                       const std::vector<app::TimelineEntry>& lines = {},
                       app::HudDrawingState* drawing = nullptr);

}  // namespace tracetest
