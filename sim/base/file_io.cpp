#include "sim/base/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "sim/base/diagnostics.h"

namespace sim {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit on a path lookup

[[noreturn]] void Throw(const std::filesystem::path& file, const std::string& what) {
  throw InputError({file.string(), 0, what});
}

std::string Reason(int err) { return std::strerror(err); }

// The permission bits a new file gets: what open(..., 0666) would give under the umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

constexpr const char* kTempPrefix = ".vexa-";

FifoWait& TheFifoWait() {
  static FifoWait wait;
  return wait;
}

// The part of a temporary's name that stands for its target: FNV-1a of the target's file
// name, the same in every run.
std::string TargetTag(const std::filesystem::path& target) {
  uint32_t h = 2166136261u;
  for (unsigned char c : target.filename().string()) {
    h ^= c;
    h *= 16777619u;
  }
  char tag[9];
  std::snprintf(tag, sizeof tag, "%08x", h);
  return tag;
}

// ".vexa-HHHHHHHH-": every temporary file of target starts so.
std::string TempStem(const std::filesystem::path& target) {
  return std::string(kTempPrefix) + TargetTag(target) + "-";
}

// The mkstemp pattern of a temporary file for target, in its folder.
std::string TempPattern(const std::filesystem::path& target) {
  return (FolderOf(target) / (TempStem(target) + std::to_string(::getpid()) + "-XXXXXX")).string();
}

// Makes a temporary file for target; fd < 0 and errno set when it cannot be made.
int MakeTemp(const std::filesystem::path& target, std::string& name) {
  const std::string pattern = TempPattern(target);
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int fd = ::mkstemp(buf.data());
  name = buf.data();
  return fd;
}

// Whether a file can be made in target's folder: the truth for root, read-only mounts and
// ACLs alike, which permission bits do not tell. Probed with the name the write will use.
std::optional<std::string> FolderProblem(const std::filesystem::path& target) {
  const std::filesystem::path folder = FolderOf(target);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    return "the folder '" + folder.string() + "' does not exist";
  }
  if (!S_ISDIR(st.st_mode)) return "'" + folder.string() + "' is not a folder";
  const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  const size_t nameBytes = target.filename().string().size();
  if (nameMax > 0 && nameBytes > static_cast<size_t>(nameMax)) {
    return "the file name is " + std::to_string(nameBytes) + " bytes long, past the folder's " +
           "limit of " + std::to_string(nameMax);
  }
  std::string name;
  const int fd = MakeTemp(target, name);
  if (fd < 0) return "the folder '" + folder.string() + "' is not writable: " + Reason(errno);
  ::close(fd);
  ::unlink(name.c_str());
  return std::nullopt;
}

// A file that stands at the path must be one the user could write in place, as cp would:
// replacing it by a rename would get round its protection.
std::optional<std::string> ProtectionProblem(const std::filesystem::path& resolved) {
  if (::faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) == 0) return std::nullopt;
  const int err = errno;
  if (err == ENOENT) return std::nullopt;
  return "the file is not writable by this user (" + Reason(err) + "): it is left as it was";
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

