/*
 * Turns the arguments into options for a run, options for a view, or neither, together with an
 * exit code. CLI11 fills local variables while parsing, and help, version and bad usage leave the
 * parser as exceptions that end the function early. After a good parse the locals are copied into
 * the options where they were given, and the run options are then checked for range and for
 * fitting together. When both option sets come back empty there is nothing to carry out and the
 * exit code is the whole answer.
 */
#include "app/command_line.h"

#include <fmt/format.h>

#include <cstdio>

#include <CLI/CLI.hpp>

#include "app/run_options.h"
#include "app/version.h"

namespace app {
namespace {

constexpr double kMaxStep = 1.0;          // s
constexpr int kMinHudSide = 16, kMaxHudSide = 8192;  // px

constexpr const char* kDescription =
    "vexa-sim runs the VEXA manipulator arm module in a headless stand-in of the simulator.\n"
    "Every free vessel moves in the gravity of the body it orbits (STATUS Orbiting BODY,\n"
    "a point mass with its G M from config/bodies.cfg) and under its own forces; attached\n"
    "vessels follow their parents and landed ones stay where they are.";

constexpr const char* kFooter =
    "Exit codes: 0 done, 1 the run failed, 2 bad usage, 3 bad input file (file:line: ...).\n"
    "Script lines: <time> key KEY | hold KEY S | manual GROUP LEVEL S | focus VESSEL |\n"
    "              save FILE | print TEXT | delete VESSEL | create VESSEL CLASS near OTHER X Y Z |\n"
    "              hud on|off | hud png FILE | view AZ EL | mfd left|right MODE\n"
    "Watch a run in 3-D: vexa-sim run --trace run.jsonl, then vexa-sim view run.jsonl and\n"
    "open run.html in a browser.";

// Returns the text of the first problem found, or nothing when the picture options fit together.
// The order matters: once the first check has passed, a non-empty hudAt means that hudPng is set,
// and the next check dereferences it.
std::optional<std::string> ValidatePictures(const RunOptions& o) {
  if (!o.hudAt.empty() && !o.hudPng) return "--at needs --hud-png: it says when to take the picture";
  // Only the last part of the path is searched, so a placeholder in a folder name does not count.
  // Without one, several pictures would share a single file name.
  if (o.hudAt.size() > 1 &&
      o.hudPng->filename().string().find(kTimePlaceholder) == std::string::npos) {
    return fmt::format("--hud-png {} takes {} pictures: put {} in its file name for their times",
                       o.hudPng->string(), o.hudAt.size(), kTimePlaceholder);
  }
  for (double t : o.hudAt) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. Time 0
    // is allowed here, unlike a duration of 0.
    if (!(t >= 0.0 && t <= kMaxDuration)) {
      return fmt::format("--at {:g} is out of range: from 0 to {:g} s", t, kMaxDuration);
    }
  }
  return std::nullopt;
}

// "1280x720" into a width and a height within the limits.
std::optional<std::string> ReadHudSize(const std::string& text, RunOptions& o) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  // The fourth conversion is there to catch trailing text: "1280x720" converts three items,
  // "1280x720p" four and "1280" one, and only three will do.
  const int n = std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest);
  if (n != 3 || (x != 'x' && x != 'X') || w < kMinHudSide || w > kMaxHudSide ||
      h < kMinHudSide || h > kMaxHudSide) {
    return fmt::format("--hud-size '{}' is not WIDTHxHEIGHT with each side from {} to {} px", text,
                       kMinHudSide, kMaxHudSide);
  }
  // The options change only after the whole text has passed, so a bad size leaves the earlier one
  // in place.
  o.hudWidth = w;
  o.hudHeight = h;
  return std::nullopt;
}

// The range checks are negated so that NaN fails them. A step of exactly 1 s passes and a step of
// 0 does not.
std::optional<std::string> Validate(const RunOptions& o) {
  if (!(o.dt > 0.0 && o.dt <= kMaxStep)) {
    return fmt::format("--dt {:g} is out of range: the step must be above 0 and at most {:g} s",
                       o.dt, kMaxStep);
  }
  // A duration that was not given passes; only a given one is held to the limits.
  if (o.duration && !(*o.duration > 0.0 && *o.duration <= kMaxDuration)) {
    return fmt::format("--duration {:g} is out of range: above 0 and at most {:g} s", *o.duration,
                       kMaxDuration);
  }
  return ValidatePictures(o);
}

}  // namespace

