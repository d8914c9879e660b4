/*
 * Turns the program's argument words into the options of one command (run, view, live or plot), or
 * into a bare exit code once help, the version or an error has been printed. The parser writes
 * values into local variables. After a parse that succeeds, the words it could not place are
 * reported first, and then the command that was given has its values checked and copied. The
 * values of a run are mostly kept as text, so that a message can quote them as typed; the helpers
 * throw a usage problem that is caught in one place and printed with a hint at the fitting help.
 */
#include "app/run/command_line.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string_view>
#include <utility>

#include "app/common/data_paths.h"
#include "app/common/version.h"
#include "app/run/run_options.h"
#include "sim/base/text_util.h"
#include "sim/input/did_you_mean.h"

namespace app {
namespace {

// Both limits are inclusive and apply to width and height alike.
constexpr int kMinHudSide = 16, kMaxHudSide = 8192;  // px

constexpr const char* kDescription =
    "vexa-sim runs the VEXA manipulator arm module in a headless stand-in of the simulator.\n"
    "Every free vessel moves in the gravity of the body it orbits (STATUS Orbiting BODY,\n"
    "a point mass with its G M from config/bodies.cfg) and under its own forces; attached\n"
    "vessels follow their parents and landed ones stay where they are.";

// Shared by the footers of the whole program and of the run command; view has its own list below,
// because its codes mean different things.
constexpr const char* kExitCodes =
    "Exit codes: 0 done, 1 the run failed, 2 bad usage, 3 bad input file (file:line: ...),\n"
    "130 or 143 interrupted (SIGINT, SIGTERM: the run's files are written first).";

constexpr const char* kFooter =
    "'vexa-sim run --help' lists the script verbs and the keys.\n"
    "Watch a run in 3-D: vexa-sim run --trace run.jsonl, then vexa-sim view run.jsonl and\n"
    "open run.html in a browser.";

// Plain text that nothing checks against the code that reads scripts and keys: a verb, key or
// dialog action that is added or renamed has to be changed here by hand.
constexpr const char* kRunFooter =
    "Script lines, <time> <verb> ...:\n"
    "  key KEY | hold KEY S | manual GROUP LEVEL S | focus VESSEL | save FILE | print TEXT\n"
    "  delete VESSEL | create VESSEL CLASS near OTHER X Y Z | thrust VESSEL INDEX LEVEL S\n"
    "  hud on|off | hud png FILE | view AZ EL | mfd left|right MODE\n"
    "  dialog VESSEL ACTION | editor VESSEL PAGE ACTION, where ACTION is one of\n"
    "    click CONTROL | hold CONTROL S | tick CONTROL | untick CONTROL | png FILE\n"
    "    select CONTROL ITEM | type CONTROL [TEXT] | spin CONTROL up|down\n"
    "Run settings at time 0: 0 duration S | 0 dt S (or 1/N); --duration and --dt win.\n"
    "Keys: A..Z, 0..9, SPACE, ESCAPE, RETURN (ENTER), TAB, BACK, NUMPAD0..NUMPAD9,\n"
    "  NUMPAD_ADD (KP_ADD), NUMPAD_SUBTRACT (KP_SUBTRACT), NUMPAD_MULTIPLY, NUMPAD_DIVIDE,\n"
    "  NUMPAD_DECIMAL, LCONTROL, RCONTROL, LSHIFT, RSHIFT, LALT, RALT (CTRL, SHIFT, ALT:\n"
    "  the left ones); chords joined with +: LCONTROL+SPACE.\n"
    "Manual groups: pitchup, pitchdown, yawleft, yawright, bankleft, bankright; pitch, yaw,\n"
    "  bank take a signed level.\n"
    "The arm's keys: J control mode, C camera, S stow, P park the platform, G approach and\n"
    "  grapple the closest object, SPACE grapple or release, D highlighting, CTRL+SPACE the\n"
    "  control dialog, NUMPAD_ADD / NUMPAD_SUBTRACT (held) the target's reach or the platform.\n"
    "Without SCENARIO the bundled demo runs (scenarios/demo.scn with scenarios/demo.vxs).";

constexpr const char* kLiveFooter =
    "The terminal prints the address to open (http://127.0.0.1:PORT/?token=...): the page and\n"
    "its socket need that token. The page shows the 3-D scene, the head-up display and the\n"
    "control dialog; keys and clicks go to the running arm. Ctrl+C or closing the last page\n"
    "ends the run: the --save and --record files are written.";

constexpr const char* kViewFooter =
    "Exit codes: 0 the page is written, 1 it cannot be written, 2 bad usage, 3 a trace that\n"
    "cannot be read (file:line: ...). Open the page in a browser (WebGL needed).";

// The text of the options as given, so that a message can quote it as the user wrote it.
struct RawOptions {
  // An empty string here can mean an option that was not given or one given as "". Where the
  // difference matters, Fill asks the parser how often the option occurred.
  std::string scenario, script, save, trace, record, dt, duration, traceEvery, traceInterval;
  std::string hudPng, hudSize, timeline;
};

// A usage error: the message, without "error: ".
struct UsageProblem {
  // Thrown by the helpers below, at whatever depth they find the problem, and caught around Fill
  // in ParseCommandLine, which adds the prefix and the hint.
  std::string text;
};

// Checks only that the text is a number, and names the option if it is not. The range is left to
// the caller, as it differs from option to option.
double Seconds(const char* option, const std::string& text) {
  const std::optional<double> value = sim::ParseDouble(text);
  if (!value) throw UsageProblem{fmt::format("{} '{}' is not a number of seconds", option, text)};
  return *value;
}

// Needs the picture's file name and its times to be in the options already, so Fill calls it after
// copying the file names.
void CheckPictures(const RunOptions& o) {
  // Besides refusing times without a picture, this is what allows the next check to use the file
  // name without asking whether there is one.
  if (!o.hudAt.empty() && !o.hudPng) {
    throw UsageProblem{"--at needs --hud-png: it says when to take the picture"};
  }
  // With several times and one fixed name, the pictures would all go to the same file. Only the
  // last part of the path is searched, so a placeholder in a folder's name does not count. Times
  // are counted as given: the same time twice is two pictures.
  if (o.hudAt.size() > 1 &&
      o.hudPng->filename().string().find(kTimePlaceholder) == std::string::npos) {
    throw UsageProblem{
        fmt::format("--hud-png {} takes {} pictures: put {} in its file name for their times",
                    o.hudPng->string(), o.hudAt.size(), kTimePlaceholder)};
  }
  // These times come from the parser as numbers, not as text, so the message shows them formatted
  // and not as they were typed.
  for (double t : o.hudAt) {
    // Written as "not inside the range" so that NaN is refused too: every comparison with NaN is
    // false, and a test for "below 0 or above the limit" would let it through. Both ends are
    // allowed.
    if (!(t >= 0.0 && t <= kMaxDuration)) {
      throw UsageProblem{
          fmt::format("--at {:g} is out of range: from 0 to {:g} s", t, kMaxDuration)};
    }
  }
}

// "1280x720" into a width and a height within the limits.
void ReadHudSize(const std::string& text, RunOptions& o) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  // The fourth field is there to catch trailing text. "1280x720" fills three fields and is
  // accepted, "1280x720px" fills four, and "1280x" stops at two; the last two are refused.
  const int n = std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest);
  // The count is tested first, since after a short match some of the variables still hold their
  // starting zeros.
  if (n != 3 || (x != 'x' && x != 'X') || w < kMinHudSide || w > kMaxHudSide || h < kMinHudSide ||
      h > kMaxHudSide) {
    throw UsageProblem{
        fmt::format("--hud-size '{}' is not WIDTHxHEIGHT with each side from {} to {} px", text,
                    kMinHudSide, kMaxHudSide)};
  }
  // Reached only with both sides in range, so a refused size leaves the options' own width and
  // height as they were.
  o.hudWidth = w;
  o.hudHeight = h;
}

