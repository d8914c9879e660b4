// The README's picture of each bundled scenario is what scripts/scenario-pictures draws now:
// the script draws them again into the test's folder, and each must match the committed
// picture pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "sim/draw/png_image.h"
#include "tests/support/cli_test.h"

namespace {

namespace fs = std::filesystem;

// Guards the pictures in the documentation against going stale. Each test has the built simulator
// draw into its own folder, through a shell command, then decodes the new and the committed PNG
// and compares size and pixels. The committed files are only read, so a wanted change in drawing
// needs them refreshed by the scripts named in the messages.
class ScenarioPictures : public clitest::CliTest {};

const fs::path kRoot = VEXA_DEFAULT_DATA_ROOT;

TEST_F(ScenarioPictures, TheCommittedPicturesAreWhatTheScriptDrawsNow) {
  // The cd makes the relative folder "drawn" land in the test's folder, TMPDIR keeps temporary
  // files there too, and VEXA_SIM hands the script the program under test.
  const std::string cmd =
      "cd '" + dir_.string() + "' && TMPDIR='" + dir_.string() + "' VEXA_SIM='" VEXA_SIM_EXE "' '" +
      (kRoot / "scripts/scenario-pictures").string() + "' drawn >out.txt 2>err.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << Read("err.txt");
  const std::string refresh = "run scripts/scenario-pictures to draw the README's pictures again";
  for (const char* name : {"demo", "dialog_controls", "rail_truss", "scaled_arm", "sideways_arm",
                           "tug_push", "two_arms"}) {
    const std::string file = std::string(name) + ".png";
    const fs::path committed = kRoot / "docs/scenarios" / file;
    const std::optional<sim::PngImage> drawn = sim::DecodePng(Read("drawn/" + file));
    // Must come before the comparison, which dereferences both optionals.
    ASSERT_TRUE(drawn) << file << " was not drawn";
    const std::optional<sim::PngImage> kept = sim::DecodePng(clitest::ReadFile(committed));
    ASSERT_TRUE(kept) << committed << " is missing: " << refresh;
    // Decoded pixels are compared, not file bytes, so a different compression of the same picture
    // passes.
    EXPECT_TRUE(kept->width == drawn->width && kept->height == drawn->height &&
                kept->pixels == drawn->pixels)
        << committed << " differs from what its scenario's script shows now: " << refresh;
  }
}

// docs/hud.png is the demo flown by docs/hud.vxs, pictured at 20 s (scripts/hud-picture).
TEST_F(ScenarioPictures, TheReadmesHeadUpDisplayIsWhatItsScriptDrawsNow) {
  // The run lasts 21 s so that the picture at 20 s falls inside it.
  const std::string cmd = "cd '" + dir_.string() + "' && '" VEXA_SIM_EXE "' run '" +
                          (kRoot / "scenarios/demo.scn").string() + "' --script '" +
                          (kRoot / "docs/hud.vxs").string() +
                          "' --duration 21 --hud-png hud.png --at 20 --quiet >out.txt 2>err.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << Read("err.txt");
  const std::optional<sim::PngImage> drawn = sim::DecodePng(Read("hud.png"));
  ASSERT_TRUE(drawn) << "hud.png was not drawn";
  const std::optional<sim::PngImage> kept =
      sim::DecodePng(clitest::ReadFile(kRoot / "docs/hud.png"));
  ASSERT_TRUE(kept) << "docs/hud.png is missing: run scripts/hud-picture";
  EXPECT_TRUE(kept->width == drawn->width && kept->height == drawn->height &&
              kept->pixels == drawn->pixels)
      << "docs/hud.png differs from what docs/hud.vxs draws now: run scripts/hud-picture";
}

}  // namespace
