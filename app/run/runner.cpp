#include "app/run/runner.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <variant>

#include "app/run/arm_block_check.h"
#include "app/run/arm_observer.h"
#include "app/run/arm_rest.h"
#include "app/run/dialog_watch.h"
#include "app/run/hud_pictures.h"
#include "app/run/interrupt.h"
#include "app/run/progress_bar.h"
#include "app/run/recorded_script.h"
#include "app/trace/hud_trace.h"
#include "app/trace/timeline.h"
#include "app/trace/trace_writer.h"
#include "app/trace/world_view.h"
#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"
#include "sim/engine/world.h"
#include "sim/files/scenario_document.h"
#include "sim/hud/hud_display.h"
#include "sim/input/input.h"
#include "sim/input/script.h"
#include "sim/play/dialog_actions.h"
#include "sim/play/script_player.h"
#include "sim/windows/window_service.h"
#include "sim/world/vessel.h"

namespace app {
namespace {

// Without a set length a run lasts until the script has ended and the arms have come to
// rest: at least kAfterLastEvent past the script's last event (kWithoutScript without a
// script), until no arm has moved for kRestTime, and at most kMostPastLastEvent past the
// last event.
constexpr double kWithoutScript = 10.0;       // s
constexpr double kAfterLastEvent = 2.0;       // s, in which the last event's effect shows
constexpr double kRestTime = 0.5;             // s, longer than the timeline's stop lines take
constexpr double kMostPastLastEvent = 600.0;  // s

// How long a FIFO the run writes waits for a process to read it, s.
constexpr double kFifoWait = 5.0;

// The module's notifications to its dialogs that the trace keeps.
constexpr UINT kFirstTracedMessage = WM_APP + 1;
constexpr UINT kLastTracedMessage = WM_APP + 8;

// The end of a run without a set length.
struct OpenEnd {
  double lastEvent = 0;  // s: when the script's last event has ended (0 without a script)
  double earliest = 0;   // s: the run lasts at least this long
};

// The scenario, the script and the run's length after the defaults.
struct Plan {
  std::filesystem::path scenario;
  std::optional<sim::Script> script;
  double dt = kDefaultStep;        // s
  double duration = 0;             // s: the run's length, or with an open end its longest
  long frames = 0;                 // of the run, or with an open end the most it may take
  std::optional<OpenEnd> openEnd;  // none: the run takes all its frames
};

// Without its data the stand-in can make no vessel: say where it looked.
void CheckDataRoot(const DataPaths& paths) {
  std::error_code ec;
  const std::filesystem::path classes = paths.dataRoot / "config" / "vessels";
  if (std::filesystem::is_directory(classes, ec)) return;
  throw sim::InputError(
      {paths.dataRoot.string(), 0,
       fmt::format("no data here: the folder '{}' is missing (set VEXA_DATA_ROOT to the folder "
                   "that holds config/, meshes/, scenarios/ and resources/)",
                   classes.string())});
}

// The line of the event that ends last (for messages about the script's length).
int LastEventLine(const sim::Script& script) {
  int line = 0;
  double end = -1;
  for (const sim::ScriptEvent& e : script.events) {
    const double eventEnd = sim::EventEnd(e);
    if (eventEnd >= end) {
      end = eventEnd;
      line = e.line;
    }
  }
  return line;
}

// The step: --dt, else the script's "dt", else the default. A script's step out of range
// is an error at its line, as --dt's is on the command line.
double StepOf(const RunOptions& options, const sim::Script* script) {
  if (options.dt) return *options.dt;
  if (!script || !script->dt) return kDefaultStep;
  const double dt = script->dt->value;
  if (!(dt >= kMinStep && dt <= kMaxStep)) {
    throw sim::InputError({script->file, script->dt->line,
                           fmt::format("dt {:g} is out of range: the step must be at least {:g} s "
                                       "and at most {:g} s",
                                       dt, kMinStep, kMaxStep)});
  }
  return dt;
}

// A script's own length, checked as --duration is.
double ScriptDuration(const sim::Script& script) {
  const double duration = script.duration->value;
  if (!(duration <= kMaxDuration)) {
    throw sim::InputError({script.file, script.duration->line,
                           fmt::format("duration {:g} is out of range: above 0 and at most {:g} s",
                                       duration, kMaxDuration)});
  }
  return duration;
}

// The script's end and the pictures asked for: the run must reach both.
OpenEnd OpenEndOf(const RunOptions& options, const sim::Script* script) {
  OpenEnd end;
  if (script && !script->events.empty()) {
    end.lastEvent = script->EndTime();
    end.earliest = end.lastEvent + kAfterLastEvent;
    if (end.lastEvent > kMaxDuration) {
      throw sim::InputError({script->file, LastEventLine(*script),
                             fmt::format("the script runs to {:g} s, past the longest run of {:g} "
                                         "s (give --duration to stop earlier)",
                                         end.lastEvent, kMaxDuration)});
    }
  } else {
    end.earliest = kWithoutScript;
  }
  for (double t : options.hudAt) end.earliest = std::max(end.earliest, t);
  end.earliest = std::min(end.earliest, kMaxDuration);
  return end;
}

Plan MakePlan(const RunOptions& options, const DataPaths& paths) {
  CheckDataRoot(paths);
  Plan plan;
  plan.scenario = options.scenario ? paths.FindInput(*options.scenario) : paths.DemoScenario();
  if (options.script) {
    plan.script = sim::LoadScript(paths.FindInput(*options.script));
  } else if (!options.scenario) {
    plan.script = sim::LoadScript(paths.DemoScript());
  }
  const sim::Script* script = plan.script ? &*plan.script : nullptr;
  plan.dt = StepOf(options, script);
  if (options.duration) {
    plan.duration = *options.duration;
  } else if (script && script->duration) {
    plan.duration = ScriptDuration(*script);
  } else {
    plan.openEnd = OpenEndOf(options, script);
    plan.duration =
        std::min(std::max(plan.openEnd->lastEvent + kMostPastLastEvent, plan.openEnd->earliest),
                 kMaxDuration);
  }
  plan.frames = FrameCount(plan.duration, plan.dt);
  if (plan.frames <= kMaxFrames) return plan;

  // Too many frames: what set the length or the step says so.
  if (plan.openEnd) {
    const long needed = FrameCount(plan.openEnd->earliest, plan.dt);
    if (needed <= kMaxFrames) {
      plan.frames = kMaxFrames;  // the wait for the arms is cut short by the frame limit
      plan.duration = static_cast<double>(kMaxFrames) * plan.dt;
      return plan;
    }
    if (script && !script->events.empty()) {
      throw sim::InputError({script->file, LastEventLine(*script),
                             fmt::format("the script runs to {:g} s, {} frames of {:g} s, past the "
                                         "limit of {} frames (give --duration, or a longer --dt)",
                                         plan.openEnd->lastEvent, needed, plan.dt, kMaxFrames)});
    }
  }
  const sim::ScriptSetting* setting = script && !options.dt && script->dt ? &*script->dt
                                      : script && !options.duration && script->duration
                                          ? &*script->duration
                                          : nullptr;
  const std::string what =
      fmt::format("{:g} s at a step of {:g} s makes {} frames, past the limit of {} frames",
                  plan.duration, plan.dt, plan.frames, kMaxFrames);
  if (setting) throw sim::InputError({script->file, setting->line, "the run of " + what});
  throw UsageError("the run of " + what + " (a longer --dt or a shorter --duration)");
}

// A file the run writes, and what asked for it: an option or a script's line.
struct Output {
  std::string what;  // "--save out.scn", "s.vxs:3: save out.scn"
  std::filesystem::path file;
  // Outputs of one kind may name one file: a script that saves twice to it wants the later
  // save; a picture asked for at two times of the same name is the later one.
  std::string kind;
};

class Run {
 public:
  Run(const RunOptions& options, const DataPaths& paths, std::ostream& out, std::ostream& err)
      : options_(options),
        paths_(paths),
        err_(err),
        progress_(stderr, 0, false),
        timeline_(
            options.quiet ? nullptr : &out, [this] { progress_.Clear(); }, options.fullTimeline),
        out_(out) {}

