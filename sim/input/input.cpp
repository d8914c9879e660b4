#include "sim/input/input.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "sim/input/script.h"

namespace sim {
namespace {

// Frame starts are sums of steps; a hold "until 3.0" must not catch the frame that
// starts at 2.9999999.
constexpr double kTimeSlack = 1e-6;  // s

bool IsModifier(DWORD code) {
  return code == OAPI_KEY_LCONTROL || code == OAPI_KEY_RCONTROL || code == OAPI_KEY_LSHIFT ||
         code == OAPI_KEY_RSHIFT || code == OAPI_KEY_LALT || code == OAPI_KEY_RALT;
}

bool IsDown(const KeyState& s, DWORD code) { return (s[code & 0xFF] & 0x80) != 0; }

struct DefaultAttitudeKey {
  DWORD key;
  THGROUP_TYPE group;
};
constexpr DefaultAttitudeKey kAttitudeKeys[] = {
    {OAPI_KEY_NUMPAD2, THGROUP_ATT_PITCHUP},  {OAPI_KEY_NUMPAD8, THGROUP_ATT_PITCHDOWN},
    {OAPI_KEY_NUMPAD1, THGROUP_ATT_YAWLEFT},  {OAPI_KEY_NUMPAD3, THGROUP_ATT_YAWRIGHT},
    {OAPI_KEY_NUMPAD4, THGROUP_ATT_BANKLEFT}, {OAPI_KEY_NUMPAD6, THGROUP_ATT_BANKRIGHT},
};

bool IsRotationGroup(THGROUP_TYPE g) {
  return g >= THGROUP_ATT_PITCHUP && g <= THGROUP_ATT_BANKRIGHT;
}
bool IsLinearGroup(THGROUP_TYPE g) { return g >= THGROUP_ATT_RIGHT && g <= THGROUP_ATT_BACK; }

// The stand-in's attitude mode is always rotation, so MANCTRL_ATTMODE means rotation.
bool ModeCovers(DWORD mode, THGROUP_TYPE g) {
  if (mode == MANCTRL_ANYMODE) return true;
  if (IsRotationGroup(g)) return mode == MANCTRL_ATTMODE || mode == MANCTRL_ROTMODE;
  if (IsLinearGroup(g)) return mode == MANCTRL_LINMODE;
  return true;  // main, retro, hover: no attitude mode applies
}

std::string Seconds(double s) { return fmt::format("{:g}", s); }

// Frame starts are sums of steps: a release due at 3.0 s must not wait for the frame after
// the one that starts at 2.9999999 s.
constexpr double kActionSlack = 1e-6;  // s

}  // namespace

Input::Input() = default;
Input::~Input() = default;

void Input::PressKey(const KeyChord& chord, double now) {
  holds_.push_back({chord, now, false});
  record_.push_back({now, "key " + KeyChordName(chord)});
}

void Input::HoldKey(const KeyChord& chord, double seconds, double now) {
  holds_.push_back({chord, now + seconds, false});
  record_.push_back({now, fmt::format("hold {} {}", KeyChordName(chord), Seconds(seconds))});
}

size_t Input::HoldKeyOpen(const KeyChord& chord, double now) {
  holds_.push_back({chord, std::numeric_limits<double>::infinity(), false, true});
  record_.push_back({now, "hold " + KeyChordName(chord)});
  return record_.size() - 1;
}

bool Input::ReleaseKey(DWORD key, double until) {
  for (Hold& h : holds_) {
    if (!h.open || h.chord.key != key) continue;
    h.open = false;
    h.until = until;
    return true;
  }
  return false;
}

void Input::PatchRecord(size_t index, std::string script) {
  if (index < record_.size()) record_[index].script = std::move(script);
}

void Input::SetManualLevel(THGROUP_TYPE group, double level, double seconds, double now) {
  if (group < 0 || group >= static_cast<int>(manual_.size())) return;
  manual_[group] = {level, now + seconds};
  manualLevelsOn_ = true;
  const char* name = ManualGroupName(group);
  record_.push_back(
      {now, fmt::format("manual {} {} {}", name ? name : "?", Seconds(level), Seconds(seconds))});
}

void Input::QueueAction(std::string script, std::function<void(World&)> action, double now) {
  actions_.push_back({std::move(action), now, false});
  record_.push_back({now, std::move(script)});
}

void Input::RecordImmediate(std::string script, double now) {
  record_.push_back({now, std::move(script)});
}

void Input::SetThrusterLevel(const std::string& vessel, int index, double level, double seconds,
                             double now) {
  thrusts_.push_back({vessel, index, level, now + seconds, false});
  record_.push_back({now, fmt::format("thrust {} {} {} {}", ScriptName(vessel), index,
                                      Seconds(level), Seconds(seconds))});
}

void Input::ScheduleAction(double at, std::function<void(World&)> action) {
  actions_.push_back({std::move(action), at, true});
}

void Input::RunActions(World& world, double frameStart) {
  // In the order queued; an action may queue or schedule more, which wait for a frame. A
  // frame without actions leaves the (empty) queue alone: a new deque would allocate.
  if (actions_.empty()) return;
  std::deque<Action> pending = std::exchange(actions_, {});
  for (Action& a : pending) {
    if (a.scheduled && frameStart < a.at - kActionSlack) {
      actions_.push_back(std::move(a));
    } else if (a.run) {
      a.run(world);
    }
  }
}

void Input::UpdateThrusters(double frameStart, const ThrusterLevelSetter& setLevel) {
  std::erase_if(thrusts_, [&](Thrust& t) {
    const bool on = !t.started || frameStart < t.until - kActionSlack;
    t.started = true;
    setLevel(t.vessel, static_cast<size_t>(t.index), on ? t.level : 0.0);
    return !on;
  });
}

void Input::DeliverFrame(double frameStart, KeyReceiver* focus) {
  UpdateHolds(frameStart);
  UpdateManualLevels(frameStart);
  DeliverKeys(focus);
}

// Only the keys that are down, in the last frame or by this frame's holds, can change: the
// work follows them, not the 255 codes.
void Input::UpdateHolds(double frameStart) {
  if (holds_.empty() && down_.empty()) return;  // no key down, none to press
  nextDown_.clear();
  repressed_.clear();  // held last frame and pressed again by a new hold
  for (Hold& h : holds_) {
    const bool active = !h.started || frameStart < h.until - kTimeSlack;
    if (!active) continue;
    if (!h.started && IsDown(held_, h.chord.key)) repressed_.push_back(h.chord.key);
    h.started = true;
    for (DWORD m : h.chord.modifiers) nextDown_.push_back(static_cast<uint8_t>(m & 0xFF));
    nextDown_.push_back(static_cast<uint8_t>(h.chord.key & 0xFF));
  }
  std::erase_if(holds_,
                [&](const Hold& h) { return h.started && frameStart >= h.until - kTimeSlack; });
  if (nextDown_.empty() && down_.empty()) return;
  std::sort(nextDown_.begin(), nextDown_.end());
  nextDown_.erase(std::unique(nextDown_.begin(), nextDown_.end()), nextDown_.end());

  for (uint8_t code : down_) pendingState_[code] = 0;
  for (uint8_t code : nextDown_) pendingState_[code] = static_cast<char>(0x80);
  pendingChanged_ = true;
  touched_.clear();
  std::set_union(down_.begin(), down_.end(), nextDown_.begin(), nextDown_.end(),
                 std::back_inserter(touched_));

  // Releases before presses; a chord's main key goes up before its modifiers and down after.
  // Within each group in the order of the codes.
  auto changed = [&](bool down, bool modifier) {
    for (uint8_t code : touched_) {
      const DWORD c = code;
      if (c == 0 || IsModifier(c) != modifier) continue;
      const bool was = IsDown(held_, c), is = IsDown(pendingState_, c);
      const bool again = std::find(repressed_.begin(), repressed_.end(), c) != repressed_.end();
      if (down ? (is && (!was || again)) : (was && (!is || again))) buffered_.push_back({c, down});
    }
  };
  changed(false, false);
  changed(false, true);
  changed(true, true);
  changed(true, false);
  down_.swap(nextDown_);
}

void Input::UpdateManualLevels(double frameStart) {
  if (!manualLevelsOn_) return;
  bool on = false;
  for (size_t g = 0; g < manual_.size(); ++g) {
    const Manual& m = manual_[g];
    const bool now = frameStart < m.until - kTimeSlack;
    joystickLevels_[g] = now ? m.level : 0.0;
    on = on || now;
  }
  manualLevelsOn_ = on;
}

void Input::DeliverKeys(KeyReceiver* focus) {
  // After the frame's events the keyboard is the holds' state again: held_ already is that
  // unless an event or the holds changed it.
  const bool changed = pendingChanged_ || !buffered_.empty();
  pendingChanged_ = false;
  // Each buffered event sees the keyboard as it is right after that event.
  while (!buffered_.empty()) {
    const BufferedKey e = buffered_.front();
    buffered_.pop_front();
    held_[e.key & 0xFF] = e.down ? static_cast<char>(0x80) : 0;
    if (focus) {
      KeyState copy = held_;
      focus->ConsumeBufferedKey(e.key, e.down, copy.data());
    }
  }
  if (changed) held_ = pendingState_;
  if (focus) {
    KeyState copy = held_;  // the vessel may clear the bytes of the keys it used
    focus->ConsumeDirectKey(copy.data());
  }
}

double Input::ManualLevel(THGROUP_TYPE group, DWORD mode, DWORD device) const {
  if (group < 0 || group >= static_cast<int>(manual_.size())) return 0.0;
  if (!ModeCovers(mode, group)) return 0.0;
  double keyboard = 0.0;
  for (const DefaultAttitudeKey& k : kAttitudeKeys) {
    if (k.group == group && IsDown(held_, k.key)) keyboard = 1.0;
  }
  const double joystick = joystickLevels_[group];
  switch (device) {
    case MANCTRL_KEYBOARD:
      return keyboard;
    case MANCTRL_JOYSTICK:
      return joystick;
    default:
      return std::max(keyboard, joystick);
  }
}

std::string Input::RecordAsScript() const {
  std::string out;
  for (const RecordedInput& r : record_) out += fmt::format("{:.3f} {}\n", r.simt, r.script);
  return out;
}

}  // namespace sim
