// The generic vessel keys of a scenario block (STATUS, RPOS, RVEL, AROT, VROT, ATTACHED,
// RCSMODE, AFCMODE, PRPLEVEL, THLEVEL, DOCKINFO), read through ParseScenarioLineEx and
// written by the default clbkSaveState.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/base/diagnostics.h"
#include "sim/engine/pending_link.h"

namespace sim {

class Vessel;
class ScenarioStream;
class World;

// The status pointer handed to clbkLoadStateEx: one per vessel block being read.
struct ScenarioParseContext {
  std::string file;
  Vessel* vessel = nullptr;
  const ScenarioStream* stream = nullptr;  // for the line number of the present line
  std::optional<Diagnostic> error;         // the first bad generic line; thrown afterwards
  std::vector<PendingLink> attached, docked;
  int statusLine = 0, positionLine = 0;  // of the STATUS and RPOS lines, if read
  int Line() const;
};

// A key of a vessel's block that the stand-in reads (STATUS ... DOCKINFO) or keeps without
// acting on it (the simulator's IDS, NAVFREQ, XPDR, FLIGHTDATA, BASE, POS, HEADING, ALT,
// ELEMENTS), without regard to case.
bool IsVesselKey(std::string_view key);

// Reads one generic key line into v. Without a context (a call outside a scenario load)
// errors become warnings and links are not resolved.
void ParseGenericLine(World& world, Vessel& v, std::string_view line, ScenarioParseContext* ctx);

// The generic lines of v in the simulator's order, then the lines it kept.
void WriteGenericLines(const World& world, const Vessel& v, ScenarioStream& out);

}  // namespace sim
