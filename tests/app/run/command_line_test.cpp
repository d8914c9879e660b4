/*
 * Checks how the arguments of vexa-sim become either the options of a run or an exit code with a
 * text. Parse hands the arguments to the parser within the test process and catches both output
 * streams, so no simulation starts and no file is needed. A test first looks at whether cli.run is
 * set: if so, it reads the options there, otherwise it goes by the exit code and the caught text.
 * Help and version end with 0, and bad usage with 2 and a message on the error stream.
 */
#include "app/run/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// What the parser returned, together with what it wrote. The run in cli is set only when there is
// something to run, so test it before reading through it.
struct Parsed {
  app::CommandLine cli;
  std::string out, err;
};

// Takes the arguments as a user types them after the program name. The vector is a copy, so the
// name can be put in front as argv[0] without changing the caller's list, which the table tests
// read again afterwards.
Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "vexa-sim");
  std::ostringstream out, err;
  // The texts start empty and are filled in below, because the streams hold their output only once
  // the parser has returned. The array has no null pointer at its end, unlike the argv of main, so
  // the count alone bounds it.
  Parsed p{app::ParseCommandLine(static_cast<int>(args.size()), args.data(), out, err), "", ""};
  p.out = out.str();
  p.err = err.str();
  return p;
}

// One call gives the options together, which also shows that none swallows the argument after its
// own value.
TEST(CommandLine, RunWithEveryOption) {
  const Parsed p =
      Parse({"run",     "a.scn",        "--script",   "s.vxs",    "--duration", "12.5",
             "--dt",    "0.02",         "--save",     "out.scn",  "--trace",    "t.jsonl",
             "--quiet", "--no-gravity", "--hud-png",  "h-%t.png", "--at",       "2",
             "--at",    "0.5",          "--hud-size", "800x600"});
  // Has to stop the test on failure, since the next line reads through cli.run.
  ASSERT_TRUE(p.cli.run) << p.err;
  const app::RunOptions& o = *p.cli.run;
  EXPECT_EQ(o.scenario, "a.scn");
  EXPECT_EQ(o.script, "s.vxs");
  EXPECT_EQ(o.duration, 12.5);
  EXPECT_EQ(o.dt, 0.02);
  EXPECT_EQ(o.save, "out.scn");
  EXPECT_EQ(o.trace, "t.jsonl");
  EXPECT_TRUE(o.quiet);
  EXPECT_FALSE(o.gravity);
  EXPECT_EQ(o.hudPng, "h-%t.png");
  // The times stay in the order given, 2 before 0.5: the parser does not sort them.
  EXPECT_EQ(o.hudAt, (std::vector<double>{2, 0.5}));
  EXPECT_EQ(o.hudWidth, 800);
  EXPECT_EQ(o.hudHeight, 600);
}

// A repeatable option that took a list of values would swallow a.scn as a second time after 5.
// Here the scenario stands between two uses of --at, and both times must still be gathered.
TEST(CommandLine, EachAtTakesOneTimeAndLeavesTheScenarioAlone) {
  const Parsed p = Parse({"run", "--hud-png", "h-%t.png", "--at", "5", "a.scn", "--at", "6"});
  ASSERT_TRUE(p.cli.run) << p.err;
  EXPECT_EQ(p.cli.run->scenario, "a.scn");
  EXPECT_EQ(p.cli.run->hudAt, (std::vector<double>{5, 6}));
}

TEST(CommandLine, DefaultsRunTheDemo) {
  const Parsed p = Parse({"run"});
  ASSERT_TRUE(p.cli.run);
  // Left unset instead of filled with a default, so that whoever plans the run can tell a value
  // not given from one that was.
  EXPECT_FALSE(p.cli.run->scenario);
  EXPECT_FALSE(p.cli.run->duration);
  EXPECT_FALSE(p.cli.run->dt);  // the script's step, else 1/60, when the run is planned
  EXPECT_TRUE(p.cli.run->gravity);
}

TEST(CommandLine, HelpAndVersionExitZero) {
  const Parsed help = Parse({"--help"});
  EXPECT_FALSE(help.cli.run);
  EXPECT_EQ(help.cli.exitCode, 0);
  EXPECT_NE(help.out.find("gravity of the body it orbits"), std::string::npos) << help.out;
  const Parsed runHelp = Parse({"run", "--help"});
  EXPECT_NE(runHelp.out.find("--no-gravity"), std::string::npos) << runHelp.out;
  const Parsed version = Parse({"--version"});
  EXPECT_EQ(version.cli.exitCode, 0);
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with the program's name.
  EXPECT_EQ(version.out.rfind("vexa-sim ", 0), 0u);
}

