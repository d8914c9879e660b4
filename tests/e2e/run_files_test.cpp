// What vexa-sim does with the files it writes, end to end: interrupted runs still write
// them, a closed standard output stops only the printing, FIFOs and links are written
// through, and a path that cannot be written stops the run before its first frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/cli_test.h"

namespace {

namespace fs = std::filesystem;
using clitest::CliResult;
using clitest::ReadFile;

// In free space: the station holds still at the origin.
const std::string kScenario =
    "BEGIN_ENVIRONMENT\n  Gravity Off\nEND_ENVIRONMENT\n"
    "BEGIN_SHIPS\nSTATION:Station\n  RPOS 0 0 0\nEND\nCARGO1:Cargo\n  RPOS 0 6 3\nEND\nEND_SHIPS\n";

class VexaSimFiles : public clitest::CliTest {};

std::string LastLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  return last;
}

TEST_F(VexaSimFiles, AnInterruptedRunWritesItsFilesAndSaysWhen) {
  struct Case {
    int signal;
    int exitCode;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  Write("a.scn", kScenario);
  Write("s.vxs", "0.4 key G\n0.5 print started\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    for (const char* f : {"out.scn", "rec.vxs", "t.jsonl", "out.txt"}) fs::remove(dir_ / f);
    const pid_t child =
        StartSim({"run", "a.scn", "--script", "s.vxs", "--duration", "80000", "--save", "out.scn",
                  "--record", "rec.vxs", "--trace", "t.jsonl"});
    ASSERT_TRUE(WaitForText("out.txt", "started", 30));
    ::kill(child, c.signal);
    const CliResult r = Finish(child);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.out.find(", interrupted at "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("saved out.scn"), std::string::npos) << r.out;
    EXPECT_NE(ReadFile(dir_ / "out.scn").find("STATION:Station"), std::string::npos);
    EXPECT_NE(ReadFile(dir_ / "rec.vxs").find("key G"), std::string::npos);
    // The trace ends with a whole frame.
    const nlohmann::json last = nlohmann::json::parse(LastLine(ReadFile(dir_ / "t.jsonl")));
    EXPECT_GT(last["t"].get<double>(), 0.5);
  }
}

TEST_F(VexaSimFiles, AClosedStandardOutputStopsThePrintingNotTheRun) {
  Write("a.scn", kScenario);
  Write("s.vxs", "0.1 print one\n0.2 print two\n1 save mid.scn\n");
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child =
      StartSim({"run", "a.scn", "--script", "s.vxs", "--save", "out.scn"}, pipeFds[1]);
  ::close(pipeFds[1]);
  ::close(pipeFds[0]);  // the reader is gone before the first line: every write fails
  const CliResult r = Finish(child);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "mid.scn"));
  EXPECT_NE(ReadFile(dir_ / "out.scn").find("CARGO1:Cargo"), std::string::npos);
}

TEST_F(VexaSimFiles, SavesIntoAFifoAndThroughALinkKeepingWhatIsThere) {
  Write("a.scn", kScenario);
  ASSERT_EQ(::mkfifo((dir_ / "pipe.scn").c_str(), 0600), 0);
  fs::create_directories(dir_ / "real");
  Write("real/target.jsonl", "old");
  ::chmod((dir_ / "real/target.jsonl").c_str(), 0600);
  fs::create_symlink("real/target.jsonl", dir_ / "link.jsonl");
  std::string piped;
  std::thread reader([&] { piped = ReadFile(dir_ / "pipe.scn"); });
  const CliResult r = RunSim("run a.scn --duration 0.5 --save pipe.scn --trace link.jsonl --quiet");
  reader.join();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(piped.find("STATION:Station"), std::string::npos) << piped;
  struct stat st {};
  ASSERT_EQ(::lstat((dir_ / "pipe.scn").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::lstat((dir_ / "link.jsonl").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat((dir_ / "real/target.jsonl").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_NE(ReadFile(dir_ / "real/target.jsonl").find("{\"t\":"), std::string::npos);
}

TEST_F(VexaSimFiles, AnOutputThatCannotBeWrittenStopsTheRunBeforeItStarts) {
  Write("a.scn", kScenario);
  fs::create_directories(dir_ / "folder");
  struct Case {
    std::string script;  // written as s.vxs when not empty
    std::string args;
    int exitCode;
    std::string message;
  } cases[] = {
      {"", "--save no/x.scn", 1, "error: --save no/x.scn: the folder 'no' does not exist"},
      {"", "--trace folder", 1, "error: --trace folder: is a directory"},
      {"", "--record no/r.vxs", 1, "error: --record no/r.vxs: the folder 'no' does not exist"},
      {"1 print x\n2 save no/x.scn\n", "--script s.vxs", 3,
       "error: s.vxs:2: save no/x.scn: the folder 'no' does not exist"},
      {"", "--save ''", 2, "error: --save needs a file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove(dir_ / "s.vxs");
    if (!c.script.empty()) Write("s.vxs", c.script);
    // A day of simulated time: only a check before the first frame ends it at once.
    const CliResult r = RunSim("run a.scn --duration 86400 " + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find(" frames, "), std::string::npos) << r.out;
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

}  // namespace
