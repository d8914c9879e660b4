// The status lines' number texts: the same text as snprintf for every value, made again
// whenever the value's bits change (0 and -0 apart) and kept while they stay.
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

}  // namespace
