/*
 * Takes the plot command from its words to a written chart or table. AddPlotCommand binds the
 * words to a PlotArguments, MakePlotOptions checks them and settles the charts, size, format and
 * output name, and RunPlot reads the trace, builds the whole result in memory and writes it. Wrong
 * words end in a PlotUsageError before a file is read; from RunPlot on, faults become a message on
 * err and an exit code.
 */
#include "app/plot/plot_command.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "app/common/exit_code.h"
#include "app/plot/plot_csv.h"
#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"

namespace app {
namespace {

// Built from PlotKindNames, so the help and the error text list the same names that
// MakePlotOptions looks up.
std::string KindList() {
  std::string names;
  for (const auto& [name, kind] : PlotKindNames()) names += (names.empty() ? "" : ", ") + name;
  return names;
}

std::string Lower(std::string s) {
  // std::tolower takes an int that must fit an unsigned char; without the inner cast a non-ASCII
  // byte could arrive as a negative value, which is undefined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Compares the files themselves, so two spellings of one path or a link to it count as the same.
// With ec given, a failed comparison, such as an output that does not exist yet, gives false
// instead of throwing.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

// RunPlot puts "a" or "an" before these words; a new or changed name needs its article checked
// there.
std::string_view FormatName(PlotOutput f) {
  return f == PlotOutput::kCsv ? "table" : f == PlotOutput::kSvg ? "SVG picture" : "PNG picture";
}

}  // namespace

// CLI11 keeps references to the fields of args and fills them while parsing, so args must outlive
// the parse. The returned subcommand belongs to cli.
CLI::App* AddPlotCommand(CLI::App& cli, PlotArguments& args) {
  CLI::App* plot = cli.add_subcommand(
      "plot",
      "Draw charts of a traced run (joint angles, distances, platform, mass) as PNG or "
      "SVG, or write their data as CSV");
  plot->footer(
      "Exit codes: 0 written, 1 it cannot be written, 2 bad usage, 3 a trace that cannot be "
      "read\n(file:line: ...). Joint angles are drawn unwrapped (a turn through 0 stays one "
      "curve);\nthe table holds them as the trace does.");
  plot->allow_extras();
  plot->add_option("TRACE", args.trace, "trace written by run --trace (.jsonl)")
      ->type_name("FILE")
      ->required();
  plot->add_option("-o,--output", args.output,
                   "the file to write: .png, .svg or .csv (default: the trace's name with .png, "
                   "or .csv with --csv); - with --csv: standard output")
      ->type_name("FILE");
  plot->add_option("--what", args.what,
                   fmt::format("the charts, in this order: {} or all (default all); a list "
                               "with commas or the option given again",
                               KindList()))
      ->type_name("LIST")
      ->delimiter(',');
  plot->add_option("--size", args.size, "size of the picture, WIDTHxHEIGHT px (default 1200x800)")
      ->type_name("WxH");
  plot->add_flag("--csv", args.csv, "write the charts' data as a table (CSV), whatever -o's name");
  plot->add_flag("--quiet,-q", args.quiet, "print nothing but errors");
  return plot;
}

PlotOptions MakePlotOptions(const PlotArguments& args) {
  PlotOptions o;
  if (args.trace.empty()) throw PlotUsageError("the trace needs a file name");
  o.trace = args.trace;
  o.quiet = args.quiet;

  // Case does not matter, and all adds every kind after those already named: "mass,all" gives
  // mass, joints, distances, platform, mass, and the pass for duplicates below drops the second
  // mass.
  for (const std::string& word : args.what) {
    const std::string w = Lower(word);
    if (w == "all") {
      for (const auto& [name, kind] : PlotKindNames()) o.kinds.push_back(kind);
      continue;
    }
    const auto& names = PlotKindNames();
    const auto it =
        std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == w; });
    if (it == names.end())
      throw PlotUsageError(fmt::format("--what '{}' is not a chart: {} or all", word, KindList()));
    o.kinds.push_back(it->second);
  }
  if (o.kinds.empty())
    for (const auto& [name, kind] : PlotKindNames()) o.kinds.push_back(kind);
  // A chart asked for twice is drawn once, where it was first named.
  std::vector<PlotKind> unique;
  for (PlotKind k : o.kinds)
    if (std::find(unique.begin(), unique.end(), k) == unique.end()) unique.push_back(k);
  o.kinds = unique;

