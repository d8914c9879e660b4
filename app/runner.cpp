/*
 * Runs one simulation from plan to summary and turns failures into exit codes. RunSimulation
 * builds a single Run, whose Execute fixes the plan, loads the world, then repeats a frame: play
 * the due events, step the world, observe the result, pass on new warnings. The world, the plan
 * and the counters are members shared by these steps, so the order inside Execute matters. Text
 * for the user goes two ways: timeline entries and the summary to the output stream, warnings and
 * errors to the error stream.
 */
#include "app/runner.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <variant>

#include "app/arm_observer.h"
#include "app/hud_pictures.h"
#include "app/hud_trace.h"
#include "app/progress_bar.h"
#include "app/timeline.h"
#include "app/trace_writer.h"
#include "app/world_view.h"
#include "sim/diagnostics.h"
#include "sim/hud_display.h"
#include "sim/input.h"
#include "sim/scenario_io.h"
#include "sim/script.h"
#include "sim/script_player.h"
#include "sim/vessel.h"
#include "sim/window_service.h"
#include "sim/world.h"

namespace app {
namespace {

constexpr double kDefaultDuration = 10.0;  // s, with no script
constexpr double kAfterLastEvent = 2.0;    // s the run goes on after the script's last event
// Added to the simulation time when events are compared with it, so that a time summed up from
// many steps and landing a hair short does not delay an event by a whole frame.
constexpr double kTimeSlack = 1e-9;        // s

// The scenario, the script and the run's length after the defaults.
struct Plan {
  std::filesystem::path scenario;
  std::optional<sim::Script> script;
  // Stays at the default when there is no script, or when the script has no events and no duration
  // was given.
  double duration = kDefaultDuration;
  long frames = 0;
};

// The demo script is taken only when neither a scenario nor a script was given: a scenario alone
// runs without events. An explicit duration wins over the one derived from the script. Throws when
// the derived length exceeds the limit.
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
    // A last event at 30 s gives a run of 32 s, so its effects can still be seen.
    plan.duration = plan.script->LastTime() + kAfterLastEvent;
    if (plan.duration > kMaxDuration) {
      throw sim::InputError({plan.script->file, plan.script->events.back().line,
                             fmt::format("the script runs to {:g} s, past the longest run of {:g} s "
                                         "(give --duration to stop earlier)",
                                         plan.script->LastTime(), kMaxDuration)});
    }
  }
  // Rounds up so that the steps cover the whole duration: 0.04 s at 1/60 s is 2.4, hence 3 frames.
  // The 1e-9, here a fraction of a frame, keeps a quotient such as 600.0000000001 from becoming
  // 601. A duration of 0 still gives one frame.
  plan.frames = std::max(1L, static_cast<long>(std::ceil(plan.duration / options.dt - 1e-9)));
  return plan;
}

// Keeps references to the options, the paths and both streams, which must outlive it. The
// timeline's callback captures this, so a copied or moved Run would leave that callback pointing
// at the old object.
class Run {
 public:
  Run(const RunOptions& options, const DataPaths& paths, std::ostream& out, std::ostream& err)
      : options_(options),
        paths_(paths),
        err_(err),
        progress_(stderr, 0, false),
        timeline_(options.quiet ? nullptr : &out, [this] { progress_.Clear(); }),
        out_(out) {}

  // Meant for one call per object: the event index and the counters are not reset.
  int Execute();

 private:
  void PlayEventsUntil(double simt);
  void Play(const sim::ScriptEvent& e);
  void Observe();
  void ReportWarnings();
  void Save(const std::filesystem::path& file, const sim::ScriptEvent& from);
  void SaveResult(const std::filesystem::path& file);
  void WriteRecord(const std::filesystem::path& file);
  void SetUpHud();
  std::string FocusName() const;
  void Warn(const std::string& text);

