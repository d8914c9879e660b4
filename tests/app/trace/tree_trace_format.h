// The reference for the trace writer's output: the same frame as an ordered_json tree, dumped.
#pragma once

#include <string>
#include <vector>

#include "app/trace/timeline.h"
#include "app/trace/trace_scene.h"
#include "app/trace/trace_writer.h"
#include "sim/draw/hud_display_list.h"

namespace tracetest {

// The HUD's display list as the reference last wrote it: a whole copy, compared whole.
struct TreeDrawingState {
  bool known = false;  // a list was written and no frame without a HUD came since
  sim::DisplayList list;
};

std::string TreeFormat(const app::TraceFrame& frame, app::SceneTracker* scenes = nullptr,
                       const std::vector<app::TimelineEntry>& lines = {},
                       TreeDrawingState* drawing = nullptr);

}  // namespace tracetest
