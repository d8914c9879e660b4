// The generic vessel keys of a scenario block (STATUS, RPOS, RVEL, AROT, VROT, ATTACHED,
// RCSMODE, AFCMODE, PRPLEVEL, THLEVEL, DOCKINFO), read through ParseScenarioLineEx and
// written by the default clbkSaveState.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/base/diagnostics.h"
#include "sim/engine/scenario_parse_context.h"

namespace sim {

// What the stand-in can carry: past these its integration overflows, so a scenario value
// beyond one is limited to it (with a warning, as the simulator would carry on), and a
// vessel that gets past one while the simulation runs is stopped there.
constexpr double kMaxPosition = 1e15;         // m from the body's centre (6700 au)
constexpr double kMaxSpeed = 299792458.0;     // m/s, the speed of light
constexpr double kMaxAngularSpeed = 36000.0;  // deg/s: a hundred turns a second

class Vessel;
class ScenarioStream;
class World;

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