  const RunOptions& options_;
  const DataPaths& paths_;
  std::ostream& err_;
  // Declared before timeline_, whose callback clears it, so it is built first and destroyed last
  // of the two.
  ProgressBar progress_;
  Timeline timeline_;
  std::ostream& out_;
  Plan plan_;
  std::unique_ptr<sim::World> world_;
  std::unique_ptr<TraceWriter> trace_;
  // Created by SetUpHud; Play and the frame loop use it without a null test.
  std::unique_ptr<HudPictures> pictures_;
  ArmObserver observer_;
  std::set<std::string> unreadArms_;  // arms without the read-only export, warned about once
  // Index of the first event not yet played; it only grows, so no event is played twice.
  size_t nextEvent_ = 0;
  // How many entries of the world's warning list have already been printed.
  size_t warningsShown_ = 0;
  int warnings_ = 0;
  int saves_ = 0;
};

// The bar is cleared first so that the warning does not land on its line. Warnings are printed and
// counted in quiet runs too.
void Run::Warn(const std::string& text) {
  progress_.Clear();
  err_ << "warning: " << text << "\n";
  ++warnings_;
}

// Prints just the entries added since the last call, which relies on the world's list growing at
// its end.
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
    // Reached only when the save succeeded, so a failed one is counted as a warning instead.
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
    // Changing the type makes RunSimulation return kExitFailed; an InputError would be reported as
    // bad input.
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

