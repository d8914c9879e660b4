#include "app/runner.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <variant>

#include "app/arm_observer.h"
#include "app/progress_bar.h"
#include "app/timeline.h"
#include "app/trace_writer.h"
#include "app/world_view.h"
#include "sim/diagnostics.h"
#include "sim/input.h"
#include "sim/scenario_io.h"
#include "sim/script.h"
#include "sim/vessel.h"
#include "sim/window_service.h"
#include "sim/world.h"

namespace app {
namespace {

constexpr double kDefaultDuration = 10.0;  // s, with no script
constexpr double kAfterLastEvent = 2.0;    // s the run goes on after the script's last event
constexpr double kTimeSlack = 1e-9;        // s

// The scenario, the script and the run's length after the defaults.
struct Plan {
  std::filesystem::path scenario;
  std::optional<sim::Script> script;
  double duration = kDefaultDuration;
  long frames = 0;
};

Plan MakePlan(const RunOptions& options, const DataPaths& paths) {
  Plan plan;
  plan.scenario = options.scenario.value_or(paths.DemoScenario());
  if (options.script) {
    plan.script = sim::LoadScript(*options.script);
  } else if (!options.scenario) {
    plan.script = sim::LoadScript(paths.DemoScript());
  }
  if (options.duration) {
    plan.duration = *options.duration;
  } else if (plan.script && !plan.script->events.empty()) {
    plan.duration = plan.script->LastTime() + kAfterLastEvent;
    if (plan.duration > kMaxDuration) {
      throw sim::InputError({plan.script->file, plan.script->events.back().line,
                             fmt::format("the script runs to {:g} s, past the longest run of {:g} s "
                                         "(give --duration to stop earlier)",
                                         plan.script->LastTime(), kMaxDuration)});
    }
  }
  plan.frames = std::max(1L, static_cast<long>(std::ceil(plan.duration / options.dt - 1e-9)));
  return plan;
}

class Run {
 public:
  Run(const RunOptions& options, const DataPaths& paths, std::ostream& out, std::ostream& err)
      : options_(options),
        paths_(paths),
        err_(err),
        progress_(stderr, 0, false),
        timeline_(options.quiet ? nullptr : &out, [this] { progress_.Clear(); }),
        out_(out) {}

  int Execute();