// Covers values out of range, values that are no number, options that need another one or exclude
// each other, misspelt names, and missing or surplus arguments. All must leave cli.run unset.
TEST(CommandLine, BadUsageExitsTwoWithAMessage) {
  struct Case {
    std::vector<const char*> args;
    // Looked for anywhere in the error text. For --dt abc only the "error: " is asked for, while
    // texts that end in a newline also fix where the line stops.
    const char* message;
  } cases[] = {
      {{"run", "--dt", "0"}, "--dt 0 is out of range"},
      {{"run", "--dt", "1.5"}, "--dt 1.5 is out of range"},
      {{"run", "--dt", "-0.1"}, "--dt -0.1 is out of range"},
      {{"run", "--dt", "abc"}, "error: "},
      {{"run", "--duration", "0"}, "--duration 0 is out of range"},
      {{"run", "--duration", "86401"}, "--duration 86401 is out of range"},
      {{"run", "--dt", "0.00005"},
       "--dt 0.00005 is out of range: the step must be at least 0.0001 s"},
      {{"run", "--duration", "nan"}, "--duration 'nan' is not a number of seconds"},
      {{"run", "--save", ""}, "--save needs a file name"},
      {{"run", "--trace", ""}, "--trace needs a file name"},
      {{"run", "--trace", "t.jsonl", "--trace-every", "0"},
       "--trace-every 0 must be a whole number"},
      {{"run", "--trace", "t.jsonl", "--trace-every", "2.5"}, "--trace-every 2.5 must be a whole"},
      {{"run", "--trace", "t.jsonl", "--trace-interval", "-1"},
       "--trace-interval -1 is out of range"},
      {{"run", "--trace-every", "10"}, "--trace-every thins the trace: it needs --trace FILE"},
      {{"run", "--trace", "t", "--trace-every", "2", "--trace-interval", "1"},
       "error: --trace-every and --trace-interval both thin the trace: give one of them\n"},
      {{"run", "--bogus"}, "error: unknown option '--bogus'\n"},
      {{"fly"}, "error: unknown command 'fly' (the commands are run, view, live and plot)\n"},
      // A slip gets the name meant.
      {{"run", "--scrpt", "s.vxs"}, "error: unknown option '--scrpt' (did you mean --script?)\n"},
      {{"run", "--duraton=5"}, "error: unknown option '--duraton' (did you mean --duration?)\n"},
      {{"rnu"}, "error: unknown command 'rnu' (did you mean run?)\n"},
      {{"view", "t.jsonl", "--refrence", "X"},
       "error: unknown option '--refrence' (did you mean --reference?)\n"
       "Run 'vexa-sim view --help' for usage.\n"},
      {{"run", "--timeline", "ful"},
       "error: --timeline 'ful' is neither brief nor full (did you "
       "mean full?)\n"},
      {{"run", "a.scn", "b.scn"}, "error: unexpected argument 'b.scn'\n"},
      {{"run", "--dt"}, "error: --dt needs a value\n"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_FALSE(p.cli.run);
    // The last argument labels a failure. The case without arguments has none, and back() on an
    // empty vector is undefined, hence the check.
    EXPECT_EQ(p.cli.exitCode, 2) << (c.args.empty() ? "" : c.args.back());
    EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
    // The empty test must come first, as it guards args[0]. Making a std::string compares the
    // letters and not the pointers. The view case carries its own usage hint in its message, so
    // only the run cases are checked here.
    if (!c.args.empty() && std::string(c.args[0]) == "run") {
      EXPECT_NE(p.err.find("Run 'vexa-sim run --help' for usage."), std::string::npos) << p.err;
    }
  }
}

// The help of each command tells its own story in its own words: the run's lists every
// script verb and the keys; the view's says nothing of runs; no parser's word shows.
TEST(CommandLine, EachHelpListsWhatItsCommandTakes) {
  struct Case {
    std::vector<const char*> args;
    // Blanks at the end of a text count in the search: "TEXT  " bars the word only where two
    // spaces follow it, while the view's help may not hold TEXT at all.
    std::vector<const char*> present, absent;
  } cases[] = {
      {{"run", "--help"},
       {"thrust VESSEL INDEX LEVEL S", "dialog VESSEL ACTION", "editor VESSEL PAGE ACTION",
        "spin CONTROL up|down", "create VESSEL CLASS near OTHER X Y Z", "NUMPAD_MULTIPLY",
        "KP_SUBTRACT", "LCONTROL+SPACE", "bankright", "G approach and\n  grapple the closest",
        "--timeline brief|full", "--trace-every N  "},
       {"Excludes", "TEXT  ", "REQUIRED"}},
      {{"view", "--help"},
       {"Usage: vexa-sim view [OPTIONS] TRACE\n", "TRACE FILE ", "-o,--output FILE",
        "--reference VESSEL", "0 the page is written"},
       {"Script lines", "duration", "TEXT", "REQUIRED", "130 or 143"}},
      {{"--help"}, {"'vexa-sim run --help' lists the script verbs and the keys"}, {"TEXT"}},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_EQ(p.cli.exitCode, 0);
    for (const char* text : c.present)
      EXPECT_NE(p.out.find(text), std::string::npos) << text << "\n" << p.out;
    for (const char* text : c.absent)
      EXPECT_EQ(p.out.find(text), std::string::npos) << text << "\n" << p.out;
  }
}

// Full is the exception: leaving the option out and asking for brief must give the same flag.
TEST(CommandLine, TimelineIsBriefUnlessAskedFull) {
  EXPECT_FALSE(Parse({"run"}).cli.run->fullTimeline);
  EXPECT_FALSE(Parse({"run", "--timeline", "brief"}).cli.run->fullTimeline);
  EXPECT_TRUE(Parse({"run", "--timeline", "full"}).cli.run->fullTimeline);
}

// Two separate parses, because giving both ways of thinning at once is an error. Each also names a
// trace file, without which --trace-every is refused.
TEST(CommandLine, TraceThinning) {
  const Parsed every = Parse({"run", "--trace", "t.jsonl", "--trace-every", "60"});
  ASSERT_TRUE(every.cli.run) << every.err;
  EXPECT_EQ(every.cli.run->traceEvery, 60);
  const Parsed interval = Parse({"run", "--trace", "t.jsonl", "--trace-interval", "0.5"});
  ASSERT_TRUE(interval.cli.run) << interval.err;
  EXPECT_EQ(interval.cli.run->traceInterval, 0.5);
}

}  // namespace
