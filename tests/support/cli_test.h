// End-to-end tests of the built vexa-sim: each test gets a fresh directory, writes its
// scenario and script files there and runs vexa-sim in it, as a user would.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace clitest {

struct CliResult {
  int exitCode = -1;
  std::string out, err;
};

std::string ReadFile(const std::filesystem::path& file);

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path Write(const std::string& name, const std::string& text) const;
  std::string Read(const std::string& name) const;
  // vexa-sim with the arguments (file names inside the test's directory, or quoted paths;
  // no text from outside the test), run in the test's directory.
  // env: "NAME=value ..." set for the run only.
  CliResult RunSim(const std::string& args, const std::string& env = "") const;
  // vexa-sim started with these arguments in the test's directory, not waited for: stdout
  // goes to stdoutFd (-1: out.txt), stderr to err.txt.
  pid_t StartSim(const std::vector<std::string>& args, int stdoutFd = -1) const;
  // Waits for a started vexa-sim: its exit code, or -signal when a signal ended it; the
  // out and err texts as its files hold them.
  CliResult Finish(pid_t child) const;
  // Waits (at most seconds) until the file in the test's directory holds text.
  bool WaitForText(const std::string& name, const std::string& text, double seconds) const;

  std::filesystem::path dir_;
};

}  // namespace clitest
