// The files a run writes, end to end, where they could be lost: two outputs on one file, a
// trace that fails while the run goes on, long names, a FIFO nobody reads, the temporary
// files of a killed run, and a file the user may not write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/cli_test.h"

namespace {

namespace fs = std::filesystem;
using clitest::CliResult;
using clitest::ReadFile;

// In free space: the station holds still at the origin.
const std::string kScenario =
    "BEGIN_ENVIRONMENT\n  Gravity Off\nEND_ENVIRONMENT\n"
    "BEGIN_SHIPS\nSTATION:Station\n  RPOS 0 0 0\nEND\nCARGO1:Cargo\n  RPOS 0 6 3\nEND\nEND_SHIPS\n";

class RunOutputs : public clitest::CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    Write("a.scn", kScenario);
  }

  // vexa-sim run through the shell, with a prefix before it (a limit, another user).
  CliResult RunWith(const std::string& prefix, const std::string& args) const {
    const std::string cmd = "cd '" + dir_.string() + "' && " + prefix + " '" VEXA_SIM_EXE "' " +
                            args + " >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    CliResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Read("out.txt");
    r.err = Read("err.txt");
    return r;
  }

  // The names in the test's folder that begin with '.'.
  std::vector<std::string> Hidden() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.front() == '.') names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(RunOutputs, TwoOutputsOnOneFileAreRefusedBeforeTheFirstFrame) {
  Write("old.scn", "old");
  Write("sub/keep", "");
  ASSERT_EQ(::link((dir_ / "old.scn").c_str(), (dir_ / "hard.jsonl").c_str()), 0);
  fs::create_symlink("rec.vxs", dir_ / "link.scn");  // dangling until the record is written
  struct Case {
    std::string script;  // s.vxs, when not empty
    std::string args;
    int exitCode;
    std::string message;  // on standard error
  } cases[] = {
      {"", "--save out.scn --trace out.scn", 1,
       "error: --save out.scn and --trace out.scn are one file: the one written last would "
       "replace the other (give each its own file)\n"},
      {"", "--trace sub/../t.jsonl --hud-png ./t.jsonl", 1,
       "error: --trace sub/../t.jsonl and --hud-png ./t.jsonl are one file"},
      {"", "--save link.scn --record rec.vxs", 1,
       "error: --save link.scn and --record rec.vxs are one file"},
      {"", "--save old.scn --trace hard.jsonl", 1,
       "error: --save old.scn and --trace hard.jsonl are one file"},
      {"1 print x\n2 save out.scn\n", "--script s.vxs --save out.scn", 1,
       "error: --save out.scn and s.vxs:2: save out.scn are one file"},
      {"1 hud png out.png\n2 save out.png\n", "--script s.vxs", 1,
       "error: s.vxs:1: hud png out.png and s.vxs:2: save out.png are one file"},
      {"", "--hud-png 'h%t.png' --at 1 --at 2 --save h1.png", 1,
       "error: --save h1.png and --hud-png h%t.png (--at 1) are one file"},
      // Saves of one script to one file are a later state of the same output; a device
      // takes any number of writers.
      {"1 save twice.scn\n2 save twice.scn\n", "--script s.vxs", 0, ""},
      {"", "--save /dev/null --trace /dev/null", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove(dir_ / "s.vxs");
    if (!c.script.empty()) Write("s.vxs", c.script);
    const CliResult r = RunSim("run a.scn --duration 3 --quiet " + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.exitCode != 0) {
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_EQ(Read("old.scn"), "old");
  for (const char* never : {"out.scn", "t.jsonl", "rec.vxs", "out.png", "h1.png"}) {
    EXPECT_FALSE(fs::exists(dir_ / never)) << never;
  }
  EXPECT_NE(Read("twice.scn").find("CARGO1:Cargo"), std::string::npos);
}

// A trace that cannot be written stops with an error; the save and the record are still
// written, and the run fails: on a file that reaches the size limit while the run goes on
// (as a disk that fills up), in the test's own folder.
TEST_F(RunOutputs, ATraceThatFailsStopsAloneAndTheOtherFilesAreWritten) {
  struct Case {
    std::string prefix, trace, message;
  } cases[] = {
      {"ulimit -f 64 &&", "t.jsonl",
       "error: t.jsonl: cannot write: File too large (the trace, at "},
  };
  Write("s.vxs", "0.5 key G\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    for (const char* f : {"out.scn", "rec.vxs"}) fs::remove(dir_ / f);
    const CliResult r = RunWith(c.prefix,
                                "run a.scn --script s.vxs --duration 20 --save out.scn "
                                "--record rec.vxs --quiet --trace " +
                                    c.trace);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("1200 frames, 20.00 s simulated"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", 1 save, "), std::string::npos) << r.out;
    EXPECT_NE(Read("out.scn").find("CARGO1:Cargo"), std::string::npos);
    EXPECT_NE(Read("rec.vxs").find("0 duration 20\n0 dt 1/60\n0.500 key G\n"), std::string::npos);
  }
  // The trace that failed is not left half written, nor its temporary file.
  EXPECT_FALSE(fs::exists(dir_ / "t.jsonl"));
  EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

TEST_F(RunOutputs, AnyLegalFileNameIsWrittenAndALongerOneIsRefusedBeforeTheRun) {
  const std::string longest(251, 'n');  // 255 bytes with ".scn"
  const CliResult r = RunSim("run a.scn --duration 1 --quiet --save " + longest + ".scn");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(Read(longest + ".scn").find("CARGO1:Cargo"), std::string::npos);

  const std::string past(252, 'n');
  const CliResult refused = RunSim("run a.scn --duration 86400 --quiet --save " + past + ".scn");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find(": the file name is 256 bytes long, past the folder's limit of 255"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

// A FIFO that nobody opens for reading is waited for 5 s, then the run fails with the
// reason; Ctrl+C during the wait ends it at once with the interrupt's own exit code.
TEST_F(RunOutputs, AFifoWithoutAReaderIsWaitedForAWhileNotForEver) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe.scn").c_str(), 0600), 0);
  const CliResult r = RunSim("run a.scn --duration 0.5 --save pipe.scn --record rec.vxs --quiet");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("pipe.scn: waiting up to 5 s for a process to read the FIFO\n"
                       "error: pipe.scn: cannot write: no process opened the FIFO for reading "
                       "within 5 s\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(Read("rec.vxs").find("0 duration 0.5"), std::string::npos);

  const pid_t child = StartSim({"run", "a.scn", "--duration", "0.5", "--save", "pipe.scn"});
  ASSERT_TRUE(WaitForText("err.txt", "waiting up to 5 s", 30));
  ::kill(child, SIGINT);
  const CliResult interrupted = Finish(child);
  EXPECT_EQ(interrupted.exitCode, 130) << interrupted.err;
  EXPECT_NE(interrupted.err.find(
                "error: pipe.scn: cannot write: interrupted while waiting for a process to read "
                "the FIFO"),
            std::string::npos)
      << interrupted.err;
}

// A run killed by SIGKILL leaves the temporary file of its trace; the next run that writes
// that trace removes it and says so, and leaves alone a live process's.
TEST_F(RunOutputs, TheTemporaryFilesOfAKilledRunAreRemovedByTheNext) {
  Write("s.vxs", "0.5 print started\n");
  const pid_t child =
      StartSim({"run", "a.scn", "--script", "s.vxs", "--duration", "80000", "--trace", "t.jsonl"});
  ASSERT_TRUE(WaitForText("out.txt", "started", 30));
  ::kill(child, SIGKILL);
  EXPECT_EQ(Finish(child).exitCode, -SIGKILL);
  const std::vector<std::string> left = Hidden();
  ASSERT_EQ(left.size(), 1u);
  const std::string killedPid = "-" + std::to_string(child) + "-";
  const size_t at = left[0].find(killedPid);
  ASSERT_NE(at, std::string::npos) << left[0] << " does not name its process " << child;
  std::string live = left[0];
  live.replace(at, killedPid.size(), "-" + std::to_string(::getpid()) + "-");
  Write(live, "a live process's");

  const CliResult r = RunSim("run a.scn --duration 0.5 --quiet --trace t.jsonl");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("warning: t.jsonl: removed the temporary file '" + left[0] +
                       "' that process " + std::to_string(child) + ", which has ended, left\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Hidden(), std::vector<std::string>{live});
  EXPECT_NE(Read("t.jsonl").find("{\"t\":"), std::string::npos);
}

// Run as another user in a folder anyone may write to, vexa-sim replaces no file that user
// could not write in place (as cp would not): one that is read-only, and one of root's.
TEST_F(RunOutputs, AFileTheUserMayNotWriteIsNotReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run vexa-sim as the user nobody";
  const struct passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user 'nobody' on this machine";
  // setpriv, wherever the machine's PATH has it.
  std::string setpriv;
  const char* path = std::getenv("PATH");
  for (std::string_view rest = path ? path : ""; setpriv.empty() && !rest.empty();) {
    const size_t colon = rest.find(':');
    const fs::path candidate = fs::path(rest.substr(0, colon)) / "setpriv";
    if (::access(candidate.c_str(), X_OK) == 0) setpriv = candidate.string();
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
  }
  if (setpriv.empty()) GTEST_SKIP() << "no setpriv on the PATH";
  const std::string asNobody = "'" + setpriv + "' --reuid=" + std::to_string(nobody->pw_uid) +
                               " --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups";
  if (RunWith(asNobody, "--version").exitCode != 0) {
    GTEST_SKIP() << "the user nobody cannot run " VEXA_SIM_EXE ": " << Read("err.txt");
  }
  fs::create_directories(dir_ / "shared");
  ::chmod((dir_ / "shared").c_str(), 0777);
  struct Case {
    const char* file;
    mode_t mode;
    bool nobodys;  // else root's
    int exitCode;
  } cases[] = {
      {"shared/read-only.scn", 0444, true, 1},
      {"shared/roots.scn", 0644, false, 1},
      {"shared/own.scn", 0644, true, 0},  // the user's own file is replaced as always
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Write(c.file, "as it was");
    ::chmod((dir_ / c.file).c_str(), c.mode);
    if (c.nobodys) {
      ASSERT_EQ(::chown((dir_ / c.file).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    const CliResult r =
        RunWith(asNobody, std::string("run a.scn --duration 0.5 --quiet --save ") + c.file);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / c.file).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.nobodys ? nobody->pw_uid : 0u);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    if (c.exitCode == 0) {
      EXPECT_NE(Read(c.file).find("CARGO1:Cargo"), std::string::npos);
      continue;
    }
    EXPECT_EQ(Read(c.file), "as it was");
    EXPECT_NE(r.err.find(std::string("error: --save ") + c.file +
                         ": the file is not writable by this user (Permission denied): it is "
                         "left as it was\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
