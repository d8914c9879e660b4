// Reads a trace (one JSON object a line, as `vexa-sim run --trace` writes it) back into
// what a player of the run needs: each frame's vessels with their poses, animation
// states, beacons, end effector and arm status, the scenes the trace describes, and the
// timeline's lines. Fields a player can do without (a trace from before scenes, or one
// without payload fields) may be absent; a field that is present must be well formed.
// Every fault is a sim::InputError "file:line: what is wrong".
#pragma once

#include <array>
#include <cstdint>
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
  // For a player that shows motion and light (each absent in older traces):
  std::optional<std::array<double, 3>> vel;  // global frame, m/s
  std::vector<double> thrusters;             // levels, creation order
  // The camera: offset and direction (vessel frame) and tilt (rad).
  std::optional<std::array<double, 7>> camera;
  // Per mesh (the vessel's mesh order) its materials' emissive colours, r g b each.
  std::vector<std::vector<double>> emissive;
  bool targetReached = false;  // an arm's target point is reached
  int payloadsLost = 0;        // an arm's count of payloads that left without a command
};

// What the focus vessel's head-up display drew.
struct RecordedHud {
  std::string vessel;
  int mode = 0;
  // The display list, as indices into the run's hudCommands, on the first frame and
  // whenever it changes; none: what the frame before drew.
  std::optional<std::vector<uint32_t>> draw;
};

struct RecordedFrame {
  double t = 0;  // s
  int line = 0;  // in the trace file
  std::vector<RecordedVessel> vessels;
  std::optional<RecordedHud> hud;  // none: no HUD drawn
};

struct RecordedRun {
  std::vector<RecordedFrame> frames;
  std::vector<TimelineEntry> timeline;
  // Every distinct HUD drawing command, as the trace writes it (a JSON list, compact).
  std::vector<std::string> hudCommands;
};

RecordedRun ReadTrace(std::istream& in, const std::string& file);
RecordedRun ReadTraceFile(const std::filesystem::path& file);

// The pieces of reading a trace line by line, for other readers of traces: a line of blanks
// only (skipped), and a line as JSON; the result is empty, or what is wrong with the line.
bool IsBlankTraceLine(const std::string& line);
std::string ParseTraceLine(const std::string& line, nlohmann::json& out);

}  // namespace app
