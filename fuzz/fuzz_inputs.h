// The readers of users' files, each as one call on arbitrary bytes: the bodies of the
// libFuzzer targets, and of the regression test that replays what fuzzing once found.
// A call returns when the input is read or refused with an error; a fault (a crash, a
// sanitizer report, a broken invariant) ends the process.
#pragma once

#include <string_view>

namespace fuzz {

// A scenario file: read, loaded into a world with the arm module built in, stepped, saved,
// and the save read back (a save that does not load again is a fault).
void Scenario(std::string_view text);
// The lines of an arm's scenario block, read by the module through its load beside a core
// ship, stepped, saved and read back.
void ArmBlock(std::string_view text);
// A mesh file: read; what the writer makes of it must read back to the same text.
void Mesh(std::string_view text);
// A vessel class file.
void VesselClass(std::string_view text);
// A timeline script: its events must be in order, at finite times.
void Script(std::string_view text);

}  // namespace fuzz
