/*
 * Runs the simulation at the pace of the wall clock while pages in a browser watch and steer it.
 * Execute loads the world and starts the server, then loops: it handles the pages' messages, waits
 * until the next frame is due, steps the world, looks after the forked look ahead and publishes a
 * snapshot. What a page does goes into the world as script events and into the input's record,
 * where a hold's length is patched in once it is let go, so that the record can be written out as
 * a script. At the end Finish must release the open holds before the record is written.
 */
#include "app/live/live_run.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "app/live/ghost_preview.h"
#include "app/live/live_frame.h"
#include "app/live/live_scene_feed.h"
#include "app/live/live_server.h"
#include "app/run/arm_observer.h"
#include "app/run/dialog_watch.h"
#include "app/run/interrupt.h"
#include "app/run/recorded_script.h"
#include "app/trace/timeline.h"
#include "app/trace/world_view.h"
#include "app/view/view_page.h"
#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"
#include "sim/engine/module_registry.h"
#include "sim/engine/world.h"
#include "sim/files/dialog_template.h"
#include "sim/input/input.h"
#include "sim/input/script.h"
#include "sim/play/dialog_actions.h"
#include "sim/play/script_player.h"
#include "sim/windows/window_service.h"
#include "sim/world/vessel.h"

namespace app {
namespace {

// Where live.html takes the 3-D scene's script (viewer/src/live_scene.js, bundled).
constexpr const char* kLiveSceneMarker = "{{LIVE_SCENE}}";

using Clock = std::chrono::steady_clock;

// A run falls behind the wall clock when a frame takes longer than its share: it then
// takes up the pace from where it is instead of racing to catch up.
constexpr double kMostBehind = 0.25;  // s of wall time
// A page that reloads closes its socket and opens another: the run ends only when no page
// has been there for this long.
constexpr double kNoPageGrace = 1.5;  // s of wall time

// The icons and bitmaps of the loaded modules' resource scripts, by file name, for the
// page's dialog buttons. One that cannot be read is left out: its button shows no image.
std::map<std::string, LiveServerSettings::Image> DialogImages(sim::World& world,
                                                              std::ostream& err) {
  // Keyed by the bare file name, which is how the dialogs' JSON names an image. If two modules
  // have a file of the same name, the first one read is used for both.
  std::map<std::string, LiveServerSettings::Image> images;
  for (const auto& module : world.Modules().Modules()) {
    if (!module || !module->resources) continue;
    for (const auto* list : {&module->resources->icons, &module->resources->bitmaps}) {
      const bool icon = list == &module->resources->icons;
      for (const sim::ImageResource& r : *list) {
        const std::string name = r.file.filename().string();
        if (images.count(name)) continue;
        try {
          images[name] = {icon ? "image/x-icon" : "image/bmp",
                          sim::ReadWholeFile(r.file, icon ? "icon" : "bitmap", 1u << 20)};
        } catch (const std::exception& e) {
          err << "warning: " << e.what() << "\n";
        }
      }
    }
  }
  return images;
}

// The value of a printed hold length. The live release uses it instead of the exact number, so
// that the run lets go at the same time as the text in the record says.
double Reread(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::string ErrorJson(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '"' || c == '\\') escaped += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      escaped += fmt::format("\\u{:04x}", static_cast<unsigned char>(c));
      continue;
    }
    escaped += c;
  }
  return fmt::format(R"({{"type":"error","text":"{}"}})", escaped);
}

// The state of one run. The order of the members matters: scene_ is initialised from paths_, and
// server_, which is constructed with pageTimeline_, comes after it and so is destroyed first. The
// options and paths are held by reference and must outlive the run.
class LiveRun {
 public:
  LiveRun(const LiveOptions& options, const DataPaths& paths, std::ostream& out, std::ostream& err)
      : options_(options), paths_(paths), out_(out), err_(err), timeline_(&out, {}, false) {}

  int Execute(const std::function<void(const std::string&)>& ready);

