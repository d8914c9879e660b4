// End-to-end tests of the built vexa-sim: each test gets a fresh directory, writes its
// scenario and script files there and runs vexa-sim in it, as a user would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
  CliResult RunSim(const std::string& args) const;

  std::filesystem::path dir_;
};

}  // namespace clitest
