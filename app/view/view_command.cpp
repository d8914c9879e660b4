/*
 * Runs the view command: loads the viewer parts, reads the trace, builds the page data, composes
 * one HTML text and writes it, turning each outcome into an exit code. The trace is read twice,
 * once as a recorded run and once for the plots.
 */
#include "app/view/view_command.h"

#include <fmt/format.h>

#include <system_error>

#include "app/common/exit_code.h"
#include "app/plot/plot_json.h"
#include "app/trace/trace_reader.h"
#include "app/view/page_codec.h"
#include "app/view/view_data.h"
#include "app/view/view_page.h"
#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"
#include "sim/engine/scenario_io.h"

namespace app {
namespace {

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  // The overload with an error code returns false instead of throwing, so an output that does not
  // exist yet counts as a different file.
  return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

std::filesystem::path DefaultPagePath(const std::filesystem::path& trace) {
  std::filesystem::path page = trace;
  // run.jsonl gives run.html. A trace that already ends in .html gives its own name, which RunView
  // then refuses.
  page.replace_extension(".html");
  return page;
}

int RunView(const ViewOptions& options, const DataPaths& paths, std::ostream& out,
            std::ostream& err) {
  const std::filesystem::path output = options.output.value_or(DefaultPagePath(options.trace));
  if (SameFile(output, options.trace)) {
    err << fmt::format("error: the page {} would overwrite the trace; give another -o\n",
                       output.string());
    return kExitUsage;
  }
  try {
    // The parts first: without them there is nothing to write, however good the trace.
    const ViewerParts parts = LoadViewerParts(paths.viewerDir);
    const RecordedRun run = ReadTraceFile(options.trace);
    PageSettings settings;
    settings.reference = options.reference;
    settings.meshDir = paths.dataRoot / "meshes";
    // The plots panel's charts, read by the same code as `vexa-sim plot`.
    std::vector<PlotKind> kinds;
    for (const auto& [name, kind] : PlotKindNames()) kinds.push_back(kind);
    settings.plots = PlotPageData(ReadPlotDataFile(options.trace, kinds));
    PageData page = MakePageData(run, settings, options.trace.string());
    // Printed before the page is composed and written, so the warnings are out even when a later
    // step fails.
    for (const std::string& w : page.warnings) err << "warning: " << w << "\n";
    const std::string html =
        ComposePage(parts, options.trace.filename().string(), PackedPageData(page.data).dump());
    try {
      sim::WriteFileAtomically(output, html);
    } catch (const sim::InputError& e) {
      // Rethrown as another type so that a failed write ends in kExitFailed; as an InputError it
      // would reach the handler below that reports a bad trace.
      throw std::runtime_error(e.what());
    }
    if (!options.quiet) {
      // The frame count is that of the page after thinning, while the times are the trace's first
      // and last; MB means 1e6 bytes.
      out << fmt::format("wrote {}: {} frames, {:.2f} s to {:.2f} s, seen from {}, {:.1f} MB\n",
                         output.string(), page.frames, run.frames.front().t, run.frames.back().t,
                         page.reference, static_cast<double>(html.size()) / 1e6);
    }
    return kExitDone;
  } catch (const sim::InputError& e) {
    err << "error: " << e.what() << "\n";
    return kExitBadInput;
  } catch (const std::exception& e) {
    err << "error: " << e.what() << "\n";
    return kExitFailed;
  }
}

}  // namespace app
