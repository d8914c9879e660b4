/*
 * Checks key names in both directions, from text to scan codes and chords and from chords back to
 * canonical text, along with the names that must be refused.
 */
#include "sim/input/input_keys.h"

#include <gtest/gtest.h>

#include "host/orbiter_types.h"

namespace {

TEST(KeyNames, NamesAliasesAndCase) {
  struct Case {
    const char* name;
    DWORD code;
  } cases[] = {
      {"G", OAPI_KEY_G},
      {"g", OAPI_KEY_G},
      {"Q", OAPI_KEY_Q},
      {"M", OAPI_KEY_M},
      {"0", OAPI_KEY_0},
      {"9", OAPI_KEY_9},
      {"space", OAPI_KEY_SPACE},
      {"NUMPAD0", OAPI_KEY_NUMPAD0},
      {"numpad8", OAPI_KEY_NUMPAD8},
      {"NUMPAD_ADD", OAPI_KEY_ADD},
      {"KP_ADD", OAPI_KEY_ADD},
      {"kp_subtract", OAPI_KEY_SUBTRACT},
      {"NUMPAD_SUBTRACT", OAPI_KEY_SUBTRACT},
      {"LCONTROL", 0x1D},
      {"CTRL", 0x1D},
      {"RCONTROL", 0x9D},
      {"LSHIFT", 0x2A},
      {"RSHIFT", 0x36},
      {"LALT", 0x38},
      {"RALT", 0xB8},
  };
  for (const Case& c : cases) EXPECT_EQ(sim::KeyCodeFromName(c.name), c.code) << c.name;
  // A known name with an extra digit must not match by its beginning, as NUMPAD1 would here.
  EXPECT_FALSE(sim::KeyCodeFromName("NUMPAD10"));
  EXPECT_FALSE(sim::KeyCodeFromName(""));
}

TEST(KeyNames, ChordsRoundTrip) {
  const auto chord = sim::ParseKeyChord("ctrl+shift+Space");
  ASSERT_TRUE(chord);
  EXPECT_EQ(chord->key, OAPI_KEY_SPACE);
  // Modifiers keep the order in which they were typed, and the plain CTRL and SHIFT names mean the
  // left-hand keys.
  EXPECT_EQ(chord->modifiers, (std::vector<DWORD>{0x1D, 0x2A}));
  EXPECT_EQ(sim::KeyChordName(*chord), "LCONTROL+LSHIFT+SPACE");
  // Both sides are optionals; the ASSERT above rules out two empty ones comparing equal.
  EXPECT_EQ(sim::ParseKeyChord(sim::KeyChordName(*chord)), chord);
  // A code without a name still round-trips.
  const sim::KeyChord odd{0x7E, {}};
  EXPECT_EQ(sim::ParseKeyChord(sim::KeyChordName(odd)), odd);
  // A plus sign needs a name on both sides, so an empty part is an error and is not skipped.
  EXPECT_FALSE(sim::ParseKeyChord("+G"));
  EXPECT_FALSE(sim::ParseKeyChord("G+"));
}

}  // namespace
