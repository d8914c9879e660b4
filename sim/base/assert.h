// VEXA_ASSERT: the stand-in's own invariants (handle tables, vessel order, attachment
// links, display lists, window records), checked in debug builds and compiled out with
// NDEBUG. Never for outside input: a module's or a user's mistake gets an error or a
// warning, not an assert.
#pragma once

#include <cassert>

// why: a string literal that says what should have held.
#define VEXA_ASSERT(condition, why) assert((condition) && (why))