// What the timeline says of an input event played now (for key, hold and manual: the
// focus vessel that receives it).
TimelineEntry EventEntry(const sim::ScriptAction& action, std::string focus) {
  // The time is left at 0 in each entry because Play supplies it. Kinds without a branch give an
  // empty entry; saves, notes and pictures do not get here, since Play deals with them first.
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
          return {0, focus,
                  fmt::format("view turned {:g} deg right, {:g} deg up", a.azimuthDeg,
                              a.elevationDeg)};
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

void Run::Play(const sim::ScriptEvent& e) {
  const double now = world_->SimTime();
  if (const auto* save = std::get_if<sim::SaveEvent>(&e.action)) return Save(save->file, e);
  if (const auto* note = std::get_if<sim::PrintEvent>(&e.action)) {
    return timeline_.Add(now, "", note->text);
  }
  if (const auto* picture = std::get_if<sim::HudPictureEvent>(&e.action)) {
    return pictures_->AddFromScript(picture->file, fmt::format("{}:{}", plan_.script->file, e.line));
  }
  // Read before the event is played, because the event may move the focus or delete the vessel
  // that has it, and the timeline must name the one that received the input.
  const std::string focus = FocusName();
  try {
    sim::PlayInputEvent(*world_, *plan_.script, e);
  } catch (const sim::InputError& error) {
    Warn(error.what());  // as the simulator would, the run goes on
    // An event that failed gets a warning and no timeline entry.
    return;
  }
  TimelineEntry entry = EventEntry(e.action, focus);
  timeline_.Add(now, std::move(entry.vessel), std::move(entry.text));
}

void Run::SetUpHud() {
  sim::HudSettings& settings = world_->Hud().Settings();
  // The size changes only when both values are given. The centre has to follow it: 1280 by 720
  // puts it at 640, 360.
  if (options_.hudWidth && options_.hudHeight) {
    settings.spec.W = *options_.hudWidth;
    settings.spec.H = *options_.hudHeight;
    settings.spec.CX = settings.spec.W / 2;
    settings.spec.CY = settings.spec.H / 2;
  }
  pictures_ = std::make_unique<HudPictures>(options_.hudPng, options_.hudAt, plan_.duration);
}

// Stops at the first event that lies in the future, so the events must be in ascending order of
// time. Several events due in the same frame are played in script order.
void Run::PlayEventsUntil(double simt) {
  if (!plan_.script) return;
  const auto& events = plan_.script->events;
  while (nextEvent_ < events.size() && events[nextEvent_].time <= simt + kTimeSlack) {
    Play(events[nextEvent_++]);
  }
}

// Takes stock of the world after a step: arms go to the timeline, and with a trace, everything is
// gathered into one frame that is written last.
void Run::Observe() {
  sim::World& w = *world_;
  TraceFrame frame;
  frame.t = w.SimTime();
  for (size_t i = 0; i < w.VesselCount(); ++i) {
    sim::Vessel* v = w.VesselAt(i);
    if (!v) continue;
    std::optional<ArmState> arm = ReadArmState(*v);
    if (arm) AddMasses(w, *arm);
    if (arm) {
      // insert().second is true only the first time a name is added, so the warning appears once
      // per vessel name and not in every frame.
      observer_.Observe(frame.t, v->Name(), *arm, timeline_);
    } else if (IsArm(*v) && unreadArms_.insert(v->Name()).second) {
      Warn(
          fmt::format("{}: the arm cannot be read (its module has no '{}' export): the timeline "
                      "and the trace leave it out",
                      v->Name(), kReadArmStateExport));
    }
    // The arm state is moved away here, so this must stay after the observer's use of it.
    if (trace_) frame.vessels.push_back(TraceOf(*v, std::move(arm)));
  }
  // Comes after the loop, when every readable arm has been observed for this frame.
  observer_.ForgetUnobserved();
  if (trace_) AddHudToTrace(w, frame);
  for (const sim::DialogEvent& d : w.Windows().TakeDialogEvents()) {
    const sim::Vessel* owner = VesselOfContext(w, d.context);
    const std::string caption = d.caption.empty() ? fmt::format("dialog {}", d.resourceId)
                                                  : fmt::format("dialog \"{}\"", d.caption);
    // Uses the time stored with the dialog event, not the time of the frame.
    timeline_.Add(d.simt, owner ? owner->Name() : "",
                  fmt::format("{} {}", caption, d.opened ? "opened" : "closed"));
  }
  for (const sim::WindowMessage& m : w.Windows().TakeMessages()) {
    // Lets through WM_APP + 1 to WM_APP + 8, that is 0x8001 to 0x8008; WM_APP itself is left out.
    // The messages are taken even without a trace, and then dropped.
    if (!trace_ || m.msg <= WM_APP || m.msg > WM_APP + 8) continue;
    const sim::Vessel* owner = VesselOfContext(w, w.Windows().DialogContext(m.window));
    frame.dialog.push_back({owner ? owner->Name() : "", m.resourceId, m.controlId, m.msg,
                            static_cast<unsigned long long>(m.wParam)});
  }
  if (trace_) trace_->Write(frame, &timeline_);
}

int Run::Execute() {
  plan_ = MakePlan(options_, paths_);
  sim::WorldDef def{paths_.dataRoot, paths_.moduleDir};
  def.gravity = options_.gravity;
  world_ = std::make_unique<sim::World>(std::move(def));
  world_->LoadScenario(plan_.scenario);
  // Needs the loaded scenario, as the script's events are checked against the world.
  if (plan_.script) sim::CheckVesselEvents(*world_, *plan_.script);
  SetUpHud();
  ReportWarnings();
  if (options_.trace) trace_ = std::make_unique<TraceWriter>(*options_.trace);

  // Started after loading, so the reported wall time covers the frames and the final save and
  // record, but not the load.
  const auto wallStart = std::chrono::steady_clock::now();
  progress_.Reset(plan_.duration, ProgressBar::Enabled(options_.quiet));
  for (long frame = 0; frame < plan_.frames; ++frame) {
    // Events are played at the time before the step, so one at 0 s acts on the first frame. With
    // 10 s at 1/60 s the last check is at about 9.983 s, and an event at 10 s is not played.
    PlayEventsUntil(world_->SimTime());
    // Gets the time the world will have after the coming step.
    pictures_->BeforeFrame(*world_, world_->SimTime() + options_.dt);
    world_->Step(options_.dt);
    pictures_->AfterFrame(*world_, timeline_, [this](const std::string& w) { Warn(w); });
    Observe();
    ReportWarnings();
    progress_.Update(world_->SimTime());
  }
  progress_.Clear();
  // Adds to the world's warnings, so they must be reported once more before the summary counts
  // them.
  world_->Hud().ReportUnreleased(world_->Warnings());
  ReportWarnings();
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
  // Handlers are tried in order, so the specific types stand before std::exception, which would
  // catch any type derived from it. Input errors are printed without a prefix because their text
  // starts with the file and line.
  try {
    Run run(options, paths, out, err);
    return run.Execute();
  } catch (const sim::InputError& e) {
    err << e.what() << "\n";
    return kExitBadInput;
  } catch (const UsageError& e) {
    err << "error: " << e.what() << "\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    err << "error: " << e.what() << "\n";
    return kExitFailed;
  }
}

}  // namespace app
