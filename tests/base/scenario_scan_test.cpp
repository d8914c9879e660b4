// Recognising the arm's scenario keys and scanning their numbers.
#include "base/scenario_scan.h"

#include <gtest/gtest.h>

#include <cmath>

using scenario::MatchesKey;
using scenario::ScanDoubles;
using scenario::ScanInt;

TEST(ScenarioScan, KeysMatchWithoutCaseOverTheKeyLengthOnly) {
  struct Case {
    const char* line;
    bool matches;
  } cases[] = {
      {"MAIN_STATUS 2", true}, {"main_status 2", true},   {"Main_StatusX 2", true},
      {"MAIN_STATU", false},   {" MAIN_STATUS 2", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesKey(c.line, "MAIN_STATUS"), c.matches) << c.line;
}

TEST(ScenarioScan, IntegersLeaveTheFieldAloneWhenMissingOrTooLarge) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {{" 2", 2}, {" -3 9", -3}, {"", 7}, {" x", 7}, {" 99999999999999", 7}};
  for (const Case& c : cases) {
    int value = 7;
    ScanInt(c.text, value);
    EXPECT_EQ(value, c.expected) << "'" << c.text << "'";
  }
}

TEST(ScenarioScan, NumbersStopAtTheFirstFailureAndRefuseNonFiniteValues) {
  struct Case {
    const char* text;
    int stored;
    double a, b, c;
  } cases[] = {
      {" 1 2 3", 3, 1, 2, 3},      {" 1 2", 2, 1, 2, -1},      {" 1 x 3", 1, 1, -1, -1},
      {" nan 2 3", 0, -1, -1, -1}, {" 1 inf 3", 1, 1, -1, -1}, {" 1 1e999 3", 1, 1, -1, -1},
      {"", 0, -1, -1, -1},
  };
  for (const Case& c : cases) {
    double a = -1, b = -1, d = -1;
    double* const fields[] = {&a, &b, &d};
    EXPECT_EQ(ScanDoubles(c.text, fields, 3), c.stored) << c.text;
    EXPECT_EQ(a, c.a) << c.text;
    EXPECT_EQ(b, c.b) << c.text;
    EXPECT_EQ(d, c.c) << c.text;
  }
}

// A member line: an integer within its range, then numbers; once one read fails, every
// later one fails too and leaves its field alone.
TEST(ScenarioScan, ALineScanEndsAtTheFirstFailureOfAnyRead) {
  struct Case {
    const char* text;
    int state;
    double a, b;
  } cases[] = {
      {" 2 3.5 -1", 2, 3.5, -1},        {" 0 3.5", 0, 3.5, 9}, {" 3 3.5 -1", 7, 9, 9},
      {" -1 3.5 -1", 7, 9, 9},          {" 2 x -1", 2, 9, 9},  {" 1e3 3.5 -1", 1, 9, 9},
      {" 99999999999 3.5 -1", 7, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int state = 7;
    double a = 9, b = 9;
    scenario::NumberScanner scan(c.text);
    scan.Int(state, 0, 2);
    scan.Double(a);
    scan.Double(b);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
  }
}

TEST(ScenarioScan, ValuesFollowTheKeyRightAfterItsLastCharacter) {
  EXPECT_STREQ(scenario::ValuesAfterKey("root_rotX 1", "ROOT_ROT"), "X 1");
  EXPECT_EQ(scenario::ValuesAfterKey("ROOT 1", "ROOT_ROT"), nullptr);
}

// A name as text: the rest of the line, trimmed, cut to the buffer and terminated; a
// line with nothing but blanks keeps what the buffer held.
TEST(ScenarioScan, TextIsTheRestOfTheLineTrimmedAndCutToTheBuffer) {
  struct Case {
    const char* text;
    bool stored;
    const char* expected;  // with a buffer of 8 characters
  } cases[] = {
      {" MY STATION", true, "MY STAT"}, {" Core", true, "Core"},   {"\tCore  \r\n", true, "Core"},
      {"  a  b  ", true, "a  b"},       {" ISS A", true, "ISS A"}, {" 1234567 9", true, "1234567"},
      {" 123456 89", true, "123456"},   {"", false, "kept"},       {"  \t \r", false, "kept"},
  };
  for (const Case& c : cases) {
    char buffer[8] = "kept";
    EXPECT_EQ(scenario::ScanText(c.text, buffer, sizeof buffer), c.stored) << "'" << c.text << "'";
    EXPECT_STREQ(buffer, c.expected) << "'" << c.text << "'";
  }
}
