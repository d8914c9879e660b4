#include "tests/support/cli_test.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace clitest {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void CliTest::SetUp() {
  static std::atomic<int> counter{0};
  dir_ = fs::temp_directory_path() /
         ("vexa-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::create_directories(dir_);
}

void CliTest::TearDown() { fs::remove_all(dir_); }

fs::path CliTest::Write(const std::string& name, const std::string& text) const {
  const fs::path p = dir_ / name;
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

std::string CliTest::Read(const std::string& name) const { return ReadFile(dir_ / name); }

CliResult CliTest::RunSim(const std::string& args) const {
  const std::string cmd = "cd '" + dir_.string() + "' && '" VEXA_SIM_EXE "' " + args +
                          " >out.txt 2>err.txt";
  const int status = std::system(cmd.c_str());
  CliResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Read("out.txt");
  r.err = Read("err.txt");
  return r;
}

}  // namespace clitest
