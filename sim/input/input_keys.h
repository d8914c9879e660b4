// Names of keyboard keys (scan codes) as scripts write them: "G", "SPACE", "NUMPAD_ADD",
// and chords joined with '+' ("LCONTROL+SPACE"). Matched without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/orbiter_types.h"
#include "host/win32.h"

namespace sim {

// One key together with the modifier keys held while it is pressed.
struct KeyChord {
  DWORD key = 0;                 // scan code of the key that is pressed last
  std::vector<DWORD> modifiers;  // scan codes held around it, in the order written

  bool operator==(const KeyChord&) const = default;
};

// Scan code of a single key name ("G", "kp_add", "CTRL"), or nothing for an unknown name.
std::optional<DWORD> KeyCodeFromName(std::string_view name);

// Every key name a script may write, canonical names and their other names alike.
std::vector<std::string> KeyNames();

// The canonical name of a scan code ("NUMPAD_ADD"), or "0x4E"-style hex for a code
// without a name.
std::string KeyNameFromCode(DWORD code);

// A chord "LCONTROL+SPACE": every part but the last is a modifier. Nothing for an empty
// part or an unknown name.
std::optional<KeyChord> ParseKeyChord(std::string_view text);

// Canonical text of a chord, which ParseKeyChord reads back to the same chord.
std::string KeyChordName(const KeyChord& chord);

// Script name of a thruster group ("pitchup"), or null for one the script has no name for.
const char* ManualGroupName(THGROUP_TYPE group);

}  // namespace sim
