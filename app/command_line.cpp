#include "app/command_line.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <string_view>
#include <utility>

#include "app/data_paths.h"
#include "app/run_options.h"
#include "app/version.h"
#include "sim/text_util.h"

namespace app {
namespace {

constexpr const char* kDescription =
    "vexa-sim runs the VEXA manipulator arm module in a headless stand-in of the simulator.\n"
    "The stand-in simulates free space without gravity: vessels move under their own\n"
    "forces and attachments only.";

constexpr const char* kFooter =
    "Exit codes: 0 done, 1 the run failed, 2 bad usage, 3 bad input file (file:line: ...),\n"
    "130 or 143 interrupted (SIGINT, SIGTERM: the run's files are written first).\n"
    "Script lines: <time> key KEY | hold KEY S | manual GROUP LEVEL S | focus VESSEL |\n"
    "              save FILE | print TEXT";

// The text of the options as given, so that a message can quote it as the user wrote it.
struct RawOptions {
  std::string scenario, script, save, trace, record, dt, duration, traceEvery, traceInterval;
};

// A usage error: the message, without "error: ".
struct UsageProblem {
  std::string text;
};

double Seconds(const char* option, const std::string& text) {
  const std::optional<double> value = sim::ParseDouble(text);
  if (!value) throw UsageProblem{fmt::format("{} '{}' is not a number of seconds", option, text)};
  return *value;
}

void Fill(const RawOptions& raw, const CLI::App& run, RunOptions& o) {
  const std::pair<const char*, const std::string*> files[] = {{"--script", &raw.script},
                                                              {"--save", &raw.save},
                                                              {"--trace", &raw.trace},
                                                              {"--record", &raw.record}};
  for (const auto& [name, text] : files) {
    if (run.count(name) > 0 && text->empty())
      throw UsageProblem{fmt::format("{} needs a file name", name)};
  }
  if (run.count("SCENARIO") > 0 && raw.scenario.empty()) {
    throw UsageProblem{"the scenario needs a file name"};
  }
  if (!raw.scenario.empty()) o.scenario = raw.scenario;
  if (!raw.script.empty()) o.script = raw.script;
  if (!raw.save.empty()) o.save = raw.save;
  if (!raw.trace.empty()) o.trace = raw.trace;
  if (!raw.record.empty()) o.record = raw.record;

  if (run.count("--dt") > 0) {
    o.dt = Seconds("--dt", raw.dt);
    if (!(o.dt >= kMinStep && o.dt <= kMaxStep)) {
      throw UsageProblem{fmt::format(
          "--dt {} is out of range: the step must be at least {:g} s and at most {:g} s", raw.dt,
          kMinStep, kMaxStep)};
    }
  }
  if (run.count("--duration") > 0) {
    o.duration = Seconds("--duration", raw.duration);
    if (!(*o.duration > 0.0 && *o.duration <= kMaxDuration)) {
      throw UsageProblem{fmt::format("--duration {} is out of range: above 0 and at most {:g} s",
                                     raw.duration, kMaxDuration)};
    }
    const long frames = FrameCount(*o.duration, o.dt);
    if (frames > kMaxFrames) {
      throw UsageProblem{fmt::format(
          "--duration {} at --dt {} makes {} frames, past the limit of {} frames (a longer --dt "
          "or a shorter --duration)",
          raw.duration, raw.dt.empty() ? fmt::format("{:g}", o.dt) : raw.dt, frames, kMaxFrames)};
    }
  }
  if (run.count("--trace-every") > 0) {
    const std::optional<int> every = sim::ParseInt(raw.traceEvery);
    if (!every || *every < 1) {
      throw UsageProblem{fmt::format("--trace-every {} must be a whole number of frames, 1 or more",
                                     raw.traceEvery)};
    }
    o.traceEvery = *every;
  }
  if (run.count("--trace-interval") > 0) {
    o.traceInterval = Seconds("--trace-interval", raw.traceInterval);
    if (!(*o.traceInterval > 0.0 && *o.traceInterval <= kMaxDuration)) {
      throw UsageProblem{
          fmt::format("--trace-interval {} is out of range: above 0 and at most {:g} s",
                      raw.traceInterval, kMaxDuration)};
    }
  }
  if ((o.traceEvery || o.traceInterval) && !o.trace) {
    throw UsageProblem{fmt::format("{} thins the trace: it needs --trace FILE",
                                   o.traceEvery ? "--trace-every" : "--trace-interval")};
  }
}

// Whether the words are those of a run (its errors point at the run's own help).
bool NamesRun(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "run") return true;
  }
  return false;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err) {
  CLI::App cli(kDescription, "vexa-sim");
  cli.footer(kFooter);
  const DataPaths paths = FindDataPaths();
  cli.set_version_flag("--version", fmt::format("vexa-sim {}\ndata: {}\nmodule: {}", Version(),
                                                paths.dataRoot.string(), paths.moduleDir.string()));
  cli.require_subcommand(0, 1);

  RunOptions options;
  RawOptions raw;
  CLI::App* run = cli.add_subcommand("run", "Run a scenario (default: the bundled demo)");
  run->add_option("SCENARIO", raw.scenario,
                  "scenario file (.scn), from the current folder (else from the data's "
                  "scenarios/ folder)")
      ->type_name("FILE");
  run->add_option("--script", raw.script, "timeline script: what the operator does, and when")
      ->type_name("FILE");
  run->add_option("--duration", raw.duration,
                  fmt::format("simulated seconds, at most {:g} (default: the script's last event "
                              "+ 2 s, else 10 s)",
                              kMaxDuration))
      ->type_name("S");
  run->add_option("--dt", raw.dt,
                  fmt::format("simulation step, {:g} to {:g} s (default 1/60)", kMinStep, kMaxStep))
      ->type_name("S");
  run->add_option("--save", raw.save, "save the scenario here at the end")->type_name("FILE");
  run->add_option("--trace", raw.trace, "write one JSON object per frame to this file")
      ->type_name("FILE");
  CLI::Option* every =
      run->add_option("--trace-every", raw.traceEvery, "trace every Nth frame only (and the last)")
          ->type_name("N");
  CLI::Option* interval =
      run->add_option("--trace-interval", raw.traceInterval,
                      "trace one frame every S seconds of simulation time (and the last)")
          ->type_name("S");
  every->excludes(interval);
  run->add_option("--record", raw.record,
                  "write every key, manual level and focus change of the run as a script")
      ->type_name("FILE");
  run->add_flag("--quiet,-q", options.quiet, "print the summary only");

  const char* hint = NamesRun(argc, argv) ? "vexa-sim run --help" : "vexa-sim --help";
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    out << (run->parsed() ? run->help() : cli.help());
    return {std::nullopt, kExitDone};
  } catch (const CLI::CallForAllHelp& e) {
    out << cli.help("", CLI::AppFormatMode::All);
    return {std::nullopt, kExitDone};
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return {std::nullopt, kExitDone};
  } catch (const CLI::ParseError& e) {
    err << "error: " << e.what() << "\nRun '" << hint << "' for usage.\n";
    return {std::nullopt, kExitUsage};
  }
  if (!run->parsed()) {
    out << cli.help();
    return {std::nullopt, kExitUsage};
  }
  try {
    Fill(raw, *run, options);
  } catch (const UsageProblem& p) {
    err << "error: " << p.text << "\nRun '" << hint << "' for usage.\n";
    return {std::nullopt, kExitUsage};
  }
  return {options, kExitDone};
}

}  // namespace app
