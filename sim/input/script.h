// The timeline script: what the operator does, and when, in simulation time.
//
//   # comment             ; comment too
//   1.0  key G            press and release G (down for one frame)
//   2.0  hold KP_ADD 1.5  hold numpad + for 1.5 s
//   3.0  manual pitch 0.5 2.0
//   4.0  focus VEXA1
//   5.0  save out.scn
//   6.0  print any text
//   7.0  delete STATION
//   8.0  create STATION Station near VEXA1 0 -2.5 0
//   9.0  hud off          switch the head-up display off (hud on: on again)
//   9.5  hud png h.png    write a picture of the head-up display as it is drawn now
//  10.0  view 5 0         turn the cockpit view 5 deg right and 0 deg up from ahead
//  11.0  mfd left 3       open the left multifunction display in mode 3
//  12.0  thrust TUG 0 1.0 5   thruster 0 of TUG at full level for 5 s
//   7.0  dialog VEXA1 click IDC_STOW          the control dialog of a vessel (below)
//   8.0  editor VEXA1 visual type IDC_VIS_SCALE_EDIT 2.5   an editor page of a vessel
//
// Dialog actions, on the vessel's control dialog ("dialog VESSEL ...") or on one of its
// scenario-editor pages ("editor VESSEL PAGE ...", PAGE the first word of the page's name
// or its resource number); CONTROL is a control's id, by number or by the name the
// module's resource script gives it:
//   click CONTROL | hold CONTROL SECONDS | tick CONTROL | untick CONTROL
//   select CONTROL ITEM TEXT | type CONTROL [TEXT] | spin CONTROL up|down | png FILE
//
// One event a line: <time s> <verb> <arguments>. Times never go backwards.
//
// Settings of the whole run, at time 0 (the command line's --duration and --dt win):
//   0 duration 44         the run's length, s
//   0 dt 1/60             the simulation step, s: a number, or 1/N for exactly 1.0 / N
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/orbiter_types.h"
#include "sim/input/input_keys.h"

namespace sim {

struct KeyPressEvent {
  KeyChord chord;
};
struct KeyHoldEvent {
  KeyChord chord;
  double seconds = 0;
};
// A manual attitude level. A signed pair ("pitch", "yaw", "bank") is resolved when read:
// the group on the side of the sign gets |level| and its opposite gets 0.
struct ManualEvent {
  THGROUP_TYPE group = THGROUP_ATT_PITCHUP;
  double level = 0;
  double seconds = 0;
  // The opposite group of a signed pair, set to 0 for the same time; THGROUP_USER if none.
  THGROUP_TYPE cleared = THGROUP_USER;
};
struct FocusEvent {
  std::string vessel;
};
struct SaveEvent {
  std::filesystem::path file;  // as written: relative to the current directory
};
struct PrintEvent {
  std::string text;
};
// A vessel's thruster, by its index in creation order, at a level (0..1) for a while.
struct ThrustEvent {
  std::string vessel;
  int index = 0;
  double level = 0;
  double seconds = 0;
};

struct DeleteEvent {
  std::string vessel;
};
// A vessel created while the simulation runs, at a point of another vessel's frame, with
// that vessel's velocity and attitude.
struct CreateEvent {
  std::string vessel;
  std::string className;
  std::string near;
  VECTOR3 offset{0, 0, 0};  // in the frame of `near`, m
};

// The head-up display on or off.
struct HudEvent {
  bool on = true;
};
// A PNG picture of the head-up display as the coming frame draws it.
struct HudPictureEvent {
  std::filesystem::path file;  // as written: relative to the current directory
};
// The operator's turn of the cockpit view from its default direction.
struct ViewEvent {
  double azimuthDeg = 0;    // to the right
  double elevationDeg = 0;  // up
};
// The operator opens a multifunction display in a mode (MFD_NONE closes it).
struct MfdEvent {
  int mfd = MFD_LEFT;
  int mode = 0;
};

// What the operator does with the mouse on a dialog, or a picture of the dialog.
enum class DialogVerb { Click, Hold, Tick, Untick, Select, Type, Spin, Picture };
struct DialogActionEvent {
  std::string vessel;
  std::string page;  // empty: the control dialog; else an editor page, by name or number
  DialogVerb verb = DialogVerb::Click;
  std::string control;         // as written: a number or a name
  double seconds = 0;          // Hold
  std::string text;            // Select: the item; Type: the text; Spin: "up" or "down"
  std::filesystem::path file;  // Picture, relative to the current directory

  // The script line (without the time) that gives this action again.
  std::string Script() const;
};

using ScriptAction = std::variant<KeyPressEvent, KeyHoldEvent, ManualEvent, FocusEvent, SaveEvent,
                                  PrintEvent, DeleteEvent, CreateEvent, HudEvent, HudPictureEvent,
                                  ViewEvent, MfdEvent, DialogActionEvent, ThrustEvent>;

struct ScriptEvent {
  double time = 0;  // s of simulation time
  int line = 0;     // in the script file
  ScriptAction action;
};

// A setting of the whole run that a script may carry at time 0 ("0 duration 44",
// "0 dt 1/60"), as --record writes them, so that a replay takes the same frames.
struct ScriptSetting {
  double value = 0;  // s
  int line = 0;      // in the script file
};

struct Script {
  std::string file;  // as shown in messages
  std::vector<ScriptEvent> events;
  std::optional<ScriptSetting> duration;  // the run's length
  std::optional<ScriptSetting> dt;        // the simulation step

  // Time of the last event, 0 for an empty script.
  double LastTime() const { return events.empty() ? 0.0 : events.back().time; }
  // When the last event has ended (EventEnd); 0 for an empty script.
  double EndTime() const;
};

// When an event has ended: its time, and for one that lasts (a hold, a manual level, a held
// dialog button) its seconds after it.
double EventEnd(const ScriptEvent& e);

// Parses script text. Throws sim::InputError "file:line: what is wrong".
Script ParseScript(std::string_view text, const std::string& fileName);
// Reads and parses a script file. Throws sim::InputError.
Script LoadScript(const std::filesystem::path& file);

// A vessel name as a script writes it: in double quotes when it holds a blank.
std::string ScriptName(const std::string& name);

}  // namespace sim
