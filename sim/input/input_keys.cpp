/*
 * Translates between the key names in scripts and keyboard scan codes by linear search of one
 * table, which both directions share. Reading a chord splits the text at each '+', looks up every
 * part by name and then as hex, and takes the last code as the key. Writing goes the other way and
 * uses the first table row with the code, so row order decides which spelling comes out. Unknown
 * input gives an empty optional or a null pointer, and the caller words the error.
 */
#include "sim/input/input_keys.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "host/orbiter_types.h"
#include "sim/base/text_util.h"

namespace sim {
namespace {

// One row of the lookup table. Several rows may share a code, but a name should occur once, since
// the search by name stops at its first match.
struct NamedKey {
  const char* name;
  DWORD code;
};

// Canonical names come first for each code, so that the reverse lookup finds them.
constexpr std::array kKeys{
    NamedKey{"A", OAPI_KEY_A},
    NamedKey{"B", OAPI_KEY_B},
    NamedKey{"C", OAPI_KEY_C},
    NamedKey{"D", OAPI_KEY_D},
    NamedKey{"E", OAPI_KEY_E},
    NamedKey{"F", OAPI_KEY_F},
    NamedKey{"G", OAPI_KEY_G},
    NamedKey{"H", OAPI_KEY_H},
    NamedKey{"I", OAPI_KEY_I},
    NamedKey{"J", OAPI_KEY_J},
    NamedKey{"K", OAPI_KEY_K},
    NamedKey{"L", OAPI_KEY_L},
    NamedKey{"M", OAPI_KEY_M},
    NamedKey{"N", OAPI_KEY_N},
    NamedKey{"O", OAPI_KEY_O},
    NamedKey{"P", OAPI_KEY_P},
    NamedKey{"Q", OAPI_KEY_Q},
    NamedKey{"R", OAPI_KEY_R},
    NamedKey{"S", OAPI_KEY_S},
    NamedKey{"T", OAPI_KEY_T},
    NamedKey{"U", OAPI_KEY_U},
    NamedKey{"V", OAPI_KEY_V},
    NamedKey{"W", OAPI_KEY_W},
    NamedKey{"X", OAPI_KEY_X},
    NamedKey{"Y", OAPI_KEY_Y},
    NamedKey{"Z", OAPI_KEY_Z},
    NamedKey{"0", OAPI_KEY_0},
    NamedKey{"1", OAPI_KEY_1},
    NamedKey{"2", OAPI_KEY_2},
    NamedKey{"3", OAPI_KEY_3},
    NamedKey{"4", OAPI_KEY_4},
    NamedKey{"5", OAPI_KEY_5},
    NamedKey{"6", OAPI_KEY_6},
    NamedKey{"7", OAPI_KEY_7},
    NamedKey{"8", OAPI_KEY_8},
    NamedKey{"9", OAPI_KEY_9},
    NamedKey{"SPACE", OAPI_KEY_SPACE},
    NamedKey{"ESCAPE", OAPI_KEY_ESCAPE},
    NamedKey{"RETURN", OAPI_KEY_RETURN},
    NamedKey{"ENTER", OAPI_KEY_RETURN},
    NamedKey{"TAB", OAPI_KEY_TAB},
    NamedKey{"BACK", OAPI_KEY_BACK},
    NamedKey{"NUMPAD0", OAPI_KEY_NUMPAD0},
    NamedKey{"NUMPAD1", OAPI_KEY_NUMPAD1},
    NamedKey{"NUMPAD2", OAPI_KEY_NUMPAD2},
    NamedKey{"NUMPAD3", OAPI_KEY_NUMPAD3},
    NamedKey{"NUMPAD4", OAPI_KEY_NUMPAD4},
    NamedKey{"NUMPAD5", OAPI_KEY_NUMPAD5},
    NamedKey{"NUMPAD6", OAPI_KEY_NUMPAD6},
    NamedKey{"NUMPAD7", OAPI_KEY_NUMPAD7},
    NamedKey{"NUMPAD8", OAPI_KEY_NUMPAD8},
    NamedKey{"NUMPAD9", OAPI_KEY_NUMPAD9},
    NamedKey{"NUMPAD_ADD", OAPI_KEY_ADD},
    NamedKey{"KP_ADD", OAPI_KEY_ADD},
    NamedKey{"NUMPAD_SUBTRACT", OAPI_KEY_SUBTRACT},
    NamedKey{"KP_SUBTRACT", OAPI_KEY_SUBTRACT},
    NamedKey{"NUMPAD_MULTIPLY", OAPI_KEY_MULTIPLY},
    NamedKey{"NUMPAD_DIVIDE", OAPI_KEY_DIVIDE},
    NamedKey{"NUMPAD_DECIMAL", OAPI_KEY_DECIMAL},
    NamedKey{"LCONTROL", OAPI_KEY_LCONTROL},
    NamedKey{"CTRL", OAPI_KEY_LCONTROL},
    NamedKey{"CONTROL", OAPI_KEY_LCONTROL},
    NamedKey{"RCONTROL", OAPI_KEY_RCONTROL},
    NamedKey{"LSHIFT", OAPI_KEY_LSHIFT},
    NamedKey{"SHIFT", OAPI_KEY_LSHIFT},
    NamedKey{"RSHIFT", OAPI_KEY_RSHIFT},
    NamedKey{"LALT", OAPI_KEY_LALT},
    NamedKey{"ALT", OAPI_KEY_LALT},
    NamedKey{"RALT", OAPI_KEY_RALT},
};

// "0x4E": a scan code without a name, as KeyNameFromCode writes it.
std::optional<DWORD> HexCode(std::string_view s) {
  // One or two digits after the prefix, so the result stays within 0xFF and fits the 256-entry key
  // state.
  if (s.size() < 3 || s.size() > 4 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) {
    return std::nullopt;
  }
  DWORD code = 0;
  for (char c : s.substr(2)) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int digit = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    // "0x4E" gives 4, then 4 * 16 + 14 = 78.
    code = code * 16 + static_cast<DWORD>(digit);
  }
  // "0x0" and "0x00" are refused like an unknown name.
  if (code == 0) return std::nullopt;
  return code;
}

}  // namespace