 private:
  struct OpenHold {
    sim::KeyChord chord;
    double start = 0;
    // The line of the input's record that was written at the press, to be replaced by one with the
    // real length.
    size_t recordLine = 0;
  };
  struct OpenDialogHold {
    sim::DialogActionEvent action;
    double start = 0;
    size_t recordLine = 0;
  };

  void Load();
  void Handle(const LiveMessage& m);
  std::string Play(const std::string& text);  // what went wrong, or empty
  std::string PlayLine(const std::string& text);
  void PlayScriptUntil(double simt);
  void ReleaseKey(DWORD key);
  void ReleaseDialog(const std::string& control);
  void ReleaseAll();
  void Frame();
  void Publish();
  void LookAhead();
  void Warn(const std::string& text);
  void Finish();

  const LiveOptions& options_;
  const DataPaths& paths_;
  std::ostream& out_;
  std::ostream& err_;
  Timeline timeline_;
  LiveTimeline pageTimeline_;
  std::unique_ptr<sim::World> world_;
  std::unique_ptr<LiveServer> server_;
  std::optional<sim::Script> script_;
  sim::Script pageScript_;  // the name messages from the page are told by
  // The first script event not yet played; it only moves forward.
  size_t nextEvent_ = 0;
  double scriptEnd_ = 0;
  double dt_ = kDefaultStep;
  double speed_ = 1;
  bool paused_ = false;
  int steps_ = 0;  // single steps asked for while paused
  long frames_ = 0;
  // By key alone, without modifiers: a key can be held once, and letting it go ends the hold
  // whatever modifiers it began with.
  std::map<DWORD, OpenHold> holds_;
  // By "vessel/page/control", as PlayLine puts it together for both the press and the release.
  std::map<std::string, OpenDialogHold> dialogHolds_;
  ArmObserver observer_;
  DialogWatch dialogs_;
  std::string reference_;
  std::string arm_;  // the arm the ghost shows
  GhostPreview ghost_;
  // Starts as the text "null" and is never a null pointer, so the first message already tells a
  // page that there is no ghost yet.
  std::shared_ptr<const std::string> ghostJson_ = std::make_shared<const std::string>("null");
  std::uint64_t inputChanges_ = 0;  // the pilot's or the script's input, so far
  // Equal to inputChanges_ while the last look ahead still answers for the present input.
  std::uint64_t ghostInput_ = 0;    // the input the last look ahead started from
  std::shared_ptr<const LiveSnapshot> last_;
  // Goes with last_: the change count its dialogs were read at. Both are handed to TakeSnapshot
  // together.
  std::uint64_t dialogChanges_ = 0;
  LiveSceneFeed scene_{paths_.dataRoot / "meshes"};
  size_t timelineShown_ = 0;
  size_t warningsShown_ = 0;
  int warnings_ = 0;
  int saves_ = 0;
  std::optional<Clock::time_point> lastPageSave_;
};

void LiveRun::Warn(const std::string& text) {
  err_ << "warning: " << text << "\n";
  ++warnings_;
}

