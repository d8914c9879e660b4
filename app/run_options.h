// What `vexa-sim run` was asked to do.
#pragma once

#include <filesystem>
#include <optional>

namespace app {

struct RunOptions {
  std::optional<std::filesystem::path> scenario;  // none: the bundled demo
  std::optional<std::filesystem::path> script;
  std::optional<double> duration;  // s of simulation time; none: from the script
  double dt = 1.0 / 60.0;          // s, simulation step
  std::optional<std::filesystem::path> save;
  std::optional<std::filesystem::path> trace;
  std::optional<std::filesystem::path> record;  // the operator's input, written as a script
  bool quiet = false;  // no timeline lines, no progress bar: the summary only
  bool gravity = true;  // false (--no-gravity): free space, whatever the scenario says
};

// The longest run, s of simulation time: one simulated day.
constexpr double kMaxDuration = 86400.0;

// Exit codes of vexa-sim.
enum ExitCode { kExitDone = 0, kExitFailed = 1, kExitUsage = 2, kExitBadInput = 3 };

}  // namespace app
