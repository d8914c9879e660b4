// The one reader and the one writer of files: what a write does with whatever stands at
// its path (a file, a link, a FIFO, a directory), and what a failed write leaves behind.
#include "sim/base/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "sim/base/diagnostics.h"
#include "tests/support/sim_fixture.h"

namespace {

namespace fs = std::filesystem;
using simtest::ReadFile;
using simtest::TempDir;
using simtest::WriteFile;

// Writes through sim::WriteFileAtomically or sim::AtomicFile into a fresh temporary folder, then
// looks at three things: the text that arrived, the type and mode of what stands at the path, and
// the folder's entries, where a leftover temporary file would show. The decision and the path
// check behind a write are also tested alone, without writing. The last test turns to reading and
// its error messages.
mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  // lstat does not follow links, so a link reports itself; the link test relies on this. The
  // result holds type and permission bits together, and callers mask with 07777 for the latter.
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode;
}

// Only the files a test made itself: a write leaves no temporary behind.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared with
  // a list.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives the InputError's message, or an empty string if nothing was thrown, in which a search for
// the expected words fails. Exceptions of other types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const sim::InputError& e) {
    return e.what();
  }
  return "";
}

TEST(FileWrite, ReplacesAFileKeepingItsPermissionBits) {
  TempDir dir;
  WriteFile(dir / "out.scn", "old");
  ::chmod((dir / "out.scn").c_str(), 0640);
  sim::WriteFileAtomically(dir / "out.scn", "new text");
  EXPECT_EQ(ReadFile(dir / "out.scn"), "new text");
  EXPECT_EQ(ModeOf(dir / "out.scn") & 07777, 0640u);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.scn"});
}

TEST(FileWrite, NewFileTakesTheUmaskDefault) {
  TempDir dir;
  // The umask belongs to the whole process, so the old one is put back before the checks. Clearing
  // the bits of 027 from 0666 leaves 0640.
  const mode_t mask = ::umask(027);
  sim::WriteFileAtomically(dir / "new.scn", "x");
  ::umask(mask);
  // What open(0666) under the umask would give, not the temporary file's private 0600.
  EXPECT_EQ(ModeOf(dir / "new.scn") & 07777, 0640u);
}

TEST(FileWrite, FollowsALinkAndWritesItsTarget) {
  TempDir dir;
  fs::create_directories(dir / "real");
  WriteFile(dir / "real" / "target.scn", "old");
  // A relative link target counts from the link's own folder, not from the working directory, so
  // the writer has to resolve it that way.
  fs::create_symlink("real/target.scn", dir / "link.scn");
  fs::create_symlink("real/missing.scn", dir / "dangling.scn");
  sim::WriteFileAtomically(dir / "link.scn", "through the link");
  sim::WriteFileAtomically(dir / "dangling.scn", "made");
  EXPECT_TRUE(S_ISLNK(ModeOf(dir / "link.scn")));
  EXPECT_EQ(ReadFile(dir / "real" / "target.scn"), "through the link");
  EXPECT_TRUE(S_ISLNK(ModeOf(dir / "dangling.scn")));
  EXPECT_EQ(ReadFile(dir / "real" / "missing.scn"), "made");
  // The target's folder is checked too, since a temporary file could have been left there instead
  // of beside the link.
  EXPECT_EQ(Entries(dir / "real"), (std::vector<std::string>{"missing.scn", "target.scn"}));
}

TEST(FileWrite, WritesIntoAFifoWithoutReplacingIt) {
  TempDir dir;
  const fs::path fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for writing blocks until someone opens it for reading, so the reader needs its
  // own thread. The join has to come before received is looked at.
  std::thread reader([&] { received = ReadFile(fifo); });
  sim::WriteFileAtomically(fifo, "down the pipe");
  reader.join();
  EXPECT_EQ(received, "down the pipe");
  EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"pipe"});
}

TEST(FileWrite, RefusesADirectoryAndLeavesItAlone) {
  TempDir dir;
  fs::create_directories(dir / "out.scn");
  EXPECT_NE(ErrorOf([&] { sim::WriteFileAtomically(dir / "out.scn", "x"); }).find("is a directory"),
            std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir / "out.scn"));
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.scn"});
}

