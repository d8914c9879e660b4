/*
 * Picks single values out of saved scenario text and trace output for test assertions. Scenario
 * lookups rescan the text on every call, and KeyNumbers parses whatever KeyText returns. Trace
 * text is split into one string per frame, whose time can be read from its prefix alone, while the
 * vessel and point lookups work on JSON the caller has already parsed and hand back references or
 * pointers into it.
 */
#include "tests/support/scenario_text.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace scenariotext {

std::optional<std::string> KeyText(const std::string& scn, const std::string& name,
                                   const std::string& key) {
  std::istringstream lines(scn);
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (!inside) {
      // The colon ends the name, so a line starting "Own:" opens the block of Own but "Own2:" does
      // not.
      inside = line.find_first_not_of(" \t") == 0 && line.rfind(name + ":", 0) == 0;
      continue;
    }
    if (first == "END") break;
    if (first == key) {
      std::string rest;
      // A key with nothing after it gives an empty string, not nullopt.
      std::getline(words >> std::ws, rest);
      return rest;
    }
  }
  return std::nullopt;
}

std::vector<double> KeyNumbers(const std::string& scn, const std::string& name,
                               const std::string& key) {
  std::vector<double> numbers;
  if (const auto text = KeyText(scn, name, key)) {
    std::istringstream in(*text);
    // Reading stops at the first word that is no number: "1 2 x 3" gives 1 and 2.
    for (double x; in >> x;) numbers.push_back(x);
  }
  return numbers;
}

std::vector<std::string> TraceFrames(const std::string& trace) {
  std::vector<std::string> frames;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) frames.push_back(line);
  }
  return frames;
}

double FrameTime(const std::string& frame) {
  const std::string prefix = "{\"t\":";
  if (frame.rfind(prefix, 0) != 0) throw std::runtime_error("trace frame without its time first");
  return std::strtod(frame.c_str() + prefix.size(), nullptr);
}

const nlohmann::json& VesselIn(const nlohmann::json& frame, const std::string& name) {
  for (const nlohmann::json& v : frame.at("vessels")) {
    // The result points into frame, so the caller must keep frame alive while using it.
    if (v.at("name") == name) return v;
  }
  throw std::runtime_error("no vessel " + name + " in the trace frame");
}

const nlohmann::json* PointOf(const nlohmann::json& vessel, const std::string& id) {
  for (const nlohmann::json& p : vessel.at("points")) {
    if (p.at("id") == id) return &p;
  }
  return nullptr;
}

}  // namespace scenariotext