std::optional<DWORD> KeyCodeFromName(std::string_view name) {
  // Blanks around a part are dropped, so "LCONTROL + SPACE" works when the whole text is passed.
  // An empty name matches no row and is too short for hex.
  name = Trim(name);
  for (const NamedKey& k : kKeys) {
    if (EqualsNoCase(name, k.name)) return k.code;
  }
  return HexCode(name);
}

std::vector<std::string> KeyNames() {
  std::vector<std::string> names;
  for (const NamedKey& k : kKeys) names.emplace_back(k.name);
  return names;
}

std::string KeyNameFromCode(DWORD code) {
  // OAPI_KEY_RETURN comes back as "RETURN", not "ENTER", because that row is first.
  for (const NamedKey& k : kKeys) {
    if (k.code == code) return k.name;
  }
  char hex[16];
  // Padded to two digits, so code 5 becomes "0x05", which HexCode reads back.
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(code));
  return hex;
}

std::optional<KeyChord> ParseKeyChord(std::string_view text) {
  KeyChord chord;
  std::vector<DWORD> codes;
  while (true) {
    // Without a '+', plus is npos and substr takes all the remaining text as the last part.
    const size_t plus = text.find('+');
    const std::optional<DWORD> code = KeyCodeFromName(text.substr(0, plus));
    if (!code) return std::nullopt;
    codes.push_back(*code);
    if (plus == std::string_view::npos) break;
    // After a trailing '+' the text is empty, so the next round looks up an empty name and the
    // chord is refused.
    text.remove_prefix(plus + 1);
  }
  // The loop ends only after a push, so back() is valid here. "LCONTROL+SPACE" leaves SPACE as the
  // key and LCONTROL as its one modifier.
  chord.key = codes.back();
  codes.pop_back();
  chord.modifiers = std::move(codes);
  return chord;
}

std::string KeyChordName(const KeyChord& chord) {
  std::string out;
  // Other names are not kept: a chord read from "CTRL+SPACE" is written "LCONTROL+SPACE".
  for (DWORD m : chord.modifiers) out += KeyNameFromCode(m) + "+";
  return out + KeyNameFromCode(chord.key);
}

// The script parser compares a typed group with these lower-case strings, so a changed spelling
// here changes what scripts may write.
const char* ManualGroupName(THGROUP_TYPE group) {
  switch (group) {
    case THGROUP_ATT_PITCHUP:
      return "pitchup";
    case THGROUP_ATT_PITCHDOWN:
      return "pitchdown";
    case THGROUP_ATT_YAWLEFT:
      return "yawleft";
    case THGROUP_ATT_YAWRIGHT:
      return "yawright";
    case THGROUP_ATT_BANKLEFT:
      return "bankleft";
    case THGROUP_ATT_BANKRIGHT:
      return "bankright";
    default:
      return nullptr;
  }
}

}  // namespace sim
