// The timeline script: what the operator does, and when, in simulation time.
//
//   # comment             ; comment too
//   1.0  key G            press and release G (down for one frame)
//   2.0  hold KP_ADD 1.5  hold numpad + for 1.5 s
//   3.0  manual pitch 0.5 2.0
//   4.0  focus VEXA1
//   5.0  save out.scn
//   6.0  print any text
//   7.0  thrust TUG 0 1.0 5   thruster 0 of TUG at full level for 5 s
//
// One event a line: <time s> <verb> <arguments>. Times never go backwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/orbiter_types.h"
#include "sim/input_keys.h"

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

using ScriptAction = std::variant<KeyPressEvent, KeyHoldEvent, ManualEvent, FocusEvent, SaveEvent,
                                  PrintEvent, ThrustEvent>;

struct ScriptEvent {
  double time = 0;  // s of simulation time
  int line = 0;     // in the script file
  ScriptAction action;
};

struct Script {
  std::string file;  // as shown in messages
  std::vector<ScriptEvent> events;

  // Time of the last event, 0 for an empty script.
  double LastTime() const { return events.empty() ? 0.0 : events.back().time; }
};

// Parses script text. Throws sim::InputError "file:line: what is wrong".
Script ParseScript(std::string_view text, const std::string& fileName);
// Reads and parses a script file. Throws sim::InputError.
Script LoadScript(const std::filesystem::path& file);

}  // namespace sim