  int Execute();

 private:
  void PlayEventsUntil(double simt);
  void Play(const sim::ScriptEvent& e);
  bool Observe(long frame);
  void FillTraceFrame(size_t arms);
  bool ArmsHaveSettled() const;
  void SayWhyTheWaitEnded();
  void ReportWarnings();
  void ReportNewWarnings();
  void CheckArmBlocks();
  void Save(const std::filesystem::path& file, const sim::ScriptEvent& from);
  void SetUpHud();
  void CheckOutputs();
  void CheckOutputsApart(const std::vector<Output>& outputs) const;
  void RemoveStaleTemporaries(const std::vector<Output>& outputs);
  void OpenTrace();
  bool TraceDue(long frame, bool last);
  void WriteTrace(const TraceFrame& frame);
  std::optional<std::string> FinishOutputs();
  void PrintSummary(double wallSeconds, int signal, size_t vessels);
  std::string FocusName() const;
  void Warn(const std::string& text);

  const RunOptions& options_;
  const DataPaths& paths_;
  std::ostream& err_;
  ProgressBar progress_;
  Timeline timeline_;
  std::ostream& out_;
  Plan plan_;
  std::unique_ptr<sim::World> world_;
  std::unique_ptr<TraceWriter> trace_;
  std::unique_ptr<HudPictures> pictures_;
  double nextTraceTime_ = 0;  // s, with --trace-interval
  ArmObserver observer_;
  ArmRest rest_;
  bool settled_ = false;              // the run ended as its arms had come to rest
  std::set<std::string> unreadArms_;  // arms without the read-only export, warned about once
  DialogWatch dialogs_;
  // What the frames read, kept from one frame to the next so that their lists and strings
  // keep their storage: the arms seen in this frame (the first ones of arms_) and the trace.
  struct SeenArm {
    const sim::Vessel* vessel = nullptr;
    ArmState state;
  };
  std::vector<SeenArm> arms_;
  ArmReader armReader_;
  MassReader masses_;
  TraceFrame frame_;
  size_t nextEvent_ = 0;
  size_t warningsShown_ = 0;
  int warnings_ = 0;
  int saves_ = 0;
  long framesDone_ = 0;
  std::optional<std::string> traceFailure_;  // why tracing stopped before the run's end
};

void Run::Warn(const std::string& text) {
  progress_.Clear();
  err_ << "warning: " << text << "\n";
  ++warnings_;
}

void Run::ReportWarnings() {
  if (warningsShown_ < world_->Warnings().Items().size()) ReportNewWarnings();
}

void Run::ReportNewWarnings() {
  const auto& items = world_->Warnings().Items();
  for (; warningsShown_ < items.size(); ++warningsShown_) Warn(items[warningsShown_].Text());
}

// What each arm will make of its block, told before the first frame (the arm says nothing).
void Run::CheckArmBlocks() {
  const sim::ScenarioDocument& doc = world_->Document();
  std::vector<std::string> vessels;
  for (const sim::ShipEntry& ship : doc.Ships()) vessels.push_back(ship.name);
  for (const sim::ShipEntry& ship : doc.Ships()) {
    const sim::Vessel* v = world_->FindByName(ship.name);
    if (v == nullptr || !IsArm(*v)) continue;
    for (const sim::Diagnostic& d : CheckArmBlock(ship, doc.FileName(), vessels)) Warn(d.Text());
  }
}

std::string Run::FocusName() const {
  const sim::Vessel* focus = world_->Focus();
  return focus ? focus->Name() : std::string();
}

void Run::Save(const std::filesystem::path& file, const sim::ScriptEvent& from) {
  try {
    world_->SaveScenario(file);
    ++saves_;
    timeline_.Add(world_->SimTime(), "", fmt::format("saved {}", file.string()));
  } catch (const std::exception& e) {
    // The target is left as it was; the run goes on.
    Warn(fmt::format("{}:{}: {}", plan_.script->file, from.line, e.what()));
  }
}

// A file the run writes that cannot be written fails the run (exit 1), not its input.
template <class Write>
void AsOutput(Write write) {
  try {
    write();
  } catch (const sim::InputError& e) {
    throw std::runtime_error(e.what());
  }
}

std::vector<Output> OutputsOf(const RunOptions& options, const sim::Script* script) {
  std::vector<Output> outputs;
  auto option = [&](const char* name, const std::optional<std::filesystem::path>& file) {
    if (file) outputs.push_back({fmt::format("{} {}", name, file->string()), *file, name});
  };
  option("--save", options.save);
  option("--trace", options.trace);
  option("--record", options.record);
  if (options.hudPng) {
    if (options.hudAt.empty()) option("--hud-png", options.hudPng);
    for (double t : options.hudAt) {
      const std::filesystem::path file = HudPictures::FileFor(*options.hudPng, t);
      outputs.push_back({fmt::format("--hud-png {} (--at {:g})", options.hudPng->string(), t), file,
                         "--hud-png"});
    }
  }
  if (!script) return outputs;
  for (const sim::ScriptEvent& e : script->events) {
    const std::string line = fmt::format("{}:{}: ", script->file, e.line);
    if (const auto* save = std::get_if<sim::SaveEvent>(&e.action)) {
      outputs.push_back({line + "save " + save->file.string(), save->file, "save"});
    } else if (const auto* picture = std::get_if<sim::HudPictureEvent>(&e.action)) {
      outputs.push_back({line + "hud png " + picture->file.string(), picture->file, "hud png"});
    } else if (const auto* dialog = std::get_if<sim::DialogActionEvent>(&e.action);
               dialog && dialog->verb == sim::DialogVerb::Picture) {
      outputs.push_back({line + dialog->Script(), dialog->file, "dialog png"});
    }
  }
  return outputs;
}

// Two outputs on one file would overwrite each other, and the run would say it succeeded:
// refused before the first frame, whatever the spelling of the path or a link to it.
void Run::CheckOutputsApart(const std::vector<Output>& outputs) const {
  std::vector<sim::OutputIdentity> ids;
  for (const Output& o : outputs) ids.push_back(sim::IdentifyOutput(o.file));
  for (size_t i = 0; i < outputs.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (outputs[i].kind == outputs[j].kind || !sim::SameFile(ids[i], ids[j])) continue;
      throw std::runtime_error(fmt::format(
          "{} and {} are one file: the one written last would replace the other (give each "
          "its own file)",
          outputs[j].what, outputs[i].what));
    }
  }
}

// A run that was killed leaves its temporary files behind: the next run to write the same
// outputs removes those whose process is gone.
void Run::RemoveStaleTemporaries(const std::vector<Output>& outputs) {
  std::set<std::filesystem::path> done;
  for (const Output& o : outputs) {
    for (const sim::StaleTemporary& t : sim::RemoveStaleTemporaries(o.file)) {
      if (!done.insert(t.file).second) continue;
      Warn(
          fmt::format("{}: removed the temporary file '{}' that process {}, which has ended, "
                      "left",
                      o.file.string(), t.file.filename().string(), t.pid));
    }
  }
}

// Every file the run will write is checked before the first frame, so that a long run does
// not end in "cannot write".
void Run::CheckOutputs() {
  const std::pair<const char*, const std::optional<std::filesystem::path>*> options[] = {
      {"--save", &options_.save},
      {"--trace", &options_.trace},
      {"--record", &options_.record},
      {"--hud-png", &options_.hudPng}};
  for (const auto& [name, path] : options) {
    if (!*path) continue;
    if (auto problem = sim::OutputPathProblem(**path)) {
      throw std::runtime_error(fmt::format("{} {}: {}", name, (*path)->string(), *problem));
    }
  }
  if (plan_.script) {
    for (const sim::ScriptEvent& e : plan_.script->events) {
      const auto* save = std::get_if<sim::SaveEvent>(&e.action);
      if (!save) continue;
      if (auto problem = sim::OutputPathProblem(save->file)) {
        throw sim::InputError({plan_.script->file, e.line,
                               fmt::format("save {}: {}", save->file.string(), *problem)});
      }
    }
  }
  const std::vector<Output> outputs = OutputsOf(options_, plan_.script ? &*plan_.script : nullptr);
  CheckOutputsApart(outputs);
  RemoveStaleTemporaries(outputs);
}

void Run::OpenTrace() {
  if (!options_.trace) return;
  AsOutput([&] { trace_ = std::make_unique<TraceWriter>(*options_.trace); });
  nextTraceTime_ = options_.traceInterval.value_or(0.0);
}

// Every frame, every Nth frame, or the first frame past each multiple of the interval;
// the last frame always (also the last of an interrupted run), so that the trace ends
// where the run ends.
bool Run::TraceDue(long frame, bool last) {
  if (last || InterruptGuard::Received() != 0) return true;
  if (options_.traceEvery) return (frame + 1) % *options_.traceEvery == 0;
  if (options_.traceInterval) {
    const double simt = world_->SimTime();
    if (simt + kTimeSlack < nextTraceTime_) return false;
    const double step = *options_.traceInterval;
    nextTraceTime_ = (std::floor(simt / step + kTimeSlack) + 1.0) * step;
    return true;
  }
  return true;
}

// A trace that cannot be written stops, and the run goes on to write its other files: the
// trace is left as it was (a regular file) and the run fails at its end.
void Run::WriteTrace(const TraceFrame& frame) {
  try {
    trace_->Write(frame, &timeline_);
  } catch (const sim::InputError& e) {
    traceFailure_ =
        fmt::format("{} (the trace, at {:.2f} s: tracing stopped there)", e.what(), frame.t);
    trace_.reset();
    progress_.Clear();
    err_ << "error: " << *traceFailure_ << "; the run goes on to write its other files\n";
  }
}

// The results of the run, also after an interrupt. The save the user asked for on the
// command line is the run's result: failing it fails the run (a save inside a script
// only warns, as the simulator would carry on).
// Each is written even when one before it failed (or the trace failed during the run); the
// first failure then fails the run.
std::optional<std::string> Run::FinishOutputs() {
  std::optional<std::string> failure;
  auto attempt = [&](auto write) {
    try {
      write();
    } catch (const sim::InputError& e) {
      if (!failure) failure = e.what();
    }
  };
  if (options_.save) {
    attempt([&] {
      world_->SaveScenario(*options_.save);
      ++saves_;
      timeline_.Add(world_->SimTime(), "", fmt::format("saved {}", options_.save->string()));
    });
  }
  if (options_.record) {
    attempt([&] {
      sim::WriteFileAtomically(*options_.record,
                               RecordedScript(world_->GetInput().Record(), framesDone_, plan_.dt));
    });
  }
  if (trace_) attempt([&] { trace_->Finish(); });
  if (!failure) failure = traceFailure_;
  return failure;
}

std::string Counted(long n, const char* thing) {
  return fmt::format("{} {}{}", n, thing, n == 1 ? "" : "s");
}

void Run::PrintSummary(double wallSeconds, int signal, size_t vessels) {
  std::string summary =
      fmt::format("{}, {:.2f} s simulated in {:.2f} s, {}, {}, {}", Counted(framesDone_, "frame"),
                  world_->SimTime(), wallSeconds, Counted(static_cast<long>(vessels), "vessel"),
                  Counted(saves_, "save"), Counted(warnings_, "warning"));
  if (signal != 0) summary += fmt::format(", interrupted at {:.2f} s", world_->SimTime());
  out_ << summary << "\n";
  out_.flush();
}

// What the timeline says of an input event played now (for key, hold and manual: the
// focus vessel that receives it).
TimelineEntry EventEntry(const sim::ScriptAction& action, std::string focus) {
  return std::visit(
      [&](const auto& a) -> TimelineEntry {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, sim::KeyPressEvent>) {
          return {0, focus, "key " + sim::KeyChordName(a.chord)};
        } else if constexpr (std::is_same_v<T, sim::KeyHoldEvent>) {
          return {0, focus,
                  fmt::format("hold {} for {:g} s", sim::KeyChordName(a.chord), a.seconds)};
        } else if constexpr (std::is_same_v<T, sim::ManualEvent>) {
          return {0, focus,
                  fmt::format("manual {} {:g} for {:g} s", sim::ManualGroupName(a.group), a.level,
                              a.seconds)};
        } else if constexpr (std::is_same_v<T, sim::FocusEvent>) {
          return {0, a.vessel, "takes the input focus"};
        } else if constexpr (std::is_same_v<T, sim::DeleteEvent>) {
          return {0, a.vessel, "deleted"};
        } else if constexpr (std::is_same_v<T, sim::CreateEvent>) {
          return {0, a.vessel, fmt::format("created ({}) near {}", a.className, a.near)};
        } else if constexpr (std::is_same_v<T, sim::HudEvent>) {
          return {0, focus, a.on ? "head-up display on" : "head-up display off"};
        } else if constexpr (std::is_same_v<T, sim::ViewEvent>) {
          return {
              0, focus,
              fmt::format("view turned {:g} deg right, {:g} deg up", a.azimuthDeg, a.elevationDeg)};
        } else if constexpr (std::is_same_v<T, sim::ThrustEvent>) {
          return {0, a.vessel,
                  fmt::format("thruster {} at {:g} for {:g} s", a.index, a.level, a.seconds)};
        } else if constexpr (std::is_same_v<T, sim::MfdEvent>) {
          const char* side = a.mfd == MFD_LEFT ? "left" : "right";
          return {0, "",
                  a.mode == MFD_NONE ? fmt::format("{} MFD closed", side)
                                     : fmt::format("{} MFD opened in mode {}", side, a.mode)};
        } else {
          return {};
        }
      },
      action);
}

