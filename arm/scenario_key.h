// Recognising a member's scenario line: the line begins with the member's key, compared
// without regard to letter case over the key's length, and the values follow right after.
#pragma once

namespace scenario {

// The text right after `key` when `line` begins with it (any letter case), else null.
const char* ValuesAfterKey(const char* line, const char* key);

}  // namespace scenario
