#include "sim/base/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// Whether a file can be made in folder: the truth for root, read-only mounts and ACLs
// alike, which permission bits do not tell.
std::optional<std::string> FolderProblem(const std::filesystem::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    return "the folder '" + folder.string() + "' does not exist";
  }
  if (!S_ISDIR(st.st_mode)) return "'" + folder.string() + "' is not a folder";
  std::string probe = (folder / ".vexa-write-test-XXXXXX").string();
  std::vector<char> name(probe.begin(), probe.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return "the folder '" + folder.string() + "' is not writable: " + Reason(errno);
  ::close(fd);
  ::unlink(name.data());
  return std::nullopt;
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
  return FolderProblem(FolderOf(resolved));
}

AtomicFile::AtomicFile(const std::filesystem::path& target)
    : target_(target), resolved_(ResolveLinks(target)) {
  if (target.empty()) Throw(target, "cannot write: no file name");
  hadOld_ = ::stat(resolved_.c_str(), &old_) == 0;
  const WriteDecision decision = DecideWrite(hadOld_ ? &old_ : nullptr);
  if (decision.mode == WriteMode::kRefuse) Throw(target, "cannot write: " + decision.reason);
  if (decision.mode == WriteMode::kDirect) {
    fd_ = ::open(resolved_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) Fail("cannot write", errno);
    return;
  }
  replacing_ = true;
  const std::filesystem::path folder = FolderOf(resolved_);
  temp_ = (folder / ("." + resolved_.filename().string() + ".tmp-XXXXXX")).string();
  std::vector<char> name(temp_.begin(), temp_.end());
  name.push_back('\0');
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) {
    const int err = errno;
    temp_.clear();
    if (err == ENOENT)
      Throw(target, "cannot write: the folder '" + folder.string() + "' does not exist");
    Fail("cannot write", err);
  }
  temp_ = name.data();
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
