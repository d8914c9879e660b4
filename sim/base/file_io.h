// Reading and writing whole files, the one way the stand-in and vexa-sim touch the disk.
//
// Reading takes the file whole, refuses a directory or an oversized file, and names the
// system's reason when the file cannot be opened.
//
// Writing never destroys what stands at the path. Onto a regular file or a missing path it
// writes a temporary file with a unique name in the same folder, flushes it to the disk
// and renames it over the target, so that a failed write leaves the old file as it was and
// the new file keeps the old one's permission bits. A FIFO or a device at the path is
// written to directly (it cannot be replaced by a file without breaking whoever reads it);
// a symbolic link is followed and its target written. Errors are InputError(path, 0, ...).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
// unwritable folder, a directory or socket at the path. nullopt when it can be written.
std::optional<std::string> OutputPathProblem(const std::filesystem::path& path);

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