 private:
  void PlayEventsUntil(double simt);
  void Play(const sim::ScriptEvent& e);
  void Observe();
  void ReportWarnings();
  void Save(const std::filesystem::path& file, const sim::ScriptEvent& from);
  void SaveResult(const std::filesystem::path& file);
  void WriteRecord(const std::filesystem::path& file);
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
  ArmObserver observer_;
  size_t nextEvent_ = 0;
  size_t warningsShown_ = 0;
  int warnings_ = 0;
  int saves_ = 0;
};

void Run::Warn(const std::string& text) {
  progress_.Clear();
  err_ << "warning: " << text << "\n";
  ++warnings_;
}

void Run::ReportWarnings() {
  const auto& items = world_->Warnings().Items();
  for (; warningsShown_ < items.size(); ++warningsShown_) Warn(items[warningsShown_].Text());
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

// Throws when the save fails (a failed run, not bad input); the target is left as it was.
void Run::SaveResult(const std::filesystem::path& file) {
  try {
    world_->SaveScenario(file);
  } catch (const sim::InputError& e) {
    throw std::runtime_error(e.what());
  }
  ++saves_;
  timeline_.Add(world_->SimTime(), "", fmt::format("saved {}", file.string()));
}

// The input the run received, replayable with --script: a session becomes a test.
void Run::WriteRecord(const std::filesystem::path& file) {
  try {
    sim::WriteFileAtomically(file, world_->GetInput().RecordAsScript());
  } catch (const sim::InputError& e) {
    throw std::runtime_error(e.what());
  }
}

void Run::Play(const sim::ScriptEvent& e) {
  sim::Input& input = world_->GetInput();
  const double now = world_->SimTime();
  std::visit(
      [&](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, sim::KeyPressEvent>) {
          input.PressKey(a.chord, now);
          timeline_.Add(now, FocusName(), "key " + sim::KeyChordName(a.chord));
        } else if constexpr (std::is_same_v<T, sim::KeyHoldEvent>) {
          input.HoldKey(a.chord, a.seconds, now);
          timeline_.Add(now, FocusName(),
                        fmt::format("hold {} for {:g} s", sim::KeyChordName(a.chord), a.seconds));
        } else if constexpr (std::is_same_v<T, sim::ManualEvent>) {
          input.SetManualLevel(a.group, a.level, a.seconds, now);
          if (a.cleared != THGROUP_USER) input.SetManualLevel(a.cleared, 0.0, a.seconds, now);
          timeline_.Add(now, FocusName(),
                        fmt::format("manual {} {:g} for {:g} s", sim::ManualGroupName(a.group),
                                    a.level, a.seconds));
        } else if constexpr (std::is_same_v<T, sim::FocusEvent>) {
          if (!world_->FindByName(a.vessel)) {
            Warn(fmt::format("{}:{}: no vessel named '{}'", plan_.script->file, e.line, a.vessel));
            return;
          }
          const std::string name = a.vessel;
          input.QueueAction(
              "focus " + name,
              [name](sim::World& w) {
                if (sim::Vessel* v = w.FindByName(name)) w.SetFocus(v);
              },
              now);
          timeline_.Add(now, name, "takes the input focus");
        } else if constexpr (std::is_same_v<T, sim::SaveEvent>) {
          Save(a.file, e);
        } else if constexpr (std::is_same_v<T, sim::PrintEvent>) {
          timeline_.Add(now, "", a.text);
        } else if constexpr (std::is_same_v<T, sim::ThrustEvent>) {
          const sim::Vessel* v = world_->FindByName(a.vessel);
          if (!v || !v->ThrusterAt(static_cast<size_t>(a.index))) {
            Warn(fmt::format("{}:{}: {}", plan_.script->file, e.line,
                             v ? fmt::format("'{}' has no thruster {} (it has {})", a.vessel,
                                             a.index, v->ThrusterCount())
                               : fmt::format("no vessel named '{}'", a.vessel)));
            return;
          }
          input.SetThrusterLevel(v->Name(), a.index, a.level, a.seconds, now);
          timeline_.Add(now, v->Name(),
                        fmt::format("thruster {} at {:g} for {:g} s", a.index, a.level, a.seconds));
        }
      },
      e.action);
}

void Run::PlayEventsUntil(double simt) {
  if (!plan_.script) return;
  const auto& events = plan_.script->events;
  while (nextEvent_ < events.size() && events[nextEvent_].time <= simt + kTimeSlack) {
    Play(events[nextEvent_++]);
  }
}

void Run::Observe() {
  sim::World& w = *world_;
  TraceFrame frame;
  frame.t = w.SimTime();
  for (size_t i = 0; i < w.VesselCount(); ++i) {
    sim::Vessel* v = w.VesselAt(i);
    if (!v) continue;
    std::optional<ArmState> arm;
    if (IsArm(*v)) arm = ReadArmState(w, *v);
    if (arm) observer_.Observe(frame.t, v->Name(), *arm, TargetMarkerGreen(*v), timeline_);
    if (trace_) frame.vessels.push_back(TraceOf(*v, std::move(arm)));
  }
  for (const sim::DialogEvent& d : w.Windows().TakeDialogEvents()) {
    const sim::Vessel* owner = VesselOfContext(w, d.context);
    const std::string caption = d.caption.empty() ? fmt::format("dialog {}", d.resourceId)
                                                  : fmt::format("dialog \"{}\"", d.caption);
    timeline_.Add(d.simt, owner ? owner->Name() : "",
                  fmt::format("{} {}", caption, d.opened ? "opened" : "closed"));
  }
  for (const sim::WindowMessage& m : w.Windows().TakeMessages()) {
    if (!trace_ || m.msg <= WM_APP || m.msg > WM_APP + 8) continue;
    const sim::Vessel* owner = VesselOfContext(w, w.Windows().DialogContext(m.window));
    frame.dialog.push_back({owner ? owner->Name() : "", m.resourceId, m.controlId, m.msg,
                            static_cast<unsigned long long>(m.wParam)});
  }
  if (trace_) trace_->Write(frame);
}

int Run::Execute() {
  plan_ = MakePlan(options_, paths_);
  world_ = std::make_unique<sim::World>(sim::WorldDef{paths_.dataRoot, paths_.moduleDir});
  world_->LoadScenario(plan_.scenario);
  ReportWarnings();
  if (options_.trace) trace_ = std::make_unique<TraceWriter>(*options_.trace);

  const auto wallStart = std::chrono::steady_clock::now();
  progress_.Reset(plan_.duration, ProgressBar::Enabled(options_.quiet));
  for (long frame = 0; frame < plan_.frames; ++frame) {
    PlayEventsUntil(world_->SimTime());
    world_->Step(options_.dt);
    Observe();
    ReportWarnings();
    progress_.Update(world_->SimTime());
  }
  progress_.Clear();
  // The save the user asked for on the command line is the run's result: failing it fails
  // the run (a save inside a script only warns, as the simulator would carry on).
  if (options_.save) SaveResult(*options_.save);
  if (options_.record) WriteRecord(*options_.record);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
  out_ << fmt::format(
      "{} frames, {:.2f} s simulated in {:.2f} s, {} vessels, {} saves, {} warnings\n",
      plan_.frames, world_->SimTime(), wall.count(), world_->VesselCount(), saves_, warnings_);
  return kExitDone;
}

}  // namespace

int RunSimulation(const RunOptions& options, const DataPaths& paths, std::ostream& out,
                  std::ostream& err) {
  try {
    Run run(options, paths, out, err);
    return run.Execute();
  } catch (const sim::InputError& e) {
    err << e.what() << "\n";
    return kExitBadInput;
  } catch (const std::exception& e) {
    err << "error: " << e.what() << "\n";
    return kExitFailed;
  }
}

}  // namespace app
