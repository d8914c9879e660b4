// Reads a trace (one JSON object a line, as `vexa-sim run --trace` writes it) back into
// what a player of the run needs: each frame's vessels with their poses, animation
// states, beacons, end effector and arm status, the scenes the trace describes, and the
// timeline's lines. Fields a player can do without (a trace from before scenes, or one
// without payload fields) may be absent; a field that is present must be well formed.
// Every fault is a sim::InputError "file:line: what is wrong".
#pragma once

#include <array>
#include <filesystem>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/trace/timeline.h"
#include "app/trace/trace_beacon.h"

namespace app {

struct RecordedVessel {
  std::string name, className;
  std::array<double, 3> pos{};  // global frame, m
  std::array<double, 9> rot{};  // vessel -> global, rows
  std::vector<double> animations;
  std::vector<TraceBeacon> beacons;
  // The arm's end effector (its GR_PNT): position, direction, rotation, vessel frame.
  std::optional<std::array<double, 9>> grapple;
  std::string held;  // the vessel attached at GR_PNT; empty: none
  // Arm fields: its core ship, main status, control mode, camera mode.
  std::string core;
  std::optional<std::array<int, 3>> armStatus;
  std::string glowing;  // the vessel the arm makes glow now; empty: none (or not traced)
  std::optional<nlohmann::json> scene;  // as the trace has it, checked
};

struct RecordedFrame {
  double t = 0;  // s
  int line = 0;  // in the trace file
  std::vector<RecordedVessel> vessels;
};

struct RecordedRun {
  std::vector<RecordedFrame> frames;
  std::vector<TimelineEntry> timeline;
};

RecordedRun ReadTrace(std::istream& in, const std::string& file);
RecordedRun ReadTraceFile(const std::filesystem::path& file);

}  // namespace app
