// The README's picture of a run's charts is what scripts/plot-picture draws now: the script
// draws it again into the test's folder, and it must match the committed picture pixel for
// pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "sim/draw/png_image.h"
#include "tests/support/cli_test.h"

namespace {

namespace fs = std::filesystem;

class PlotPicture : public clitest::CliTest {};

const fs::path kRoot = VEXA_DEFAULT_DATA_ROOT;

TEST_F(PlotPicture, TheCommittedPictureIsWhatTheScriptDrawsNow) {
  const std::string cmd = "cd '" + dir_.string() + "' && TMPDIR='" + dir_.string() +
                          "' VEXA_SIM='" VEXA_SIM_EXE "' '" +
                          (kRoot / "scripts/plot-picture").string() + "' drawn >out.txt 2>err.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << Read("err.txt");
  const std::optional<sim::PngImage> drawn = sim::DecodePng(Read("drawn/plot.png"));
  ASSERT_TRUE(drawn) << "plot.png was not drawn";
  EXPECT_EQ(drawn->width, 1200);
  EXPECT_EQ(drawn->height, 800);
  const fs::path committed = kRoot / "docs/pictures/plot.png";
  const std::string refresh = "run scripts/plot-picture to draw the README's picture again";
  const std::optional<sim::PngImage> kept = sim::DecodePng(clitest::ReadFile(committed));
  ASSERT_TRUE(kept) << committed << " is missing: " << refresh;
  EXPECT_TRUE(kept->width == drawn->width && kept->height == drawn->height &&
              kept->pixels == drawn->pixels)
      << committed << " differs from what the demo's trace draws now: " << refresh;
}

}  // namespace