// The operator's ways of sending an arm to its closest object: its G key (Shift held, the
// arm takes no key), and the dialog's button for it.
bool AsksForApproach(const sim::ScriptAction& action) {
  if (const auto* key = std::get_if<sim::KeyPressEvent>(&action)) {
    return key->chord.key == OAPI_KEY_G && key->chord.modifiers.empty();
  }
  return false;
}
bool AsksForApproach(const sim::DialogActionEvent& a) {
  const bool press = a.verb == sim::DialogVerb::Click || a.verb == sim::DialogVerb::Tick;
  return press && a.page.empty() && (a.control == "IDC_GRAPPLE_CLOSEST" || a.control == "1039");
}

void Run::Play(const sim::ScriptEvent& e) {
  const double now = world_->SimTime();
  if (const auto* save = std::get_if<sim::SaveEvent>(&e.action)) return Save(save->file, e);
  if (const auto* note = std::get_if<sim::PrintEvent>(&e.action)) {
    return timeline_.Add(now, "", note->text);
  }
  if (const auto* picture = std::get_if<sim::HudPictureEvent>(&e.action)) {
    return pictures_->AddFromScript(picture->file,
                                    fmt::format("{}:{}", plan_.script->file, e.line));
  }
  const std::string focus = FocusName();
  // A dialog action is told as it is asked for, before it changes what it names.
  std::string dialogText;
  if (const auto* action = std::get_if<sim::DialogActionEvent>(&e.action)) {
    dialogText = DescribeDialogAction(*world_, *action);
    dialogs_.Played(*action);
  }
  try {
    sim::PlayInputEvent(*world_, *plan_.script, e);
  } catch (const sim::InputError& error) {
    Warn(error.what());  // as the simulator would, the run goes on
    return;
  }
  if (const auto* action = std::get_if<sim::DialogActionEvent>(&e.action)) {
    if (AsksForApproach(*action)) observer_.ExpectApproach(action->vessel);
    return timeline_.Add(now, action->vessel, dialogText);
  }
  if (AsksForApproach(e.action)) observer_.ExpectApproach(focus);
  TimelineEntry entry = EventEntry(e.action, focus);
  timeline_.Add(now, std::move(entry.vessel), std::move(entry.text));
}

