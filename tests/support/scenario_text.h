// Reading what vexa-sim wrote: key lines of a vessel's block in a saved scenario, and
// vessels and attachment points in trace frames.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace scenariotext {

// The text after `key` on the key's line in the block of vessel `name`, if there is one.
std::optional<std::string> KeyText(const std::string& scn, const std::string& name,
                                   const std::string& key);
// The numbers on that line (none when there is no such line).
std::vector<double> KeyNumbers(const std::string& scn, const std::string& name,
                               const std::string& key);

// The lines of a trace, one frame each.
std::vector<std::string> TraceFrames(const std::string& trace);
// The frame's time without parsing the whole frame.
double FrameTime(const std::string& frame);
const nlohmann::json& VesselIn(const nlohmann::json& frame, const std::string& name);
// The vessel's attachment point of that id, or null when it has none.
const nlohmann::json* PointOf(const nlohmann::json& vessel, const std::string& id);

}  // namespace scenariotext
