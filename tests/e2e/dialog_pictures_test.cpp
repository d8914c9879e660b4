// The README's pictures of the dialogs are what scripts/dialog-pictures draws now: the
// script draws them again into the test's folder, and each must match the committed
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

class DialogPictures : public clitest::CliTest {};

const fs::path kRoot = VEXA_DEFAULT_DATA_ROOT;

TEST_F(DialogPictures, TheCommittedPicturesAreWhatTheScriptDrawsNow) {
  const std::string cmd = "cd '" + dir_.string() + "' && VEXA_SIM='" VEXA_SIM_EXE "' '" +
                          (kRoot / "scripts/dialog-pictures").string() +
                          "' drawn >out.txt 2>err.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << Read("err.txt");
  const std::string refresh = "run scripts/dialog-pictures to draw the README's pictures again";
  for (const char* name : {"control_dialog_rail.png", "control_dialog.png", "editor_visual.png",
                           "editor_placement.png"}) {
    const fs::path committed = kRoot / "docs/pictures" / name;
    const std::optional<sim::PngImage> drawn = sim::DecodePng(Read(std::string("drawn/") + name));
    ASSERT_TRUE(drawn) << name << " was not drawn";
    const std::optional<sim::PngImage> kept = sim::DecodePng(clitest::ReadFile(committed));
    ASSERT_TRUE(kept) << committed << " is missing: " << refresh;
    EXPECT_TRUE(kept->width == drawn->width && kept->height == drawn->height &&
                kept->pixels == drawn->pixels)
        << committed << " differs from what scenarios/dialog_controls.vxs draws now: " << refresh;
  }
}

}  // namespace
