// A vessel's record as a player of the trace reads it (trace_reader.h), made straight from
// the record the trace is written from: what a reader of the written line would get, for a
// player fed frame by frame without a trace file (the live page).
#pragma once

#include "app/trace/trace_reader.h"
#include "app/trace/trace_writer.h"

namespace app {

// into is refilled in place (its lists keep their storage); its scene is left as it was.
void FillRecorded(RecordedVessel& into, const TraceVessel& v);

}  // namespace app