// Moves the raw texts of the run command into its options and throws at the first problem, so the
// order of the blocks decides which of several mistakes is told. The options may be half filled at
// that point; the caller drops them.
void Fill(const RawOptions& raw, const CLI::App& run, RunOptions& o) {
  const std::pair<const char*, const std::string*> files[] = {{"--script", &raw.script},
                                                              {"--save", &raw.save},
                                                              {"--trace", &raw.trace},
                                                              {"--record", &raw.record},
                                                              {"--hud-png", &raw.hudPng}};
  for (const auto& [name, text] : files) {
    // An option given as "" has a count above zero and an empty text. Without this check the
    // copying below would take it for an option that was not given, and a run asked to save would
    // silently write nothing.
    if (run.count(name) > 0 && text->empty())
      throw UsageProblem{fmt::format("{} needs a file name", name)};
  }
  // The scenario is positional and is looked up by its name without dashes; an empty one would
  // otherwise start the default scenario.
  if (run.count("SCENARIO") > 0 && raw.scenario.empty()) {
    throw UsageProblem{"the scenario needs a file name"};
  }
  // From here on an empty text can only mean "not given", so the value the options started with
  // stays.
  if (!raw.scenario.empty()) o.scenario = raw.scenario;
  if (!raw.script.empty()) o.script = raw.script;
  if (!raw.save.empty()) o.save = raw.save;
  if (!raw.trace.empty()) o.trace = raw.trace;
  if (!raw.record.empty()) o.record = raw.record;
  if (!raw.hudPng.empty()) o.hudPng = raw.hudPng;
  if (!raw.hudSize.empty()) ReadHudSize(raw.hudSize, o);
  if (run.count("--timeline") > 0) {
    if (raw.timeline != "brief" && raw.timeline != "full") {
      throw UsageProblem{fmt::format("--timeline '{}' is neither brief nor full{}", raw.timeline,
                                     sim::DidYouMean(raw.timeline, {"brief", "full"}))};
    }
    // Set only when the option is given; otherwise the default in the options holds.
    o.fullTimeline = raw.timeline == "full";
  }
  // Comes after the picture's file name has been copied, which it reads.
  CheckPictures(o);

  // The count decides, not the text: an empty value then goes through the number check and is not
  // passed over as missing.
  if (run.count("--dt") > 0) {
    o.dt = Seconds("--dt", raw.dt);
    // The negated form refuses NaN as well; both limits are allowed.
    if (!(*o.dt >= kMinStep && *o.dt <= kMaxStep)) {
      throw UsageProblem{fmt::format(
          "--dt {} is out of range: the step must be at least {:g} s and at most {:g} s", raw.dt,
          kMinStep, kMaxStep)};
    }
  }
  if (run.count("--duration") > 0) {
    o.duration = Seconds("--duration", raw.duration);
    // Zero is refused here, unlike for a picture's time, and NaN fails both comparisons.
    if (!(*o.duration > 0.0 && *o.duration <= kMaxDuration)) {
      throw UsageProblem{fmt::format("--duration {} is out of range: above 0 and at most {:g} s",
                                     raw.duration, kMaxDuration)};
    }
    // A script's own step is checked against the length when the run is planned.
    const double dt = o.dt.value_or(kDefaultStep);
    // Length and step can each be in range and still make too long a run together: 1000 s at 0.001
    // s is about a million frames. The step must have been read before this, as it is above.
    const long frames = FrameCount(*o.duration, dt);
    if (frames > kMaxFrames) {
      // The step is quoted as typed if it was given; otherwise the default that was used in the
      // calculation is shown.
      throw UsageProblem{fmt::format(
          "--duration {} at --dt {} makes {} frames, past the limit of {} frames (a longer --dt "
          "or a shorter --duration)",
          raw.duration, raw.dt.empty() ? fmt::format("{:g}", dt) : raw.dt, frames, kMaxFrames)};
    }
  }
  if (run.count("--trace-every") > 0) {
    // Read as a whole number, so zero, negative values and text that is no integer end in the same
    // message.
    const std::optional<int> every = sim::ParseInt(raw.traceEvery);
    if (!every || *every < 1) {
      throw UsageProblem{fmt::format("--trace-every {} must be a whole number of frames, 1 or more",
                                     raw.traceEvery)};
    }
    o.traceEvery = *every;
  }
  // Asked by count, after the value of the first option has been checked: a bad frame number is
  // told before the conflict.
  if (run.count("--trace-every") > 0 && run.count("--trace-interval") > 0) {
    throw UsageProblem{"--trace-every and --trace-interval both thin the trace: give one of them"};
  }
  if (run.count("--trace-interval") > 0) {
    o.traceInterval = Seconds("--trace-interval", raw.traceInterval);
    // An interval of zero is refused along with negative ones and NaN.
    if (!(*o.traceInterval > 0.0 && *o.traceInterval <= kMaxDuration)) {
      throw UsageProblem{
          fmt::format("--trace-interval {} is out of range: above 0 and at most {:g} s",
                      raw.traceInterval, kMaxDuration)};
    }
  }
  // Needs both thinning options and the trace's file name to be read already. At most one of the
  // two can be set by now, so the message names the one that was given.
  if ((o.traceEvery || o.traceInterval) && !o.trace) {
    throw UsageProblem{fmt::format("{} thins the trace: it needs --trace FILE",
                                   o.traceEvery ? "--trace-every" : "--trace-interval")};
  }
}