void Run::SetUpHud() {
  sim::HudSettings& settings = world_->Hud().Settings();
  if (options_.hudWidth && options_.hudHeight) {
    settings.spec = sim::HudSpecForSize(*options_.hudWidth, *options_.hudHeight);
  }
  pictures_ = std::make_unique<HudPictures>(options_.hudPng, options_.hudAt, plan_.duration);
}

void Run::PlayEventsUntil(double simt) {
  if (!plan_.script) return;
  const auto& events = plan_.script->events;
  while (nextEvent_ < events.size() && events[nextEvent_].time <= simt + kTimeSlack) {
    Play(events[nextEvent_++]);
  }
}

// After a frame: the timeline, the arms' rest, the trace. True when the run ends with it.
// Only a module's vessel can be an arm, so the others are not looked at unless the frame
// is traced; a traced frame is built only when it is written.
bool Run::Observe(long frameNumber) {
  sim::World& w = *world_;
  const double simt = w.SimTime();
  size_t arms = 0;
  for (sim::Vessel* v : w.ModuleVessels()) {
    if (!IsArm(*v)) continue;
    if (arms == arms_.size()) arms_.emplace_back();
    SeenArm& seen = arms_[arms];
    if (!armReader_.Read(*v, seen.state)) {
      if (unreadArms_.insert(v->Name()).second) {
        Warn(
            fmt::format("{}: the arm cannot be read (its module has no '{}' export): the timeline "
                        "and the trace leave it out",
                        v->Name(), kReadArmStateExport));
      }
      continue;
    }
    ++arms;
    seen.vessel = v;
    masses_.Add(w, seen.state);
    observer_.Observe(simt, v->Name(), seen.state, timeline_);
    rest_.Observe(simt, v->Name(), seen.state);
  }
  observer_.ForgetUnobserved();
  if (!dialogs_.Quiet(w.Windows())) dialogs_.Observe(w, timeline_);
  frame_.dialog.clear();
  // Read in place and then forgotten: nothing below sends a message.
  for (const sim::WindowMessage& m : w.Windows().Messages()) {
    if (!trace_ || m.msg < kFirstTracedMessage || m.msg > kLastTracedMessage) continue;
    const sim::Vessel* owner = VesselOfContext(w, w.Windows().DialogContext(m.window));
    frame_.dialog.push_back({owner ? owner->Name() : "", m.resourceId, m.controlId, m.msg,
                             static_cast<unsigned long long>(m.wParam)});
  }
  w.Windows().ClearMessages();
  settled_ = ArmsHaveSettled();
  const bool last = settled_ || frameNumber + 1 == plan_.frames;
  if (trace_ && TraceDue(frameNumber, last)) {
    FillTraceFrame(arms);
    WriteTrace(frame_);
  }
  return last;
}

