// What `vexa-sim run` was asked to do.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/common/exit_code.h"

namespace app {

struct RunOptions {
  std::optional<std::filesystem::path> scenario;  // none: the bundled demo
  std::optional<std::filesystem::path> script;
  // s of simulation time; none: the script's "duration", else until the script has ended
  // and the arms have come to rest
  std::optional<double> duration;
  std::optional<double> dt;  // s, simulation step; none: the script's "dt", else kDefaultStep
  std::optional<std::filesystem::path> save;
  std::optional<std::filesystem::path> trace;
  std::optional<long> traceEvery;               // trace every Nth frame (and the last)
  std::optional<double> traceInterval;          // trace every S s of simulation time (and the last)
  std::optional<std::filesystem::path> record;  // the operator's input, written as a script
  bool quiet = false;  // no timeline lines, no progress bar: the summary only
  // --timeline full: the dialogs' states, the status text and every joint on its own line
  bool fullTimeline = false;
  bool gravity = true;  // false (--no-gravity): free space, whatever the scenario says
  // Pictures of the focus vessel's head-up display: the file ("%t" becomes the time) and
  // the times, s of simulation time; with no time, the end of the run.
  std::optional<std::filesystem::path> hudPng;
  std::vector<double> hudAt;
  std::optional<int> hudWidth, hudHeight;  // px; none: the stand-in's 1280 x 720
};

// "%t" in a picture's file name is replaced by its time.
constexpr const char* kTimePlaceholder = "%t";

// The simulation step without --dt (or a script's "dt"), s.
constexpr double kDefaultStep = 1.0 / 60.0;

// An event plays in the first frame that starts no more than this before its time, s: a
// time written with fewer digits than the frame's start still plays in that frame.
constexpr double kTimeSlack = 1e-9;

// The longest run, s of simulation time: one simulated day.
constexpr double kMaxDuration = 86400.0;
// The shortest and longest step, s. Below 0.1 ms the arm's motion per frame is lost in
// the rounding of its angles, and a run of a day would not end in a lifetime.
constexpr double kMinStep = 1e-4;
constexpr double kMaxStep = 1.0;
// The most frames a run may take: about a day of wall time at the arm's world's speed.
constexpr long kMaxFrames = 100'000'000;

// The frames that cover duration at step dt: at least one.
inline long FrameCount(double duration, double dt) {
  const double frames = std::ceil(duration / dt - 1e-9);
  if (!(frames < 1e18)) return std::numeric_limits<long>::max();
  return std::max(1L, static_cast<long>(frames));
}

// Options that cannot work together once the run is planned (exit 2).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace app