// Whether the words are those of a run (its errors point at the run's own help).
bool Names(int argc, const char* const* argv, std::string_view command) {
  // Starts at 1 because the first word is the program's own name.
  for (int i = 1; i < argc; ++i) {
    // The whole word must match: in "view run.jsonl" the file name does not count as "run".
    // Position is not looked at, so an option's value can match too; the result is used for
    // nothing but the help hint.
    if (std::string_view(argv[i]) == command) return true;
  }
  return false;
}
bool NamesRun(int argc, const char* const* argv) { return Names(argc, argv, "run"); }
bool NamesView(int argc, const char* const* argv) { return Names(argc, argv, "view"); }
bool NamesLive(int argc, const char* const* argv) { return Names(argc, argv, "live"); }

// The option names of a command, for "did you mean".
std::vector<std::string> OptionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* o : app.get_options()) {
    // The parser keeps names without their dashes, while the user's word still has them. They are
    // put back so that the two can be compared. A positional argument has neither kind of name and
    // adds nothing.
    for (const std::string& l : o->get_lnames()) names.push_back("--" + l);
    for (const std::string& s : o->get_snames()) names.push_back("-" + s);
  }
  return names;
}

// What is wrong with the words the parser left over: an unknown option (with the nearest
// name), or one argument too many.
std::optional<std::string> LeftOver(const CLI::App& app, const std::vector<std::string>& words,
                                    const std::vector<std::string>& commands) {
  // Only the first leftover word is reported, and no words means no problem. The list of commands
  // is empty when a command's own leftovers are checked.
  if (words.empty()) return std::nullopt;
  const std::string& word = words.front();
  // A single "-" is treated as an argument, not as an option.
  if (word.size() > 1 && word[0] == '-') {
    // Cuts off a value joined with an equals sign, so "--durtion=5" is compared as "--durtion".
    // Without an equals sign the whole word is kept.
    const std::string name = word.substr(0, word.find('='));
    return fmt::format("unknown option '{}'{}", name, sim::DidYouMean(name, OptionNames(app)));
  }
  // Only the top level passes command names; a stray word after a command falls through to the
  // message below.
  if (!commands.empty()) {
    const std::string near = sim::DidYouMean(word, commands);
    // The list of commands is shown only when no name is close enough to suggest. It is written
    // out here and must be changed together with the names passed in by the caller.
    return fmt::format("unknown command '{}'{}", word,
                       near.empty() ? " (the commands are run, view, live and plot)" : near);
  }
  return fmt::format("unexpected argument '{}'", word);
}

}  // namespace