// Every vessel in index order, each arm with the state read this frame.
void Run::FillTraceFrame(size_t arms) {
  sim::World& w = *world_;
  frame_.t = w.SimTime();
  size_t traced = 0;
  for (size_t i = 0; i < w.VesselCount(); ++i) {
    sim::Vessel* v = w.VesselAt(i);
    if (!v) continue;
    const ArmState* arm = nullptr;
    for (size_t a = 0; a < arms; ++a) {
      if (arms_[a].vessel == v) arm = &arms_[a].state;
    }
    if (traced == frame_.vessels.size()) frame_.vessels.emplace_back();
    FillTrace(frame_.vessels[traced++], *v, arm);
  }
  frame_.vessels.resize(traced);
  AddHudToTrace(w, frame_);
}

// A run without a set length ends once it has reached its earliest end and no arm has
// moved for a while: every joint, the platform and the target point still, no stow or park
// under way.
bool Run::ArmsHaveSettled() const {
  if (!plan_.openEnd) return false;
  const double simt = world_->SimTime();
  if (simt + kTimeSlack < plan_.openEnd->earliest) return false;
  const std::optional<double> moved = rest_.LastMotion();
  return !moved || simt - *moved >= kRestTime - kTimeSlack;
}

// The wait for the arms is bounded: a run that stops while one still moves says what moved.
void Run::SayWhyTheWaitEnded() {
  if (!plan_.openEnd || settled_ || InterruptGuard::Received() != 0) return;
  const double past = world_->SimTime() - plan_.openEnd->lastEvent;
  const std::string limit = plan_.frames == kMaxFrames
                                ? fmt::format("at the limit of {} frames", kMaxFrames)
                            : plan_.duration >= kMaxDuration
                                ? fmt::format("at the longest run of {:g} s", kMaxDuration)
                                : fmt::format("{:.0f} s after the script's last event", past);
  Warn(fmt::format("the run stops {} with {} still moving (give --duration for a longer run)",
                   limit, rest_.LastMoving()));
}

