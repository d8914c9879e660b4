// Keyboard and manual attitude controls, as the focus vessel receives them.
//
// Everything the operator does reaches the vessel through this queue: key presses and
// holds, manual control levels, and commands to open dialogs. Events queued between
// two frames are delivered at the start of the next frame; each is also kept in a
// record, so that a run can be written back as a timeline script.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/orbiter_types.h"
#include "sim/input/input_keys.h"

namespace sim {

class World;

// 256 bytes, one per scan code; a key is held while bit 0x80 of its byte is set.
using KeyState = std::array<char, 256>;

// The two key callbacks of the focus vessel.
class KeyReceiver {
 public:
  virtual ~KeyReceiver() = default;
  virtual int ConsumeBufferedKey(DWORD key, bool down, char* kstate) = 0;
  virtual int ConsumeDirectKey(char* kstate) = 0;
};

// One line of the record: when it was queued (s of simulation time) and the script text
// that would queue it again ("key LCONTROL+SPACE", "manual pitchup 0.5 2").
struct RecordedInput {
  double simt = 0;
  std::string script;
};

class Input {
 public:
  Input();
  ~Input();

  // ---- queueing (now: present simulation time, s)
  // Press and release: the key is down for exactly one frame.
  void PressKey(const KeyChord& chord, double now);
  // The key (and its modifiers) stay down for the frames that start before now + seconds,
  // at least one frame.
  void HoldKey(const KeyChord& chord, double seconds, double now);
  // A key held from the next frame until ReleaseKey, for an operator whose key is still
  // down: its length is not known yet. Returns the index of its record line ("hold KEY"),
  // which the caller completes with PatchRecord once it is let go.
  size_t HoldKeyOpen(const KeyChord& chord, double now);
  // The open hold of key ends: down for the frames that start before until, at least one.
  // False when no open hold has the key.
  bool ReleaseKey(DWORD key, double until);
  // Rewrites a record line whose full text became known later (the length of a hold).
  void PatchRecord(size_t index, std::string script);
  // A manual attitude level (0..1; the value is passed on as given) for one thruster group,
  // for the frames that start before now + seconds. It replaces an earlier level of the group.
  void SetManualLevel(THGROUP_TYPE group, double level, double seconds, double now);
  // Any other action the record should show (a focus change, a dialog command); the action
  // runs at the start of the next frame, before the keys.
  void QueueAction(std::string script, std::function<void(World&)> action, double now);
  // A change the caller made to the world at once, between frames (a vessel created or
  // deleted): kept in the record in its place among the rest of the input.
  void RecordImmediate(std::string script, double now);
  // The second half of a recorded action (a dialog button let go): runs at the start of
  // the first frame that starts at or after the time; not recorded again.
  void ScheduleAction(double at, std::function<void(World&)> action);
  // A vessel's thruster (index in creation order) at a level for the frames that start
  // before now + seconds, then back at 0. A vessel or thruster that does not exist when a
  // frame starts is passed over.
  void SetThrusterLevel(const std::string& vessel, int index, double level, double seconds,
                        double now);

  // ---- delivery
  // At the start of a frame (s of simulation time), in this order: the actions that are
  // due run on the world they act on, the scripted thrusts are set, then the keys go to
  // the focus vessel (null: the keys of this frame reach nobody).
  void RunActions(World& world, double frameStart);
  // Sets each scripted thrust of this frame through setLevel(vessel name, thruster index,
  // level); a thrust is on for at least one frame, then set back to 0 once.
  using ThrusterLevelSetter = std::function<void(const std::string&, size_t, double)>;
  void UpdateThrusters(double frameStart, const ThrusterLevelSetter& setLevel);
  // Whether UpdateThrusters has a thrust to set (one on, or one to set back to 0).
  bool HasThrusts() const { return !thrusts_.empty(); }
  // Nothing queued, held, pressed or set: a frame's delivery to no vessel would change
  // nothing (a vessel that takes keys still gets the keyboard every frame).
  bool Idle() const {
    return actions_.empty() && thrusts_.empty() && holds_.empty() && down_.empty() &&
           buffered_.empty() && !manualLevelsOn_ && !pendingChanged_;
  }
  void DeliverFrame(double frameStart, KeyReceiver* focus);

  // ---- state seen by the vessel in the present frame
  // Level of a thruster group for the query's mode and device (MANCTRL_*): script levels
  // count as a joystick, held default attitude keys as the keyboard (level 1).
  double ManualLevel(THGROUP_TYPE group, DWORD mode, DWORD device) const;
  const KeyState& HeldKeys() const { return held_; }

  const std::vector<RecordedInput>& Record() const { return record_; }
  // The record as a timeline script, one event a line.
  std::string RecordAsScript() const;

 private:
  struct BufferedKey {
    DWORD key;
    bool down;
  };
  struct Hold {
    KeyChord chord;
    double until;  // s; held for the frames that start before this time
    bool started = false;
    bool open = false;  // until ReleaseKey sets its end
  };
  struct Manual {
    double level = 0;
    double until = -1;  // s
  };
  struct Action {
    std::function<void(World&)> run;
    double at = 0;  // s; queued actions run in the next frame whatever it is
    bool scheduled = false;
  };
  struct Thrust {
    std::string vessel;
    int index;
    double level;
    double until;  // s; on for the frames that start before this time
    bool started = false;
  };

  void UpdateHolds(double frameStart);
  void UpdateManualLevels(double frameStart);
  void DeliverKeys(KeyReceiver* focus);

  KeyState held_{};          // as the vessel sees it in the present frame
  KeyState pendingState_{};  // after this frame's holds
  // Codes set in pendingState_, ascending; and the frame's working lists (kept, so that a
  // frame allocates nothing once they have grown).
  std::vector<uint8_t> down_, nextDown_, touched_;
  std::vector<DWORD> repressed_;
  std::vector<Hold> holds_;
  std::deque<BufferedKey> buffered_;
  std::deque<Action> actions_;
  std::vector<Thrust> thrusts_;
  std::array<Manual, THGROUP_ATT_BACK + 1> manual_{};
  std::array<double, THGROUP_ATT_BACK + 1> joystickLevels_{};  // of the present frame
  // Some level of manual_ may be on: once none is, every joystick level is 0 until the next
  // SetManualLevel, and the frames need not look.
  bool manualLevelsOn_ = false;
  // pendingState_ was written since DeliverKeys last copied it to held_.
  bool pendingChanged_ = false;
  std::vector<RecordedInput> record_;
};

}  // namespace sim