// Opens a FIFO for writing once a process has it open for reading, waiting a while for one.
int OpenFifo(const std::filesystem::path& resolved, const std::filesystem::path& target) {
  const FifoWait& wait = TheFifoWait();
  const bool interruptedBefore = wait.interrupted && wait.interrupted();
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait.seconds);
  bool told = false;
  for (;;) {
    const int fd = ::open(resolved.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      // Writes wait for a slow reader as they would on any FIFO.
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno == EINTR) continue;
    if (errno != ENXIO) Throw(target, "cannot write: " + Reason(errno));
    if (!told && wait.notice) {
      wait.notice(target.string() + ": waiting up to " + Seconds(wait.seconds) +
                  " s for a process to read the FIFO");
    }
    told = true;
    if (!interruptedBefore && wait.interrupted && wait.interrupted()) {
      Throw(target, "cannot write: interrupted while waiting for a process to read the FIFO");
    }
    if (std::chrono::steady_clock::now() >= until) {
      Throw(target, "cannot write: no process opened the FIFO for reading within " +
                        Seconds(wait.seconds) + " s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& file, std::string_view what,
                          std::uintmax_t maxBytes) {
  const std::string kind(what);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Throw(file, "cannot open the " + kind + ": " + Reason(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    Throw(file, "is a directory, not a " + kind);
  }
  if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    Throw(file, "a " + kind + " of " + std::to_string(st.st_size) +
                    " bytes is too large (at most " + std::to_string(maxBytes) + ")");
  }
  std::string text;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      Throw(file, "cannot read the " + kind + ": " + Reason(errno));
    }
    if (n == 0) break;
    if (text.size() + static_cast<size_t>(n) > maxBytes) {
      Throw(file, "the " + kind + " is too large (at most " + std::to_string(maxBytes) + " bytes)");
    }
    text.append(chunk, static_cast<size_t>(n));
  }
  return text;
}

WriteDecision DecideWrite(const struct stat* st) {
  if (st == nullptr || S_ISREG(st->st_mode)) return {WriteMode::kReplace, ""};
  if (S_ISFIFO(st->st_mode) || S_ISCHR(st->st_mode) || S_ISBLK(st->st_mode)) {
    return {WriteMode::kDirect, ""};
  }
  if (S_ISDIR(st->st_mode)) return {WriteMode::kRefuse, "is a directory"};
  if (S_ISSOCK(st->st_mode)) return {WriteMode::kRefuse, "is a socket, not a file"};
  return {WriteMode::kRefuse, "is not a file"};
}

std::filesystem::path ResolveLinks(const std::filesystem::path& path) {
  std::filesystem::path at = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size());
    if (n < 0) Throw(path, "cannot follow the link: " + Reason(errno));
    const std::filesystem::path target(std::string(buf.data(), static_cast<size_t>(n)));
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  Throw(path, "cannot follow the link: " + Reason(ELOOP));
}

std::optional<std::string> OutputPathProblem(const std::filesystem::path& path) {
  if (path.empty()) return "no file name";
  std::filesystem::path resolved;
  try {
    resolved = ResolveLinks(path);
  } catch (const InputError& e) {
    return e.Where().message;
  }
  struct stat st {};
  const bool exists = ::stat(resolved.c_str(), &st) == 0;
  const WriteDecision decision = DecideWrite(exists ? &st : nullptr);
  if (decision.mode == WriteMode::kRefuse) return decision.reason;
  if (decision.mode == WriteMode::kDirect) return std::nullopt;
  if (resolved.filename().empty()) return "is a directory";
  if (exists) {
    if (auto problem = ProtectionProblem(resolved)) return problem;
  }
  return FolderProblem(resolved);
}

OutputIdentity IdentifyOutput(const std::filesystem::path& path) {
  OutputIdentity id;
  std::filesystem::path resolved = path;
  try {
    resolved = ResolveLinks(path);
  } catch (const InputError&) {
    // A link loop is refused by the path's own check; here the path stands for itself.
  }
  struct stat st {};
  if (::stat(resolved.c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.charDevice = S_ISCHR(st.st_mode);
    return id;
  }
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(resolved, ec);
  std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ec);
  id.path = (ec ? absolute : canonical).lexically_normal().string();
  return id;
}

bool SameFile(const OutputIdentity& a, const OutputIdentity& b) {
  if (a.exists != b.exists) return false;
  if (a.exists) return a.device == b.device && a.inode == b.inode && !a.charDevice;
  return a.path == b.path;
}

