// Reading the images a resource script names: Windows icon files (.ico, the largest
// image with its AND mask or alpha) and bitmap files (.bmp, 24 or 32 bits per pixel).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace sim {

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, not premultiplied, rows from the top
};

// Throw sim::InputError "file: what is wrong".
RgbaImage ReadIconFile(const std::filesystem::path& file);
RgbaImage ReadBitmapFile(const std::filesystem::path& file);

}  // namespace sim
