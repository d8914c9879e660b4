// The status lines' number texts: the same text as snprintf for every value, made again
// whenever the value's bits change (0 and -0 apart) and kept while they stay, or while the
// value drifts by less than its last digit.
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(NumberText, GivesSnprintfsTextAndFollowsEveryChangeOfBits) {
  struct Case {
    double value;
    const char* mass;      // "mass %5.0f kg"
    const char* distance;  // "distance %3.2f m"
  };
  const Case cases[] = {
      {2500.0, "mass  2500 kg", "distance 2500.00 m"},
      {2500.0, "mass  2500 kg", "distance 2500.00 m"},  // the same bits again
      {2500.4, "mass  2500 kg", "distance 2500.40 m"},
      {0.0, "mass     0 kg", "distance 0.00 m"},
      {-0.0, "mass    -0 kg", "distance -0.00 m"},
      {0.0, "mass     0 kg", "distance 0.00 m"},
      {1.005, "mass     1 kg", "distance 1.00 m"},
      {123456789.0, "mass 123456789 kg", "distance 123456789.00 m"},
      {std::nan(""), "mass   nan kg", "distance nan m"},
      {-INFINITY, "mass  -inf kg", "distance -inf m"},
      {2500.0, "mass  2500 kg", "distance 2500.00 m"},
  };
  NumberText<32> mass, distance;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(std::string(mass.Format("mass %5.0f kg", c.value)), c.mass);
    EXPECT_EQ(std::string(distance.Format("distance %3.2f m", c.value)), c.distance);
  }
  // Cut to the buffer as snprintf cuts: 1e30 takes 31 digits before the point.
  NumberText<16> cut;
  EXPECT_EQ(std::string(cut.Format("distance %3.2f m", 1e30)), "distance 100000");
}

// One instance fed a value that drifts, so that most texts are kept from the call before:
// each must still be snprintf's own, through rounding boundaries and ties (the exact binary
// value decides: 2.675 is stored just below, 1.125 exactly, and ties go to the even digit),
// through zero (0.00 and -0.00 keep their signs) and at the edge of what is reused.
TEST(NumberText, KeepsTheTextOnlyWhileTheValueRoundsTheSame) {
  struct Case {
    double value;
    const char* mass;      // "mass %5.0f kg"
    const char* distance;  // "distance %3.2f m"
  };
  const Case cases[] = {
      {2.671, "mass     3 kg", "distance 2.67 m"},
      {2.674, "mass     3 kg", "distance 2.67 m"},
      {2.6749999, "mass     3 kg", "distance 2.67 m"},
      {2.675, "mass     3 kg", "distance 2.67 m"},
      {2.6750001, "mass     3 kg", "distance 2.68 m"},
      {2.679, "mass     3 kg", "distance 2.68 m"},
      {2.665, "mass     3 kg", "distance 2.67 m"},
      {2.6650000001, "mass     3 kg", "distance 2.67 m"},
      {2.5001, "mass     3 kg", "distance 2.50 m"},
      {2.5, "mass     2 kg", "distance 2.50 m"},
      {2.4999, "mass     2 kg", "distance 2.50 m"},
      {3.5, "mass     4 kg", "distance 3.50 m"},
      {1.124, "mass     1 kg", "distance 1.12 m"},
      {1.125, "mass     1 kg", "distance 1.12 m"},
      {1.1251, "mass     1 kg", "distance 1.13 m"},
      {1.115, "mass     1 kg", "distance 1.11 m"},
      {0.004, "mass     0 kg", "distance 0.00 m"},
      {0.001, "mass     0 kg", "distance 0.00 m"},
      {-0.001, "mass    -0 kg", "distance -0.00 m"},
      {-0.004, "mass    -0 kg", "distance -0.00 m"},
      {-0.0, "mass    -0 kg", "distance -0.00 m"},
      {0.0049999999, "mass     0 kg", "distance 0.00 m"},
      {0.005, "mass     0 kg", "distance 0.01 m"},
      {999999.995, "mass 1000000 kg", "distance 999999.99 m"},
      {999999.996, "mass 1000000 kg", "distance 1000000.00 m"},
      {10000000.004, "mass 10000000 kg", "distance 10000000.00 m"},
      {10000000.001, "mass 10000000 kg", "distance 10000000.00 m"},
      {INFINITY, "mass   inf kg", "distance inf m"},
      {10000000.001, "mass 10000000 kg", "distance 10000000.00 m"},
  };
  NumberText<32> mass, distance;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(std::string(mass.Format("mass %5.0f kg", c.value)), c.mass);
    EXPECT_EQ(std::string(distance.Format("distance %3.2f m", c.value)), c.distance);
  }
  // A format that is not %f is made again at every change of bits.
  NumberText<32> exponent;
  EXPECT_EQ(std::string(exponent.Format("%.2e", 1.234)), "1.23e+00");
  EXPECT_EQ(std::string(exponent.Format("%.2e", 1.2341)), "1.23e+00");
  EXPECT_EQ(std::string(exponent.Format("%.2e", 12.34)), "1.23e+01");
}

}  // namespace
