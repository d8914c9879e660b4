// A key held live is recorded as a hold whose length plays the same frames on replay.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/live/live_run.h"
#include "sim/input/input.h"

namespace {

TEST(HoldLength, WrittenAsAPersonWouldWriteIt) {
  EXPECT_EQ(app::HoldSecondsText(1, 1.0 / 60), "0.008");
  EXPECT_EQ(app::HoldSecondsText(60, 1.0 / 60), "0.992");
  EXPECT_EQ(app::HoldSecondsText(61, 1.0 / 60), "1.008");
  EXPECT_EQ(app::HoldSecondsText(0, 0.1), "0.050");  // at least one frame
}

// The stand-in's input holds the key for exactly the frames the live key was down.
TEST(HoldLength, ReplaysTheSameFrames) {
  for (double dt : {1.0 / 60, 0.01, 0.25}) {
    for (long frames : {1L, 2L, 7L, 61L, 600L, 3601L}) {
      sim::Input input;
      const double start = 12345 * dt;
      input.HoldKey({OAPI_KEY_ADD, {}},
                    std::strtod(app::HoldSecondsText(frames, dt).c_str(), nullptr), start);
      long down = 0;
      double t = start;
      for (long f = 0; f < frames + 5; ++f, t += dt) {
        input.DeliverFrame(t, nullptr);
        if (input.HeldKeys()[OAPI_KEY_ADD] & 0x80) ++down;
      }
      EXPECT_EQ(down, frames) << "dt " << dt << ", " << frames << " frames";
    }
  }
}

}  // namespace
