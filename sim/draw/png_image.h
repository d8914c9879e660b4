// PNG pictures: writing a canvas to a file, and reading one back (for tests and tools).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/win32.h"

namespace sim {

class HudCanvas;

struct PngImage {
  int width = 0, height = 0;
  std::vector<DWORD> pixels;  // 0x00BBGGRR, rows from the top
  DWORD At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The picture in PNG bytes; nothing when they are not a PNG that can be read.
std::optional<PngImage> DecodePng(const std::string& bytes);

// An 8-bit RGB PNG of width x height pixels kept as a cairo RGB24 surface keeps them: rows
// of stride bytes from the top, one native 32-bit word 0x??RRGGBB per pixel. Made for
// pictures of a few flat colours: each row is stored as its difference from the row above
// and zlib codes the runs of it as repeats (its run-length strategy). Throws std::runtime_error
// for a picture without pixels.
std::string EncodeRgb24Png(int width, int height, const unsigned char* pixels, int stride);

// Writes the canvas as a PNG file through a temporary file renamed over the target, so a
// failed write leaves the old file. Throws sim::InputError "file: cannot save: why".
void WritePngFile(const std::filesystem::path& file, const HudCanvas& canvas);

}  // namespace sim
