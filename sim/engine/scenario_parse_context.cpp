/*
 * Gives the stream's present line number, or 0 without a stream.
 */
#include "sim/engine/scenario_parse_context.h"

#include "sim/files/scenario_stream.h"

namespace sim {

int ScenarioParseContext::Line() const { return stream ? stream->CurrentLine() : 0; }

}  // namespace sim