// The step and the output paths are checked before the scenario is loaded, so a path that cannot
// be written ends the run at once and not after the flight. The script's vessels can be checked
// only afterwards, against the loaded world.
void LiveRun::Load() {
  const std::filesystem::path scenario =
      options_.scenario ? paths_.FindInput(*options_.scenario) : paths_.DemoScenario();
  if (options_.script) {
    script_ = sim::LoadScript(paths_.FindInput(*options_.script));
    if (script_->dt) dt_ = script_->dt->value;
    // Written as a negation so that a NaN is turned away too.
    if (!(dt_ >= kMinStep && dt_ <= kMaxStep)) {
      throw sim::InputError({script_->file, script_->dt->line, "dt is out of range"});
    }
    scriptEnd_ = script_->EndTime();
  }
  pageScript_.file = "page";
  speed_ = options_.speed;
  for (const auto* path : {&options_.save, &options_.record}) {
    if (!*path) continue;
    if (auto problem = sim::OutputPathProblem(**path)) {
      throw std::runtime_error(fmt::format("{}: {}", (*path)->string(), *problem));
    }
  }
  sim::WorldDef def{paths_.dataRoot, paths_.moduleDir};
  def.gravity = options_.gravity;
  world_ = std::make_unique<sim::World>(std::move(def));
  world_->LoadScenario(scenario);
  if (script_) sim::CheckVesselEvents(*world_, *script_);
  // The view is fixed to the first arm's core ship, else to the first vessel.
  for (size_t i = 0; i < world_->VesselCount(); ++i) {
    const sim::Vessel* v = world_->VesselAt(i);
    if (!v || !IsArm(*v)) continue;
    if (std::optional<ArmState> arm = ReadArmState(*v); arm && arm->coreFound) {
      reference_ = arm->coreName;
      arm_ = v->Name();
      break;
    }
  }
  // Only the reference falls back to the first vessel. The name in arm_ stays empty without an arm
  // and its core, and LookAhead then does nothing.
  if (reference_.empty() && world_->VesselCount() > 0 && world_->VesselAt(0)) {
    reference_ = world_->VesselAt(0)->Name();
  }
}

// The script's events that are due, as `run` plays them (saves and notes included).
void LiveRun::PlayScriptUntil(double simt) {
  if (!script_) return;
  const auto& events = script_->events;
  // Simulated time is a floating-point number, so an event due exactly now may lie a hair ahead of
  // it; the slack keeps it from slipping to the next frame.
  while (nextEvent_ < events.size() && events[nextEvent_].time <= simt + kTimeSlack) {
    // The index moves on before the event is played, so one that fails is warned about once and
    // not tried again in the next frame.
    const sim::ScriptEvent& e = events[nextEvent_++];
    if (const auto* save = std::get_if<sim::SaveEvent>(&e.action)) {
      try {
        world_->SaveScenario(save->file);
        ++saves_;
        timeline_.Add(simt, "", fmt::format("saved {}", save->file.string()));
      } catch (const std::exception& x) {
        Warn(fmt::format("{}:{}: {}", script_->file, e.line, x.what()));
      }
      continue;
    }
    if (const auto* note = std::get_if<sim::PrintEvent>(&e.action)) {
      timeline_.Add(simt, "", note->text);
      continue;
    }
    if (std::holds_alternative<sim::HudPictureEvent>(e.action)) continue;
    // Saves, notes and pictures have been dealt with above and do not count as input, so they
    // start no new look ahead.
    ++inputChanges_;
    try {
      sim::PlayInputEvent(*world_, *script_, e);
    } catch (const sim::InputError& x) {
      Warn(x.what());
    }
  }
}

long FramesBetween(double start, double now, double dt) {
  return std::max(1L, std::lround((now - start) / dt));
}

// Turns an open hold into one of known length. The number of frames becomes a text, and that
// text's value gives both the release time and the record's line, so the two agree. A key that is
// not held is ignored, as when its press was refused.
void LiveRun::ReleaseKey(DWORD key) {
  auto it = holds_.find(key);
  if (it == holds_.end()) return;
  const OpenHold& h = it->second;
  const std::string seconds = HoldSecondsText(FramesBetween(h.start, world_->SimTime(), dt_), dt_);
  sim::Input& input = world_->GetInput();
  input.ReleaseKey(key, h.start + Reread(seconds));
  const std::string name = sim::KeyChordName(h.chord);
  input.PatchRecord(h.recordLine, fmt::format("hold {} {}", name, seconds));
  // Entered under the time of the press although it is only written now, because the length was
  // not known before.
  timeline_.Add(h.start, world_->Focus() ? world_->Focus()->Name() : "",
                fmt::format("hold {} for {} s", name, seconds));
  holds_.erase(it);
}