int Run::Execute() {
  // The wait tells through this run's streams: taken down with the run.
  struct FifoWaitScope {
    ~FifoWaitScope() { sim::SetFifoWait({}); }
  } fifoWaitScope;
  sim::SetFifoWait({kFifoWait,
                    [this](const std::string& note) {
                      progress_.Clear();
                      err_ << note << "\n";
                      err_.flush();
                    },
                    [] { return InterruptGuard::Received() != 0; }});
  plan_ = MakePlan(options_, paths_);
  CheckOutputs();
  sim::WorldDef def{paths_.dataRoot, paths_.moduleDir};
  def.gravity = options_.gravity;
  world_ = std::make_unique<sim::World>(std::move(def));
  // The frames read of the messages only the module's notifications to its dialogs, and
  // only for the trace.
  if (options_.trace) {
    world_->Windows().RecordOnly(kFirstTracedMessage, kLastTracedMessage);
  } else {
    world_->Windows().RecordNone();
  }
  // The timeline reads no status line but the check message; the trace writes them all.
  if (!options_.trace) armReader_.Skip(VEXA_SKIP_STATUS_DISPLAY);
  world_->LoadScenario(plan_.scenario);
  if (plan_.script) sim::CheckVesselEvents(*world_, *plan_.script);
  SetUpHud();
  ReportWarnings();
  CheckArmBlocks();
  OpenTrace();

  const InterruptGuard interrupts;
  const auto wallStart = std::chrono::steady_clock::now();
  progress_.Reset(plan_.openEnd ? plan_.openEnd->earliest : plan_.duration,
                  ProgressBar::Enabled(options_.quiet));
  // Built once: the pictures take it by reference every frame.
  const std::function<void(const std::string&)> warn = [this](const std::string& w) { Warn(w); };
  for (long frame = 0; frame < plan_.frames && InterruptGuard::Received() == 0; ++frame) {
    PlayEventsUntil(world_->SimTime());
    pictures_->BeforeFrame(*world_, world_->SimTime() + plan_.dt);
    world_->Step(plan_.dt);
    framesDone_ = frame + 1;
    pictures_->AfterFrame(*world_, timeline_, warn);
    const bool last = Observe(frame);
    ReportWarnings();
    progress_.Update(world_->SimTime());
    if (last) break;
  }
  progress_.Clear();
  SayWhyTheWaitEnded();
  if (plan_.openEnd && settled_) {
    for (const auto& [arm, core] : rest_.Waiting()) {
      if (world_->FindByName(arm) == nullptr) continue;  // the arm itself went
      timeline_.Add(world_->SimTime(), arm,
                    fmt::format("waits for its core ship {}: the run does not wait for it", core));
    }
  }
  pictures_->AtEnd(*world_, timeline_, warn);
  ReportWarnings();
  const int signal = InterruptGuard::Received();
  if (signal != 0) {
    timeline_.Add(world_->SimTime(), "",
                  signal == SIGINT ? "interrupted (SIGINT)" : "terminated (SIGTERM)");
  }
  const std::optional<std::string> failure = FinishOutputs();
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
  // The session ends as the simulator's does: the vessels go, and each module releases
  // what it kept of the HUD's tools with its object. Whatever is still made then was never
  // released.
  const size_t vessels = world_->VesselCount();
  world_->EndVessels();
  world_->Hud().ReportUnreleased(world_->Warnings());
  ReportWarnings();
  PrintSummary(wall.count(), signal, vessels);
  if (failure) err_ << "error: " << *failure << "\n";
  // An interrupt keeps its own exit code, whatever failed while the run was ending.
  const int received = InterruptGuard::Received();
  if (received != 0) return 128 + received;
  return failure ? kExitFailed : kExitDone;
}

}  // namespace

int RunSimulation(const RunOptions& options, const DataPaths& paths, std::ostream& out,
                  std::ostream& err) {
  try {
    Run run(options, paths, out, err);
    return run.Execute();
  } catch (const sim::InputError& e) {
    err << "error: " << e.what() << "\n";
    return kExitBadInput;
  } catch (const UsageError& e) {
    err << "error: " << e.what() << "\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    err << "error: " << e.what() << "\n";
    // An interrupt keeps its own exit code, whatever failed while the run was ending.
    return InterruptGuard::Received() != 0 ? 128 + InterruptGuard::Received() : kExitFailed;
  }
}

}  // namespace app