// Help and version go to out, errors to err, and in those cases no command's options are set: the
// caller has just the exit code to act on.
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err) {
  CLI::App cli(kDescription, "vexa-sim");
  cli.footer(std::string(kExitCodes) + "\n" + kFooter);
  // Makes the parser keep unknown words and not throw on them, so that LeftOver can word the
  // message and suggest a name. The commands below do the same for their own words.
  cli.allow_extras();
  // Looked up at each start, whatever the command, since the version text that shows the folders
  // is built before parsing.
  const DataPaths paths = FindDataPaths();
  cli.set_version_flag("--version", fmt::format("vexa-sim {}\ndata: {}\nmodule: {}", Version(),
                                                paths.dataRoot.string(), paths.moduleDir.string()));
  // Zero commands must be allowed for a bare call to get past the parser to the help printed near
  // the end.
  cli.require_subcommand(0, 1);
  // The help marks what is required in its usage line; the label would say it again.
  cli.get_formatter()->label("REQUIRED", "");

  // The parser keeps references to these and to the other variables bound below and writes to them
  // while parsing, so they must live in this function until the parse is over.
  RunOptions options;
  RawOptions raw;
  CLI::App* run = cli.add_subcommand("run", "Run a scenario (default: the bundled demo)");
  run->footer(std::string(kExitCodes) + "\n" + kRunFooter);
  run->allow_extras();
  run->add_option("SCENARIO", raw.scenario,
                  "scenario file (.scn), from the current folder (else from the data's "
                  "scenarios/ folder)")
      ->type_name("FILE");
  run->add_option("--script", raw.script, "timeline script: what the operator does, and when")
      ->type_name("FILE");
  run->add_option("--duration", raw.duration,
                  fmt::format("simulated seconds, at most {:g} (default: the script's "
                              "duration, else until 2 s after its last event (10 s without a "
                              "script) and the arms at rest, at most 600 s past the last event)",
                              kMaxDuration))
      ->type_name("S");
  run->add_option("--dt", raw.dt,
                  fmt::format("simulation step, {:g} to {:g} s (default: the script's dt, else "
                              "1/60)",
                              kMinStep, kMaxStep))
      ->type_name("S");
  run->add_option("--save", raw.save, "save the scenario here at the end")->type_name("FILE");
  run->add_option("--trace", raw.trace, "write one JSON object per frame to this file")
      ->type_name("FILE");
  run->add_option("--trace-every", raw.traceEvery,
                  "trace every Nth frame only (and the last); not with --trace-interval")
      ->type_name("N");
  run->add_option("--trace-interval", raw.traceInterval,
                  "trace one frame every S seconds of simulation time (and the last)")
      ->type_name("S");
  run->add_option("--record", raw.record,
                  "write every key, manual level and focus change of the run as a script, with "
                  "the run's length and step: --script FILE alone replays the run")
      ->type_name("FILE");
  // A flag has no text to quote or check, so it goes straight into the options and Fill does not
  // touch it.
  run->add_flag("--quiet,-q", options.quiet, "print the summary only");
  run->add_option("--timeline", raw.timeline,
                  "brief (the default): what the arms, their payloads and the operator do; "
                  "full: the dialogs' states, the status text and every joint as well")
      ->type_name("brief|full");
  // The flag says the opposite of the option it ends up in; it is turned round after Fill.
  bool noGravity = false;
  run->add_flag("--no-gravity", noGravity,
                "free space: no vessel feels gravity (as the scenario line 'Gravity Off')");
  run->add_option("--hud-png", raw.hudPng,
                  "write a PNG picture of the focus vessel's head-up display here (%t in the "
                  "name: the picture's time)")
      ->type_name("FILE");
  run->add_option("--at", options.hudAt,
                  "simulated time of a --hud-png picture, s; may be given several times "
                  "(default: the end of the run)")
      ->type_name("T")
      ->allow_extra_args(false);  // one time per --at: a scenario after it stays the scenario
  run->add_option("--hud-size", raw.hudSize,
                  "size of the head-up display, WIDTHxHEIGHT px (default 1280x720)")
      ->type_name("WxH");

  ViewOptions view;
  // Held as text first, so that the optional fields of the options are set only for values that
  // are not empty.
  std::string viewTrace, viewOutput, viewReference;
  CLI::App* viewCommand = cli.add_subcommand(
      "view", "Write a web page that plays a traced run in 3-D (opens from the file system)");
  viewCommand->footer(kViewFooter);
  viewCommand->allow_extras();
  viewCommand->add_option("TRACE", viewTrace, "trace written by run --trace (.jsonl)")
      ->type_name("FILE")
      ->required();
  viewCommand
      ->add_option("-o,--output", viewOutput,
                   "the page to write (default: the trace's name with .html)")
      ->type_name("FILE");
  viewCommand
      ->add_option("--reference", viewReference,
                   "the vessel the view is fixed to (default: the first arm's core ship)")
      ->type_name("VESSEL");
  viewCommand->add_flag("--quiet,-q", view.quiet, "print warnings only");

  LiveOptions live;
  std::string liveScenario, liveScript, liveRecord, liveSave;
  bool liveNoGravity = false;
  CLI::App* liveCommand = cli.add_subcommand(
      "live", "Fly a scenario in real time from a browser (default: the bundled demo's scenario)");
  liveCommand->footer(kLiveFooter);
  liveCommand->allow_extras();
  liveCommand->add_option("SCENARIO", liveScenario, "scenario file (.scn)")->type_name("FILE");
  liveCommand
      ->add_option("--script", liveScript,
                   "timeline script played first; then the pilot takes over")
      ->type_name("FILE");
  // This range and the one for the speed are checked by the parser itself, so a value outside them
  // ends in the general parse error below and not in a usage problem.
  liveCommand->add_option("--port", live.port, "the port to serve on (0: any free port)")
      ->type_name("N")
      ->check(CLI::Range(0, 65535));
  liveCommand
      ->add_option("--speed", live.speed,
                   fmt::format("simulated seconds per second of wall time, {:g} to {:g}", kMinSpeed,
                               kMaxSpeed))
      ->type_name("X")
      ->check(CLI::Range(kMinSpeed, kMaxSpeed));
  liveCommand
      ->add_option("--record", liveRecord,
                   "write the session as a script: run --script FILE replays it")
      ->type_name("FILE");
  liveCommand->add_option("--save", liveSave, "save the scenario here at the end")
      ->type_name("FILE");
  liveCommand
      ->add_option("--listen", live.listen,
                   "the address to listen on (default 127.0.0.1: this machine only)")
      ->type_name("ADDR");
  liveCommand->add_flag("--no-gravity", liveNoGravity, "free space: no vessel feels gravity");

  PlotArguments plotArgs;
  // Binds its options to plotArgs, which is read again only after the parse.
  CLI::App* plotCommand = AddPlotCommand(cli, plotArgs);

  // Worked out from the plain words before parsing, because a parse that fails may not have got as
  // far as marking a command as given.
  const char* hint = NamesRun(argc, argv)        ? "vexa-sim run --help"
                     : NamesView(argc, argv)     ? "vexa-sim view --help"
                     : NamesLive(argc, argv)     ? "vexa-sim live --help"
                     : Names(argc, argv, "plot") ? "vexa-sim plot --help"
                                                 : "vexa-sim --help";
  // The parser reports help and version requests as exceptions of the same family as its errors.
  // The special clauses must come before the general one, or a request for help would be printed
  // as an error with the exit code for bad usage.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // The help of the command asked about, else of the whole program.
    std::string help = viewCommand->parsed()   ? viewCommand->help("vexa-sim")
                       : liveCommand->parsed() ? liveCommand->help("vexa-sim")
                       : plotCommand->parsed() ? plotCommand->help("vexa-sim")
                       : run->parsed()         ? run->help("vexa-sim")
                                               : cli.help();
    if (!help.empty() && help.back() != '\n') help += '\n';
    out << help;
    return {std::nullopt, std::nullopt, std::nullopt, kExitDone};
  } catch (const CLI::CallForAllHelp& e) {
    out << cli.help("", CLI::AppFormatMode::All);
    return {std::nullopt, std::nullopt, std::nullopt, kExitDone};
  } catch (const CLI::CallForVersion& e) {
    // The exception's message is the version text set above.
    out << e.what() << "\n";
    return {std::nullopt, std::nullopt, std::nullopt, kExitDone};
  } catch (const CLI::ArgumentMismatch& e) {
    // "--dt: 1 required S missing": the option, without the parser's words.
    const std::string what = e.what();
    err << "error: " << what.substr(0, what.find(':')) << " needs a value\nRun '" << hint
        << "' for usage.\n";
    return {std::nullopt, std::nullopt, std::nullopt, kExitUsage};
  } catch (const CLI::ParseError& e) {
    // What remains here are the parser's other complaints, such as a missing TRACE or a port out
    // of range, passed on in its own words.
    err << "error: " << e.what() << "\nRun '" << hint << "' for usage.\n";
    return {std::nullopt, std::nullopt, std::nullopt, kExitUsage};
  }
  // Gives problems found after the parse the same form as those of the parser, and a result
  // without any options.
  const auto usage = [&](const std::string& text) {
    err << "error: " << text << "\nRun '" << hint << "' for usage.\n";
    return CommandLine{std::nullopt, std::nullopt, std::nullopt, kExitUsage};
  };
  // The top level goes first, since a mistyped command is left over there; the names are passed so
  // that one can be suggested.
  if (auto problem = LeftOver(cli, cli.remaining(), {"run", "view", "live", "plot"})) {
    return usage(*problem);
  }
  // A command that was not given has no leftover words, so there is no need to ask first whether
  // it was parsed.
  if (auto problem = LeftOver(*liveCommand, liveCommand->remaining(), {})) return usage(*problem);
  if (liveCommand->parsed()) {
    if (!liveScenario.empty()) live.scenario = liveScenario;
    if (!liveScript.empty()) live.script = liveScript;
    if (!liveRecord.empty()) live.record = liveRecord;
    if (!liveSave.empty()) live.save = liveSave;
    live.gravity = !liveNoGravity;
    // Only the live options are set; the exit code stays as CommandLine initialises it.
    CommandLine c;
    c.live = live;
    return c;
  }
  if (auto problem = LeftOver(*run, run->remaining(), {})) return usage(*problem);
  if (auto problem = LeftOver(*viewCommand, viewCommand->remaining(), {})) return usage(*problem);
  if (auto problem = LeftOver(*plotCommand, plotCommand->remaining(), {})) return usage(*problem);
  if (viewCommand->parsed()) {
    // The parser's "required" only ensures that the argument is present; an empty string satisfies
    // it and is caught here.
    if (viewTrace.empty()) return usage("the trace needs a file name");
    view.trace = viewTrace;
    if (!viewOutput.empty()) view.output = viewOutput;
    if (!viewReference.empty()) view.reference = viewReference;
    return {std::nullopt, view, std::nullopt, kExitDone};
  }
  if (plotCommand->parsed()) {
    try {
      CommandLine plot;
      // Throws when the plot's arguments do not fit, and the message then takes the same way out
      // as other usage errors.
      plot.plot = MakePlotOptions(plotArgs);
      return plot;
    } catch (const PlotUsageError& e) {
      return usage(e.what());
    }
  }
  // The other commands have returned by now, so this means that none was given. The help goes to
  // out like requested help, but the exit code is that of bad usage.
  if (!run->parsed()) {
    out << cli.help();
    return {std::nullopt, std::nullopt, std::nullopt, kExitUsage};
  }
  try {
    // Called only for a run, so defaults of its options cannot raise a complaint about another
    // command.
    Fill(raw, *run, options);
  } catch (const UsageProblem& p) {
    return usage(p.text);
  }
  options.gravity = !noGravity;
  return {options, std::nullopt, std::nullopt, kExitDone};
}

}  // namespace app