  if (!args.size.empty()) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    // The trailing %c catches leftover text: "1200x800" fills three fields and passes,
    // "1200x800px" fills four and "1200x" two, and both are refused.
    const int n = std::sscanf(args.size.c_str(), "%d%c%d%c", &w, &x, &h, &rest);
    if (n != 3 || (x != 'x' && x != 'X') || w < kMinPlotSide || w > kMaxPlotSide ||
        h < kMinPlotSide || h > kMaxPlotSide) {
      throw PlotUsageError(
          fmt::format("--size '{}' is not WIDTHxHEIGHT with each side from {} to {} px", args.size,
                      kMinPlotSide, kMaxPlotSide));
    }
    o.width = w;
    o.height = h;
  }

  if (args.output.empty()) {
    // The picture lands beside the trace: run.jsonl gives run.png, or run.csv with --csv.
    o.output = o.trace;
    o.output.replace_extension(args.csv ? ".csv" : ".png");
    o.format = args.csv ? PlotOutput::kCsv : PlotOutput::kPng;
  } else {
    o.output = args.output;
    const std::string ext = Lower(o.output.extension().string());
    // Tested before the name, so --csv settles the format even for out.png, and it is the one way
    // to get - accepted as the output.
    if (args.csv) {
      o.format = PlotOutput::kCsv;
    } else if (args.output == "-") {
      throw PlotUsageError("-o - writes to standard output, which takes a table only: add --csv");
    } else if (ext == ".png") {
      o.format = PlotOutput::kPng;
    } else if (ext == ".svg") {
      o.format = PlotOutput::kSvg;
    } else if (ext == ".csv") {
      o.format = PlotOutput::kCsv;
    } else {
      throw PlotUsageError(fmt::format(
          "-o {}: the name says neither .png, .svg nor .csv (--csv writes a table under any "
          "name)",
          args.output));
    }
  }
  // Checked after the format is settled, because a table can come from --csv or from a .csv name
  // alone.
  if (o.format == PlotOutput::kCsv && !args.size.empty())
    throw PlotUsageError("--size is the size of a picture: a table has none");
  return o;
}

int RunPlot(const PlotOptions& options, std::ostream& out, std::ostream& err) {
  const bool toStdout = options.output == "-";
  // Must come before any writing, since the output replaces what is there. It also catches a
  // default name that equals the trace's, as with a trace called run.csv and --csv. For standard
  // output, "-" is no file to compare.
  if (!toStdout && SameFile(options.output, options.trace)) {
    err << fmt::format("error: {} would overwrite the trace; give another -o\n",
                       options.output.string());
    return kExitUsage;
  }
  try {
    const PlotData data = ReadPlotDataFile(options.trace, options.kinds);
    std::string bytes;
    switch (options.format) {
      case PlotOutput::kCsv:
        bytes = PlotCsv(data);
        break;
      case PlotOutput::kSvg:
        bytes = RenderPlot(data, PlotFormat::kSvg, options.width, options.height);
        break;
      case PlotOutput::kPng:
        bytes = RenderPlot(data, PlotFormat::kPng, options.width, options.height);
        break;
    }
    size_t curves = 0;
    for (const PlotChart& c : data.charts) {
      curves += c.series.size();
      // An empty chart is no failure: the rest is still written, and the warning goes to err even
      // with --quiet.
      if (c.series.empty())
        err << fmt::format(
            "warning: {}: nothing for the chart \"{}\" (no arm, or a trace without its values)\n",
            options.trace.string(), c.title);
    }
    if (toStdout) {
      out << bytes;
      // Flushing first brings a write error held back by buffering to light, so the stream's state
      // can decide the exit code. No summary follows here, as it would end up inside the table.
      out.flush();
      return out ? kExitDone : kExitFailed;
    }
    try {
      sim::WriteFileAtomically(options.output, bytes);
    } catch (const sim::InputError& e) {
      // Rethrown as another type because the outer handler takes sim::InputError for a bad trace;
      // this way a failed write gives kExitFailed rather than kExitBadInput.
      throw std::runtime_error(e.what());
    }
    if (!options.quiet) {
      std::string size = options.format == PlotOutput::kCsv
                             ? fmt::format("{} columns", curves + 1)
                             : fmt::format("{}x{} px", options.width, options.height);
      const char* article = options.format == PlotOutput::kSvg ? "an" : "a";
      out << fmt::format(
          "wrote {}: {} {} of {} chart{} ({} curves, {}), {} frames, {:.2f} s to "
          "{:.2f} s\n",
          options.output.string(), article, FormatName(options.format), data.charts.size(),
          data.charts.size() == 1 ? "" : "s", curves, size, data.t.size(), data.t.front(),
          data.t.back());
    }
    return kExitDone;
  } catch (const sim::InputError& e) {
    err << e.what() << "\n";
    return kExitBadInput;
  } catch (const std::exception& e) {
    err << "error: " << e.what() << "\n";
    return kExitFailed;
  }
}

}  // namespace app