std::vector<StaleTemporary> RemoveStaleTemporaries(const std::filesystem::path& target) {
  std::vector<StaleTemporary> removed;
  if (target.empty()) return removed;
  std::filesystem::path resolved = target;
  try {
    resolved = ResolveLinks(target);
  } catch (const InputError&) {
    return removed;
  }
  if (resolved.filename().empty()) return removed;
  const std::string stem = TempStem(resolved);
  std::error_code ec;
  std::filesystem::directory_iterator entries(FolderOf(resolved), ec);
  if (ec) return removed;
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(stem, 0) != 0) continue;
    // "PID-XXXXXX" after the stem.
    const std::string rest = name.substr(stem.size());
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || rest.size() != dash + 7) continue;
    long pid = 0;
    bool digits = true;
    for (size_t i = 0; i < dash; ++i) {
      if (rest[i] < '0' || rest[i] > '9' || pid > 100'000'000) {
        digits = false;
        break;
      }
      pid = pid * 10 + (rest[i] - '0');
    }
    if (!digits || pid <= 0 || pid == ::getpid()) continue;
    // Alive (or someone else's, EPERM): its temporary may still be on its way.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid()) {
      continue;
    }
    if (::unlink(entry.path().c_str()) == 0) removed.push_back({entry.path(), pid});
  }
  return removed;
}

void SetFifoWait(FifoWait wait) { TheFifoWait() = std::move(wait); }

AtomicFile::AtomicFile(const std::filesystem::path& target)
    : target_(target), resolved_(ResolveLinks(target)) {
  if (target.empty()) Throw(target, "cannot write: no file name");
  hadOld_ = ::stat(resolved_.c_str(), &old_) == 0;
  const WriteDecision decision = DecideWrite(hadOld_ ? &old_ : nullptr);
  if (decision.mode == WriteMode::kRefuse) Throw(target, "cannot write: " + decision.reason);
  if (decision.mode == WriteMode::kDirect) {
    if (S_ISFIFO(old_.st_mode)) {
      fd_ = OpenFifo(resolved_, target_);
    } else {
      fd_ = ::open(resolved_.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (fd_ < 0) Fail("cannot write", errno);
    return;
  }
  replacing_ = true;
  if (hadOld_) {
    if (auto problem = ProtectionProblem(resolved_)) Throw(target, "cannot write: " + *problem);
  }
  const std::filesystem::path folder = FolderOf(resolved_);
  std::string name;
  fd_ = MakeTemp(resolved_, name);
  if (fd_ < 0) {
    const int err = errno;
    if (err == ENOENT)
      Throw(target, "cannot write: the folder '" + folder.string() + "' does not exist");
    Fail("cannot write", err);
  }
  temp_ = name;
}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void AtomicFile::Fail(const std::string& what, int err) {
  Discard();
  Throw(target_, what + ": " + Reason(err));
}

void AtomicFile::Write(std::string_view text) {
  if (fd_ < 0) Throw(target_, "cannot write: the file is closed");
  while (!text.empty()) {
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", errno);
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void AtomicFile::Commit() {
  if (fd_ < 0) Throw(target_, "cannot write: the file is closed");
  if (!replacing_) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Throw(target_, "cannot write: " + Reason(errno));
    return;
  }
  // The new file takes the old one's permission bits (and, where allowed, its owner).
  if (hadOld_) {
    ::fchmod(fd_, old_.st_mode & 07777);
    if (::fchown(fd_, old_.st_uid, old_.st_gid) != 0) {
      // Only root may give a file away; anyone else keeps the file as their own.
    }
  } else {
    ::fchmod(fd_, NewFileMode());
  }
  if (::fsync(fd_) != 0) Fail("cannot write", errno);
  // What was written over a run's length: the file at the path may have changed meanwhile.
  if (auto problem = ProtectionProblem(resolved_)) {
    Discard();
    Throw(target_, "cannot write: " + *problem);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("cannot write", errno);
  if (std::rename(temp_.c_str(), resolved_.c_str()) != 0) Fail("cannot write", errno);
  temp_.clear();
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view text) {
  AtomicFile file(target);
  file.Write(text);
  file.Commit();
}

}  // namespace sim
