// Reading and writing whole files, the one way the stand-in and vexa-sim touch the disk.
//
// Reading takes the file whole, refuses a directory or an oversized file, and names the
// system's reason when the file cannot be opened.
//
// Writing never destroys what stands at the path. Onto a regular file or a missing path it
// writes a temporary file with a unique name in the same folder, flushes it to the disk
// and renames it over the target, so that a failed write leaves the old file as it was and
// the new file keeps the old one's permission bits. A file the user could not write in
// place is not replaced either: the rename would get round its protection. A FIFO or a
// device at the path is written to directly (it cannot be replaced by a file without
// breaking whoever reads it); a FIFO is waited on for a reader for a while, never for
// ever. A symbolic link is followed and its target written. Errors are
// InputError(path, 0, ...).
//
// The temporary file is ".vexa-HHHHHHHH-PID-XXXXXX": short, so that it fits beside any
// legal name; HHHHHHHH stands for the target's name and PID for the writing process, so
// that a later run can tell the temporary files of its own outputs that a killed run left.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Files the stand-in reads are text of a few megabytes at most; a larger one is refused
// before it is read into memory.
constexpr std::uintmax_t kMaxInputFileBytes = 64u << 20;

// The whole file. what names the kind of file in messages ("scenario file", "script").
std::string ReadWholeFile(const std::filesystem::path& file, std::string_view what,
                          std::uintmax_t maxBytes = kMaxInputFileBytes);

// How a write treats what stands at its (link-resolved) path.
enum class WriteMode {
  kReplace,  // missing or a regular file: temporary file and rename
  kDirect,   // a FIFO or a device: opened and written as it is
  kRefuse,   // a directory, a socket or anything else: not written
};
struct WriteDecision {
  WriteMode mode = WriteMode::kRefuse;
  std::string reason;  // why it is refused
};
// st: the path's stat result after following links; null when nothing is there.
WriteDecision DecideWrite(const struct stat* st);

// The path with every symbolic link along its last component followed (the target may be
// missing: writing through a dangling link creates its target). Throws InputError on a loop.
std::filesystem::path ResolveLinks(const std::filesystem::path& path);

// What stops a write to path, checked without writing anything to it: a missing or
// unwritable folder (probed with the very temporary name the write will use), a name too
// long for the folder, a file the user may not write, a directory or socket at the path.
// nullopt when it can be written.
std::optional<std::string> OutputPathProblem(const std::filesystem::path& path);

// What a path will be written to, for telling whether two outputs are one file: the
// device and inode of what stands there (after following links), else the canonical path.
struct OutputIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;         // canonical, when nothing is there yet
  bool charDevice = false;  // /dev/null and the like take any number of writers
};
OutputIdentity IdentifyOutput(const std::filesystem::path& path);
bool SameFile(const OutputIdentity& a, const OutputIdentity& b);

// A temporary file that a run which has ended left beside target, now removed.
struct StaleTemporary {
  std::filesystem::path file;
  long pid = 0;  // of the process that made it
};
// Removes the temporary files of target (by the name they are made with) whose process is
// gone and which are the user's own; a live process's are left alone.
std::vector<StaleTemporary> RemoveStaleTemporaries(const std::filesystem::path& target);

// How long a write to a FIFO waits for a process to open it for reading, and what it tells
// while it waits. interrupted: whether the user asked the process to stop meanwhile.
struct FifoWait {
  double seconds = 5.0;
  std::function<void(const std::string&)> notice;
  std::function<bool()> interrupted;
};
void SetFifoWait(FifoWait wait);

// A file written in pieces and committed at the end: until Commit, the target is as it
// was (for a replaced file); an AtomicFile destroyed uncommitted removes its temporary.
class AtomicFile {
 public:
  explicit AtomicFile(const std::filesystem::path& target);  // throws InputError
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void Write(std::string_view text);  // throws InputError
  void Commit();                      // throws InputError; the target holds the text
  const std::filesystem::path& Target() const { return target_; }
  // True when the target is a FIFO or a device, written as the text comes.
  bool IsDirect() const { return !replacing_; }

 private:
  [[noreturn]] void Fail(const std::string& what, int err);
  void Discard();

  std::filesystem::path target_;    // as given, for messages
  std::filesystem::path resolved_;  // after following links
  std::string temp_;                // empty when writing directly
  int fd_ = -1;
  bool replacing_ = false;
  struct stat old_ {};  // of the replaced file, when there was one
  bool hadOld_ = false;
};

// The whole text at once, through an AtomicFile.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view text);

}  // namespace sim