// Help and version text go to out, error messages to err. The parser's own exceptions are caught
// here and come back as exit codes.
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err) {
  CLI::App cli(kDescription, "vexa-sim");
  cli.footer(kFooter);
  cli.set_version_flag("--version", std::string("vexa-sim ") + Version());
  // Zero commands are let through the parser so that a bare call reaches the check further down,
  // which prints the help.
  cli.require_subcommand(0, 1);

  RunOptions options;
  // The parser keeps references to these variables, so they must live until parse has returned. An
  // empty string afterwards stands for an option that was not given.
  std::string scenario, script, save, trace, record, hudPng, hudSize;
  double duration = 0;
  CLI::App* run = cli.add_subcommand("run", "Run a scenario (default: the bundled demo)");
  run->add_option("SCENARIO", scenario, "scenario file (.scn)");
  run->add_option("--script", script, "timeline script: what the operator does, and when");
  // The option itself is kept because its count tells "not given" from a given 0: --duration 0 is
  // passed on to Validate and refused there.
  CLI::Option* durationOption =
      run->add_option("--duration", duration,
                      "simulated seconds (default: the script's last event + 2 s, else 10 s)");
  run->add_option("--dt", options.dt, "simulation step, s (default 1/60)");
  run->add_option("--save", save, "save the scenario here at the end");
  run->add_option("--trace", trace, "write one JSON object per frame to this file");
  run->add_option("--record", record,
                  "write every key, manual level and focus change of the run as a script");
  run->add_flag("--quiet,-q", options.quiet, "print the summary only");
  bool noGravity = false;
  run->add_flag("--no-gravity", noGravity,
                "free space: no vessel feels gravity (as the scenario line 'Gravity Off')");

  ViewOptions view;
  std::string viewTrace, viewOutput, viewReference;
  CLI::App* viewCommand = cli.add_subcommand(
      "view", "Write a web page that plays a traced run in 3-D (opens from the file system)");
  viewCommand->add_option("TRACE", viewTrace, "trace written by run --trace (.jsonl)")->required();
  viewCommand->add_option("-o,--output", viewOutput,
                          "the page to write (default: the trace's name with .html)");
  viewCommand->add_option("--reference", viewReference,
                          "the vessel the view is fixed to (default: the first arm's core ship)");
  viewCommand->add_flag("--quiet,-q", view.quiet, "print warnings only");
  run->add_option("--hud-png", hudPng,
                  "write a PNG picture of the focus vessel's head-up display here (%t in the "
                  "name: the picture's time)");
  run->add_option("--at", options.hudAt,
                  "simulated time of a --hud-png picture, s; may be given several times "
                  "(default: the end of the run)")
      ->allow_extra_args(false);  // one time per --at: a scenario after it stays the scenario
  run->add_option("--hud-size", hudSize, "size of the head-up display, WIDTHxHEIGHT px "
                  "(default 1280x720)");

  // Help and version requests are kinds of ParseError in CLI11, so the ParseError handler has to
  // stay last; placed first, it would report --help as a usage error.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // The help of the command asked about, else of the whole program.
    out << (viewCommand->parsed() ? viewCommand->help("vexa-sim")
                                  : run->parsed() ? run->help("vexa-sim") : cli.help());
    return {std::nullopt, std::nullopt, kExitDone};
  } catch (const CLI::CallForAllHelp& e) {
    out << cli.help("", CLI::AppFormatMode::All);
    return {std::nullopt, std::nullopt, kExitDone};
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return {std::nullopt, std::nullopt, kExitDone};
  } catch (const CLI::ParseError& e) {
    err << "error: " << e.what() << "\nRun 'vexa-sim --help' for usage.\n";
    return {std::nullopt, std::nullopt, kExitUsage};
  }
  // A view returns here, before the run options are copied or checked.
  if (viewCommand->parsed()) {
    view.trace = viewTrace;
    if (!viewOutput.empty()) view.output = viewOutput;
    if (!viewReference.empty()) view.reference = viewReference;
    return {std::nullopt, view, kExitDone};
  }
  // A call without a command prints the help but still counts as bad usage, with exit code 2.
  if (!run->parsed()) {
    out << cli.help();
    return {std::nullopt, std::nullopt, kExitUsage};
  }
  // Empty texts leave the defaults of RunOptions alone, so --save "" acts as if --save were
  // absent.
  if (!scenario.empty()) options.scenario = scenario;
  if (!script.empty()) options.script = script;
  if (durationOption->count() > 0) options.duration = duration;
  if (!save.empty()) options.save = save;
  if (!trace.empty()) options.trace = trace;
  if (!record.empty()) options.record = record;
  options.gravity = !noGravity;
  if (!hudPng.empty()) options.hudPng = hudPng;
  if (!hudSize.empty()) {
    if (std::optional<std::string> problem = ReadHudSize(hudSize, options)) {
      err << "error: " << *problem << "\n";
      return {std::nullopt, std::nullopt, kExitUsage};
    }
  }
  // Comes after the copying above, since it looks at the duration and the picture file as set in
  // options.
  if (std::optional<std::string> problem = Validate(options)) {
    err << "error: " << *problem << "\n";
    return {std::nullopt, std::nullopt, kExitUsage};
  }
  return {options, std::nullopt, kExitDone};
}

}  // namespace app
