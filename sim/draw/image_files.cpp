/*
 * Turns icon and bitmap files into one pixel layout, with alpha in the top byte and rows from the
 * top. Each reader loads the whole file into memory, checks its signature, finds where the info
 * header and the pixel data start, and leaves the rest to one shared decoder. File data is read
 * through bounds-checked little-endian accessors, so a read past the end throws InputError with
 * the file's name.
 */
#include "sim/draw/image_files.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <string>

#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"

namespace sim {
namespace {

constexpr int kMaxSide = 1024;  // pixels; larger images are not button images

struct Bytes {
  std::vector<unsigned char> data;
  std::string file;

  [[noreturn]] void Fail(const std::string& what) const { throw InputError({file, 0, what}); }
  void Need(size_t at, size_t n) const {
    // Compares by subtraction because at + n could wrap round for a huge n; the first test keeps
    // data.size() - at from wrapping.
    if (at > data.size() || n > data.size() - at) Fail("the file is cut short");
  }
  unsigned U8(size_t at) const {
    Need(at, 1);
    return data[at];
  }
  unsigned U16(size_t at) const { return U8(at) | (U8(at + 1) << 8); }
  std::uint32_t U32(size_t at) const {
    return U16(at) | (static_cast<std::uint32_t>(U16(at + 2)) << 16);
  }
  std::int32_t S32(size_t at) const { return static_cast<std::int32_t>(U32(at)); }
};

Bytes ReadAll(const std::filesystem::path& file) {
  const std::string bytes = ReadWholeFile(file, "image");
  Bytes b;
  b.file = file.string();
  b.data.assign(bytes.begin(), bytes.end());
  return b;
}

// A device-independent bitmap at `at` (its info header), with pixel data at `pixels`.
// For an icon the header's height counts the image and its AND mask.
RgbaImage DecodeDib(const Bytes& b, size_t at, size_t pixels, bool icon) {
  const std::uint32_t headerSize = b.U32(at);
  if (headerSize < 40) b.Fail("unknown bitmap header");
  const int width = b.S32(at + 4);
  int height = b.S32(at + 8);
  if (icon) height /= 2;
  const bool topDown = height < 0;
  if (topDown) height = -height;
  const unsigned bits = b.U16(at + 14);
  const std::uint32_t compression = b.U32(at + 16);
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    b.Fail(fmt::format("image size {} x {} is not supported", width, height));
  }
  if ((bits != 24 && bits != 32) || compression != 0) {
    b.Fail(fmt::format("only uncompressed 24- and 32-bit images are supported ({} bits)", bits));
  }
  RgbaImage img{width, height, std::vector<std::uint32_t>(static_cast<size_t>(width) * height)};
  // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, so the stride
  // is 16.
  const size_t stride = (static_cast<size_t>(width) * bits / 8 + 3) / 4 * 4;
  const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
  const size_t maskAt = pixels + stride * height;
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const int row = topDown ? y : height - 1 - y;
    for (int x = 0; x < width; ++x) {
      const size_t p = pixels + row * stride + x * (bits / 8);
      const unsigned blue = b.U8(p), green = b.U8(p + 1), red = b.U8(p + 2);
      unsigned alpha = bits == 32 ? b.U8(p + 3) : 255;
      // A 24-bit image never sets this, so in an icon its mask decides; one nonzero alpha in a
      // 32-bit icon makes the mask ignored.
      anyAlpha = anyAlpha || (bits == 32 && alpha != 0);
      img.pixels[static_cast<size_t>(y) * width + x] =
          (alpha << 24) | (red << 16) | (green << 8) | blue;
    }
  }
  // Without alpha, an icon's AND mask says which pixels are transparent.
  if (icon && !anyAlpha) {
    for (int y = 0; y < height; ++y) {
      const int row = topDown ? y : height - 1 - y;
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 shifted right by 5.
        const bool transparent = (b.U8(maskAt + row * maskStride + x / 8) >> (7 - x % 8)) & 1;
        std::uint32_t& px = img.pixels[static_cast<size_t>(y) * width + x];
        px = (px & 0x00FFFFFF) | (transparent ? 0u : 0xFF000000u);
      }
    }
  }
  return img;
}

}  // namespace

RgbaImage ReadIconFile(const std::filesystem::path& file) {
  const Bytes b = ReadAll(file);
  if (b.U16(0) != 0 || b.U16(2) != 1) b.Fail("not an icon file");
  const unsigned count = b.U16(4);
  if (count == 0) b.Fail("the icon file holds no image");
  size_t best = 0;
  unsigned bestSide = 0;
  for (unsigned i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * i;
    // The width byte cannot hold 256, so 0 stands for it.
    const unsigned side = b.U8(entry) == 0 ? 256 : b.U8(entry);
    // Only a strictly larger side wins, so among equal sizes the first entry is taken.
    if (side > bestSide) {
      bestSide = side;
      best = entry;
    }
  }
  const std::uint32_t offset = b.U32(best + 12);
  b.Need(offset, 40);
  if (b.U32(offset) == 0x474E5089) b.Fail("PNG images in icon files are not supported");
  return DecodeDib(b, offset, offset + b.U32(offset), true);
}

RgbaImage ReadBitmapFile(const std::filesystem::path& file) {
  const Bytes b = ReadAll(file);
  if (b.U8(0) != 'B' || b.U8(1) != 'M') b.Fail("not a bitmap file");
  // The info header follows the 14-byte file header, whose field at 10 gives the offset of the
  // pixel data.
  return DecodeDib(b, 14, b.U32(10), false);
}

}  // namespace sim