TEST(FileWrite, AnUncommittedWriteLeavesTheOldFile) {
  TempDir dir;
  WriteFile(dir / "out.scn", "old");
  {
    // The inner scope runs the destructor without a Commit, and that has to drop the new text and
    // its temporary file.
    sim::AtomicFile file(dir / "out.scn");
    file.Write("half a new file");
  }  // a run that failed before Commit
  EXPECT_EQ(ReadFile(dir / "out.scn"), "old");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.scn"});
}

TEST(FileWrite, DecisionByWhatStandsAtThePath) {
  struct Case {
    const char* what;
    mode_t type;  // 0: nothing there
    sim::WriteMode mode;
  } cases[] = {
      {"nothing", 0, sim::WriteMode::kReplace},
      {"regular file", S_IFREG, sim::WriteMode::kReplace},
      {"FIFO", S_IFIFO, sim::WriteMode::kDirect},
      {"character device", S_IFCHR, sim::WriteMode::kDirect},
      {"block device", S_IFBLK, sim::WriteMode::kDirect},
      {"directory", S_IFDIR, sim::WriteMode::kRefuse},
      {"socket", S_IFSOCK, sim::WriteMode::kRefuse},
  };
  for (const Case& c : cases) {
    // The stat is made up, so the device and socket cases need no real node. The 0666 bits are
    // there to show that the choice rests on the file type alone.
    struct stat st {};
    st.st_mode = c.type | 0666;
    EXPECT_EQ(sim::DecideWrite(c.type == 0 ? nullptr : &st).mode, c.mode) << c.what;
  }
}

TEST(FileWrite, OutputPathProblemsAreFoundBeforeWriting) {
  TempDir dir;
  fs::create_directories(dir / "folder");
  WriteFile(dir / "file.txt", "x");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    fs::path path;
    const char* problem;  // empty: none
  } cases[] = {
      {dir / "new.scn", ""},
      {dir / "file.txt", ""},
      {dir / "pipe", ""},
      {"", "no file name"},
      {dir / "folder", "is a directory"},
      {dir / "no" / "such" / "x.scn", "does not exist"},
      {dir / "file.txt" / "x.scn", "is not a folder"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> problem = sim::OutputPathProblem(c.path);
    // Searching for an empty string succeeds in any message, so the cases without a problem need a
    // check of their own.
    if (*c.problem == '\0') {
      EXPECT_FALSE(problem) << c.path << ": " << problem.value_or("");
    } else {
      ASSERT_TRUE(problem) << c.path;
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
  }
  // The path check itself must create nothing, not even for the paths it accepts.
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"file.txt", "folder", "pipe"}));
}

// Root writes into a folder whatever its permission bits say, so the check is made by a
// child process that is nobody (as root) or by this user against a folder without write bits.
TEST(FileWrite, AReadOnlyFolderIsReported) {
  TempDir dir;
  fs::create_directories(dir / "ro");
  ::chmod((dir / "ro").c_str(), 0555);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, because a process that has given up root can no longer change it. Exit
    // code 2 means the switch failed, 1 a wrong answer. _exit keeps the child from running the
    // test program's exit handlers and flushing its copied output buffers.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    const auto problem = sim::OutputPathProblem(dir / "ro" / "out.scn");
    ::_exit(problem && problem->find("is not writable") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code has a meaning only if the child exited by itself and was not killed by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::is_empty(dir / "ro"));
}

TEST(FileRead, SaysWhyAFileCannotBeRead) {
  TempDir dir;
  fs::create_directories(dir / "folder.scn");
  WriteFile(dir / "big.scn", std::string(2000, 'x'));
  struct Case {
    fs::path path;
    std::uintmax_t limit;
    const char* message;
  } cases[] = {
      {dir / "missing.scn", sim::kMaxInputFileBytes, "cannot open the scenario file: No such file"},
      {dir / "folder.scn", sim::kMaxInputFileBytes, "is a directory, not a scenario file"},
      {dir / "big.scn", 1000, "too large"},
  };
  for (const Case& c : cases) {
    const std::string error =
        ErrorOf([&] { sim::ReadWholeFile(c.path, "scenario file", c.limit); });
    EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
  }
  // The same 2000 bytes that a limit of 1000 refused are read in full under the default limit.
  EXPECT_EQ(sim::ReadWholeFile(dir / "big.scn", "scenario file"), std::string(2000, 'x'));
}

}  // namespace
