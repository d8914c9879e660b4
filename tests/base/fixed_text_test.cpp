// Texts from outside copied into fixed buffers: whole when they fit, cut to the buffer
// otherwise, always terminated, and nothing at all from a null text.
#include "base/fixed_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FixedText, CopiesWhatFitsAndAlwaysTerminates) {
  struct Case {
    const char* src;
    const char* expected;  // in a buffer of 6
  };
  const Case cases[] = {
      {"CARGO", "CARGO"}, {"CARGO1", "CARGO"}, {"CARGO12345", "CARGO"},
      {"", ""},           {nullptr, ""},       {"a b", "a b"},
  };
  for (const Case& c : cases) {
    char buffer[6];
    std::memset(buffer, 'x', sizeof buffer);
    CopyText(buffer, c.src);
    EXPECT_STREQ(buffer, c.expected) << (c.src ? c.src : "(null)");
  }
}

TEST(FixedText, AShorterTextLeavesNothingOfALongerOneBefore) {
  char buffer[16];
  CopyText(buffer, "no close objects");
  CopyText(buffer, "CARGO");
  EXPECT_EQ(std::string(buffer), "CARGO");
  CopyText(buffer, buffer);  // copied onto itself it stays as it is
  EXPECT_EQ(std::string(buffer), "CARGO");
}

}  // namespace