// The key may refer to the string inside the map entry itself, as it does when called from
// ReleaseAll, so it must not be used after the erase at the end.
void LiveRun::ReleaseDialog(const std::string& key) {
  auto it = dialogHolds_.find(key);
  if (it == dialogHolds_.end()) return;
  OpenDialogHold& h = it->second;
  const std::string seconds = HoldSecondsText(FramesBetween(h.start, world_->SimTime(), dt_), dt_);
  // The length has been infinite since the press; it has to be set before Script() writes the
  // action into the record.
  h.action.seconds = Reread(seconds);
  sim::Input& input = world_->GetInput();
  input.PatchRecord(h.recordLine, h.action.Script());
  // As the script's hold lets go: one step before the press's frame ended, plus its length.
  const double pressed = h.start + dt_;
  const double at = pressed - dt_ + h.action.seconds;
  const sim::DialogActionEvent action = h.action;
  // The action is captured by value because the map entry is gone by the time this runs. The
  // control is looked up again then, and nothing happens if it no longer exists.
  input.ScheduleAction(at, [action](sim::World& w) {
    const sim::DialogControl c = sim::FindDialogControl(w, action);
    if (c.control) w.Windows().Release(c.control);
  });
  dialogHolds_.erase(it);
}

// Each release erases its own entry, which is what ends these loops.
void LiveRun::ReleaseAll() {
  while (!holds_.empty()) ReleaseKey(holds_.begin()->first);
  while (!dialogHolds_.empty()) ReleaseDialog(dialogHolds_.begin()->first);
}

