/*
 * Runs the simulator program in a temporary directory made for each test and collects its exit
 * code and output. RunSim goes through the shell and waits, while StartSim returns at once so that
 * the test can act on the running program. A child from StartSim must be handed to Finish, which
 * reaps it and reads the output files.
 */
#include "tests/support/cli_test.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace clitest {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void CliTest::SetUp() {
  // The process id separates test programs running side by side, and the counter separates tests
  // within one program.
  static std::atomic<int> counter{0};
  dir_ = fs::temp_directory_path() /
         ("vexa-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::create_directories(dir_);
}

void CliTest::TearDown() { fs::remove_all(dir_); }

fs::path CliTest::Write(const std::string& name, const std::string& text) const {
  const fs::path p = dir_ / name;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

std::string CliTest::Read(const std::string& name) const { return ReadFile(dir_ / name); }

CliResult CliTest::RunSim(const std::string& args, const std::string& env) const {
  const std::string cmd = "cd '" + dir_.string() + "' && " +
                          (env.empty() ? "" : "env " + env + " ") + "'" VEXA_SIM_EXE "' " + args +
                          " >out.txt 2>err.txt";
  const int status = std::system(cmd.c_str());
  CliResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Read("out.txt");
  r.err = Read("err.txt");
  return r;
}

pid_t CliTest::StartSim(const std::vector<std::string>& args, int stdoutFd) const {
  std::vector<std::string> argv = {VEXA_SIM_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  // These pointers refer to the strings in argv, which must not change until the spawn is done.
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the order they are added, so the directory change must precede the opens
  // for out.txt and err.txt to land in the test's directory.
  posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
  if (stdoutFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "out.txt",
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "err.txt", O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0) << "cannot start " << raw[0];
  return rc == 0 ? pid : -1;
}

CliResult CliTest::Finish(pid_t child) const {
  CliResult r;
  int status = 0;
  // StartSim returns -1 on failure, and waitpid would take -1 to mean any child, hence the check
  // for a positive id.
  if (child > 0 && ::waitpid(child, &status, 0) == child) {
    // A child ended by signal 9 gives -9.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  r.out = Read("out.txt");
  r.err = Read("err.txt");
  return r;
}

bool CliTest::WaitForText(const std::string& name, const std::string& text, double seconds) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    // The file is read afresh in each round because the program may still be writing to it.
    if (Read(name).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace clitest
