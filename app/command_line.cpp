#include "app/command_line.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>

#include "app/run_options.h"
#include "app/version.h"

namespace app {
namespace {

constexpr double kMaxStep = 1.0;          // s

constexpr const char* kDescription =
    "vexa-sim runs the VEXA manipulator arm module in a headless stand-in of the simulator.\n"
    "The stand-in simulates free space without gravity: vessels move under their own\n"
    "forces and attachments only.";

constexpr const char* kFooter =
    "Exit codes: 0 done, 1 the run failed, 2 bad usage, 3 bad input file (file:line: ...).\n"
    "Script lines: <time> key KEY | hold KEY S | manual GROUP LEVEL S | focus VESSEL |\n"
    "              save FILE | print TEXT";

std::optional<std::string> Validate(const RunOptions& o) {
  if (!(o.dt > 0.0 && o.dt <= kMaxStep)) {
    return fmt::format("--dt {:g} is out of range: the step must be above 0 and at most {:g} s",
                       o.dt, kMaxStep);
  }
  if (o.duration && !(*o.duration > 0.0 && *o.duration <= kMaxDuration)) {
    return fmt::format("--duration {:g} is out of range: above 0 and at most {:g} s", *o.duration,
                       kMaxDuration);
  }
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err) {
  CLI::App cli(kDescription, "vexa-sim");
  cli.footer(kFooter);
  cli.set_version_flag("--version", std::string("vexa-sim ") + Version());
  cli.require_subcommand(0, 1);

  RunOptions options;
  std::string scenario, script, save, trace, record;
  double duration = 0;
  CLI::App* run = cli.add_subcommand("run", "Run a scenario (default: the bundled demo)");
  run->add_option("SCENARIO", scenario, "scenario file (.scn)");
  run->add_option("--script", script, "timeline script: what the operator does, and when");
  CLI::Option* durationOption =
      run->add_option("--duration", duration,
                      "simulated seconds (default: the script's last event + 2 s, else 10 s)");
  run->add_option("--dt", options.dt, "simulation step, s (default 1/60)");
  run->add_option("--save", save, "save the scenario here at the end");
  run->add_option("--trace", trace, "write one JSON object per frame to this file");
  run->add_option("--record", record,
                  "write every key, manual level and focus change of the run as a script");
  run->add_flag("--quiet,-q", options.quiet, "print the summary only");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    out << cli.help();
    return {std::nullopt, kExitDone};
  } catch (const CLI::CallForAllHelp& e) {
    out << cli.help("", CLI::AppFormatMode::All);
    return {std::nullopt, kExitDone};
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return {std::nullopt, kExitDone};
  } catch (const CLI::ParseError& e) {
    err << "error: " << e.what() << "\nRun 'vexa-sim --help' for usage.\n";
    return {std::nullopt, kExitUsage};
  }
  if (!run->parsed()) {
    out << cli.help();
    return {std::nullopt, kExitUsage};
  }
  if (!scenario.empty()) options.scenario = scenario;
  if (!script.empty()) options.script = script;
  if (durationOption->count() > 0) options.duration = duration;
  if (!save.empty()) options.save = save;
  if (!trace.empty()) options.trace = trace;
  if (!record.empty()) options.record = record;
  if (std::optional<std::string> problem = Validate(options)) {
    err << "error: " << *problem << "\n";
    return {std::nullopt, kExitUsage};
  }
  return {options, kExitDone};
}

}  // namespace app