// Lines of the script language that a page may send, and the few words of its own.
std::string LiveRun::Play(const std::string& text) {
  // The order of the tests sets what a page may do when: pause, resume, step and speed work at any
  // time, while saves, keys and script lines are refused until the script has ended. An empty
  // return means success.
  if (text.empty()) return "an empty message";
  if (text.find_first_of("\r\n") != std::string::npos) return "one line a message";
  std::istringstream words(text);
  std::string verb, arg;
  words >> verb;
  if (verb == "pause" || verb == "resume") {
    paused_ = verb == "pause";
    return {};
  }
  if (verb == "step") {
    if (!paused_) return "step: pause first";
    // Only counted here; the loop in Execute steps the frames, one for each, while the run stays
    // paused.
    ++steps_;
    return {};
  }
  if (verb == "speed") {
    double x = 0;
    // The range is tested as a negation, so that a NaN would not get through as a speed; the speed
    // is later a divisor when a frame's time is worked out.
    if (!(words >> x) || !(x >= kMinSpeed && x <= kMaxSpeed)) {
      return fmt::format("speed: a factor from {:g} to {:g}", kMinSpeed, kMaxSpeed);
    }
    speed_ = x;
    return {};
  }
  const double now = world_->SimTime();
  if (script_ && now + kTimeSlack < scriptEnd_) {
    return fmt::format("the script plays until {:.2f} s; the pilot takes over then", scriptEnd_);
  }
  if (verb == "save") {
    // The page names no file: it saves where the command line said, and not more than once a
    // second (a save is flushed to the disk).
    if (words >> arg) return "save takes no file: the run saves to its --save file";
    if (!options_.save) return "save: the run has no --save file";
    const Clock::time_point wall = Clock::now();
    if (lastPageSave_ && wall - *lastPageSave_ < std::chrono::seconds(1)) {
      return "save: at most one a second";
    }
    // Set before the attempt, so a save that fails uses up its second as well.
    lastPageSave_ = wall;
    try {
      world_->SaveScenario(*options_.save);
      ++saves_;
      timeline_.Add(now, "", fmt::format("saved {}", options_.save->string()));
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
  if (verb == "down" || verb == "up") {
    std::string chordText, extra;
    words >> chordText;
    if (chordText.empty() || (words >> extra)) return verb + ": one key";
    const std::optional<sim::KeyChord> chord = sim::ParseKeyChord(chordText);
    if (!chord) return fmt::format("{}: no key '{}'", verb, chordText);
    if (verb == "up") {
      // The modifiers of the chord are not looked at, since they may have been let go before the
      // key.
      ReleaseKey(chord->key);
      return {};
    }
    if (holds_.count(chord->key)) return {};  // the browser's key repeat
    // Opens the hold with no end. The returned record line is kept so that ReleaseKey can put the
    // length there.
    const size_t line = world_->GetInput().HoldKeyOpen(*chord, now);
    holds_[chord->key] = {*chord, now, line};
    return {};
  }
  return PlayLine(text);
}

std::string LiveRun::PlayLine(const std::string& given) {
  // A dialog button held while the mouse is down: "dialog V press C", then "... release C",
  // read as the script's "hold" of a length that is known once it is let go.
  std::string text = given;
  enum { None, Press, Release } held = None;
  const std::string firstWord = text.substr(0, text.find(' '));
  if (firstWord == "dialog" || firstWord == "editor") {
    for (auto [word, kind] : {std::pair{" press ", Press}, std::pair{" release ", Release}}) {
      const size_t at = text.find(word);
      if (at == std::string::npos) continue;
      // "dialog V press C" becomes "dialog V hold C 1". The 1 only satisfies the parser: a press
      // replaces it by infinity below, and a release uses nothing but the names.
      text = text.substr(0, at) + " hold " + text.substr(at + std::string(word).size()) + " 1";
      held = kind;
      break;
    }
  }
  sim::Script parsed;
  try {
    // A script line begins with its time, so a 0 is put in front; the event gets the present time
    // after parsing.
    parsed = sim::ParseScript("0 " + text, "page");
  } catch (const sim::InputError& e) {
    std::string what = e.what();
    const std::string prefix = "page:1: ";
    // The page wrote a single line and knows no file, so the position is cut from the message it
    // gets back.
    if (what.rfind(prefix, 0) == 0) what = what.substr(prefix.size());
    return what;
  }
  if (parsed.events.size() != 1) return "one action a message";
  sim::ScriptEvent e = parsed.events.front();
  e.time = world_->SimTime();
  e.line = 0;
  auto* dialog = std::get_if<sim::DialogActionEvent>(&e.action);
  // A list of what is allowed, so a new kind of event stays closed to pages until it is added
  // here. Script saves and pictures are thus refused.
  const bool allowed = std::holds_alternative<sim::KeyPressEvent>(e.action) ||
                       std::holds_alternative<sim::KeyHoldEvent>(e.action) ||
                       std::holds_alternative<sim::ManualEvent>(e.action) ||
                       std::holds_alternative<sim::FocusEvent>(e.action) ||
                       (dialog && dialog->verb != sim::DialogVerb::Picture);
  if (!allowed) return "a page may send keys, manual levels, focus and dialog actions only";
  // Read before the event is played, because a focus event changes it and the timeline names the
  // vessel that had the focus when the action was given.
  const std::string focus = world_->Focus() ? world_->Focus()->Name() : "";
  // A held dialog button is held until the page lets go ("... hold CONTROL 0" opens it).
  std::string holdKey;
  if (dialog && held != None) {
    holdKey = dialog->vessel + "/" + dialog->page + "/" + dialog->control;
    // A release is never played as an event: it only ends the hold opened by the press, and does
    // nothing when there is none.
    if (held == Release) {
      ReleaseDialog(holdKey);
      return {};
    }
    if (dialogHolds_.count(holdKey)) return {};
    // The length stays infinite until ReleaseDialog sets the real one.
    dialog->seconds = std::numeric_limits<double>::infinity();
  }
  try {
    sim::CheckVesselEvents(*world_, parsed);
    sim::PlayInputEvent(*world_, pageScript_, e);
  } catch (const sim::InputError& x) {
    return x.what();
  }
  if (!holdKey.empty()) {
    // Takes the last line of the record as this press's own, so it must follow the playing of the
    // event directly; anything recorded in between would have its line overwritten at the release.
    dialogHolds_[holdKey] = {*dialog, world_->SimTime(), world_->GetInput().Record().size() - 1};
  }
  if (dialog) {
    dialogs_.Played(*dialog);
    timeline_.Add(e.time, dialog->vessel, given);
  } else if (!std::holds_alternative<sim::KeyHoldEvent>(e.action)) {
    timeline_.Add(e.time, focus, given);
  }
  // Tells the observer to expect an approach by the vessel that had the focus, for a plain G
  // alone; with a modifier it is another command.
  if (const auto* key = std::get_if<sim::KeyPressEvent>(&e.action);
      key && key->chord.key == OAPI_KEY_G && key->chord.modifiers.empty()) {
    observer_.ExpectApproach(focus);
  }
  return {};
}

// Errors go back to the page that sent the message and count as no input. These four verbs leave
// the arm's path as it is, so they do not make the ghost out of date either.
void LiveRun::Handle(const LiveMessage& m) {
  const std::string error = Play(m.text);
  if (!error.empty()) {
    server_->Reply(m.client, ErrorJson(error));
    return;
  }
  const std::string verb = m.text.substr(0, m.text.find(' '));
  if (verb != "pause" && verb != "resume" && verb != "speed" && verb != "save") ++inputChanges_;
}

// Script events come before the step, so they act in the frame that begins at their time. The arms
// and dialogs are observed after it, and so are seen in the state the snapshot will show.
void LiveRun::Frame() {
  PlayScriptUntil(world_->SimTime());
  world_->Step(dt_);
  ++frames_;
  sim::World& w = *world_;
  for (size_t i = 0; i < w.VesselCount(); ++i) {
    sim::Vessel* v = w.VesselAt(i);
    if (!v || !IsArm(*v)) continue;
    if (std::optional<ArmState> arm = ReadArmState(*v)) {
      AddMasses(w, *arm);
      observer_.Observe(w.SimTime(), v->Name(), *arm, timeline_);
    }
  }
  observer_.ForgetUnobserved();
  dialogs_.Observe(w, timeline_);
  w.Windows().TakeMessages();
  const auto& items = w.Warnings().Items();
  // The index lives on between frames, so a warning of the world is printed once.
  for (; warningsShown_ < items.size(); ++warningsShown_) Warn(items[warningsShown_].Text());
}

// New timeline entries are copied first, because timelineEnd is read from the copy below; the
// other way round they would reach the pages one snapshot late.
void LiveRun::Publish() {
  const auto& entries = timeline_.Entries();
  for (; timelineShown_ < entries.size(); ++timelineShown_)
    pageTimeline_.Add(entries[timelineShown_]);
  // The cast is allowed because TakeSnapshot makes the object non-const. It may be written to only
  // until it is handed to the server; from then on it is shared and must stay as it is.
  auto snapshot = std::const_pointer_cast<LiveSnapshot>(
      TakeSnapshot(*world_, last_.get(), reference_, dialogChanges_, &scene_));
  for (const std::string& w : scene_.TakeWarnings()) Warn(w);
  snapshot->frame = frames_;
  snapshot->speed = speed_;
  snapshot->paused = paused_;
  snapshot->timelineEnd = pageTimeline_.Size();
  snapshot->ghost = ghostJson_;
  last_ = snapshot;
  server_->Publish(snapshot);
}

// One look ahead at a time, started again once the input has changed since the last one
// began; its answer goes out with the next frame.
void LiveRun::LookAhead() {
  if (arm_.empty()) return;
  if (ghost_.InFlight()) {
    std::optional<GhostResult> g = ghost_.Poll();
    // Poll clears the flight both on an answer and on a failure, so a copy still in flight here is
    // simply not done yet. The ghost shown before stays in place.
    if (ghost_.InFlight()) return;
    // An answer for input that has changed since is not shown: the next one starts now.
    if (g && ghostInput_ == inputChanges_) {
      ghostJson_ = std::make_shared<const std::string>(GhostJson(arm_, *g));
    }
  }
  // Both counters start at 0, so the first look ahead waits for the first input.
  if (inputChanges_ == ghostInput_) return;
  // The input is marked as answered for only if the fork succeeded; otherwise the next frame tries
  // again.
  if (ghost_.Start(*world_, arm_, dt_, frames_)) ghostInput_ = inputChanges_;
}

// Releasing the holds comes before the record is written, or their lines would lack the real
// length. A failed save does not keep the record from being written; the first failure is kept and
// thrown at the end.
void LiveRun::Finish() {
  ghost_.Cancel();
  ReleaseAll();
  std::optional<std::string> failure;
  if (options_.save) {
    try {
      world_->SaveScenario(*options_.save);
      ++saves_;
      timeline_.Add(world_->SimTime(), "", fmt::format("saved {}", options_.save->string()));
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (options_.record) {
    try {
      sim::WriteFileAtomically(*options_.record, RecordedScript(world_->GetInput().Record(),
                                                                std::max(1L, frames_), dt_));
    } catch (const std::exception& e) {
      if (!failure) failure = e.what();
    }
  }
  if (failure) throw std::runtime_error(*failure);
}

int LiveRun::Execute(const std::function<void(const std::string&)>& ready) {
  Load();
  std::ifstream pageFile(paths_.viewerDir / "live.html", std::ios::binary);
  if (!pageFile) {
    throw std::runtime_error(fmt::format("the live page is missing: {} (build the project)",
                                         (paths_.viewerDir / "live.html").string()));
  }
  std::string page((std::istreambuf_iterator<char>(pageFile)), std::istreambuf_iterator<char>());
  // The 3-D scene's script (the viewer's code), in the page's own script element.
  const size_t sceneAt = page.find(kLiveSceneMarker);
  // A page without the marker is served as it is, with no scene script.
  if (sceneAt != std::string::npos)
    page.replace(sceneAt, std::string_view(kLiveSceneMarker).size(),
                 LoadViewerScript(paths_.viewerDir / "live_scene.js"));
  LiveServerSettings settings;
  settings.address = options_.listen;
  settings.port = static_cast<unsigned short>(options_.port);
  settings.token = MakeToken();
  settings.page = std::move(page);
  settings.images = DialogImages(*world_, err_);
  server_ = std::make_unique<LiveServer>(settings, pageTimeline_);
  // An IPv6 address has colons of its own and needs brackets in a URL: ::1 becomes [::1].
  const std::string host = options_.listen.find(':') != std::string::npos
                               ? "[" + options_.listen + "]"
                               : options_.listen;
  const std::string address =
      fmt::format("http://{}:{}/?token={}", host, server_->Port(), settings.token);
  out_ << "open " << address << "\n";
  // Flushed so that a program reading this through a pipe gets the address now and not when the
  // buffer fills.
  out_.flush();
  if (ready) ready(address);

  const InterruptGuard interrupts;
  const auto wallStart = Clock::now();
  // Frames are timed from a fixed point instead of from the frame before, so small delays do not
  // add up. The anchor is moved whenever the pace is broken: by a pause, a new speed or falling
  // too far behind.
  Clock::time_point anchor = wallStart;  // the wall time of frame anchorFrame
  long anchorFrame = 0;
  double anchorSpeed = speed_;
  Clock::time_point noPageSince{};
  bool noPage = false;
  // Gives the pages the starting state even if the run is paused before its first frame.
  Publish();
  while (InterruptGuard::Received() == 0) {
    for (const LiveMessage& m : server_->TakeMessages()) Handle(m);
    for (const std::string& w : server_->TakeWarnings()) Warn(w);
    // A pause or a new speed goes to the pages at once: a paused run steps no frames to
    // carry it, and its page's button would go on saying "pause".
    if (last_ && (last_->paused != paused_ || last_->speed != speed_)) Publish();
    const Clock::time_point now = Clock::now();
    // Before the first page has connected the run goes on without a time limit; the grace period
    // applies only after one has been there.
    if (server_->EverConnected() && server_->Clients() == 0) {
      if (!noPage) noPageSince = now;
      noPage = true;
      if (std::chrono::duration<double>(now - noPageSince).count() > kNoPageGrace) {
        timeline_.Add(world_->SimTime(), "", "the last page closed");
        break;
      }
    } else {
      noPage = false;
    }
    // The anchor follows the clock during a pause, so the time spent paused is not owed
    // afterwards. The wait is kept short so that a signal or the last page's closing is soon
    // noticed.
    if (paused_ && steps_ == 0) {
      anchor = now;
      anchorFrame = frames_;
      server_->WaitForMessage(now + std::chrono::milliseconds(100));
      continue;
    }
    // The frames already run must not be counted again at the new speed: 500 frames of 0.02 s took
    // 10 s at speed 1, but at speed 2 they would have been due after 5, and the run would seem 5 s
    // late.
    if (speed_ != anchorSpeed) {
      anchor = now;
      anchorFrame = frames_;
      anchorSpeed = speed_;
    }
    const auto due =
        anchor + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                     static_cast<double>(frames_ - anchorFrame) * dt_ / speed_));
    // A message can end the wait early, so the loop starts over and handles it before looking at
    // the time again. Single steps in a pause do not wait for their time.
    if (!paused_ && now < due) {
      server_->WaitForMessage(due);
      continue;
    }
    if (std::chrono::duration<double>(now - due).count() > kMostBehind) {
      anchor = now;
      anchorFrame = frames_;
    }
    if (paused_) --steps_;
    Frame();
    // Called between the step and the publishing: the copy is then taken of a finished frame, and
    // an answer that has come goes out with this snapshot.
    LookAhead();
    Publish();
  }
  const int signal = InterruptGuard::Received();
  if (signal != 0) {
    timeline_.Add(world_->SimTime(), "",
                  signal == SIGINT ? "interrupted (SIGINT)" : "terminated (SIGTERM)");
  }
  Finish();
  // Read while the server still exists; it is destroyed before the summary is printed.
  const LiveServerStats stats = server_->Stats();
  const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
  server_.reset();
  out_ << fmt::format(
      "{} frames, {:.2f} s simulated in {:.2f} s, {} saves, {} warnings; {} frames sent ({} "
      "dropped for slow pages), {:.1f} kB/s, {} messages dropped, {} requests refused\n",
      frames_, world_->SimTime(), wall, saves_, warnings_, stats.framesSent, stats.framesDropped,
      wall > 0 ? static_cast<double>(stats.bytesSent) / 1000.0 / wall : 0.0, stats.messagesDropped,
      stats.refused);
  out_.flush();
  // The shell's convention for a run ended by a signal: SIGINT, number 2, gives 130.
  return signal != 0 ? 128 + signal : kExitDone;
}

}  // namespace

// For 25 frames of 0.02 s the target is 24.5 * 0.02 = 0.49, printed "0.490". The frames starting
// at 0, 0.02 ... 0.48 lie before it and the one at 0.50 does not, so a replay holds for 25 again,
// with half a step to spare on either side for rounding.
std::string HoldSecondsText(long frames, double dt) {
  frames = std::max(1L, frames);
  // Held for the frames that start before start + seconds: halfway into the last one.
  const double target = (static_cast<double>(frames) - 0.5) * dt;
  for (int decimals = 3; decimals <= 17; ++decimals) {
    const std::string text = fmt::format("{:.{}f}", target, decimals);
    // Takes the fewest decimals, from 3 up, that stay within a quarter step, too little to gain or
    // lose a frame. One frame of 0.001 s aims at 0.0005: three decimals miss by 0.0005, so it
    // takes four.
    if (std::fabs(Reread(text) - target) < dt / 4) return text;
  }
  return fmt::format("{}", target);
}

// Turns exceptions into exit codes. Input errors are caught first, so that they get their own code
// and not the general one of the handler below.
int RunLive(const LiveOptions& options, const DataPaths& paths, std::ostream& out,
            std::ostream& err, const std::function<void(const std::string&)>& ready) {
  try {
    LiveRun run(options, paths, out, err);
    return run.Execute(ready);
  } catch (const sim::InputError& e) {
    err << "error: " << e.what() << "\n";
    return kExitBadInput;
  } catch (const std::exception& e) {
    err << "error: " << e.what() << "\n";
    return kExitFailed;
  }
}

}  // namespace app
