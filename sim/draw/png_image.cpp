#include "sim/draw/png_image.h"

#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "sim/base/diagnostics.h"
#include "sim/base/file_io.h"
#include "sim/draw/hud_canvas.h"

namespace sim {
namespace {

struct ByteReader {
  const std::string& bytes;
  size_t at = 0;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<ByteReader*>(closure);
  if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes.data() + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr unsigned char kFilterUp = 2;  // each byte less the byte above it

void PutU32(std::string& out, uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(bytes, 4);
}

// A chunk: length, type and data, and the CRC of type and data.
void PutChunk(std::string& out, const char (&type)[5], const unsigned char* data, size_t size) {
  PutU32(out, static_cast<uint32_t>(size));
  out.append(type, 4);
  if (size > 0) out.append(reinterpret_cast<const char*>(data), size);
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
  if (size > 0) crc = crc32_z(crc, data, size);
  PutU32(out, static_cast<uint32_t>(crc));
}

// A row of native 0x??RRGGBB words as RGB bytes less the bytes of the row above: zero
// wherever a pixel is the one above it, which most of a picture's pixels are.
void UpFilteredRow(const unsigned char* row, const unsigned char* above, int width,
                   unsigned char* out) {
  for (int x = 0; x < width; ++x) {
    uint32_t w, a;
    std::memcpy(&w, row + 4 * static_cast<size_t>(x), 4);
    std::memcpy(&a, above + 4 * static_cast<size_t>(x), 4);
    unsigned char* o = out + 3 * static_cast<size_t>(x);
    if (((w ^ a) & 0x00FFFFFF) == 0) {
      o[0] = o[1] = o[2] = 0;
      continue;
    }
    o[0] = static_cast<unsigned char>((w >> 16) - (a >> 16));
    o[1] = static_cast<unsigned char>((w >> 8) - (a >> 8));
    o[2] = static_cast<unsigned char>(w - a);
  }
}

// zlib's run-length strategy at its fastest level: a filtered picture of flat colours is
// mostly runs of one pixel's colour or of "the same as the row above", which it codes as
// repeats at distance 3, in a fraction of the time of zlib's usual search.
std::string DeflateRuns(const std::vector<unsigned char>& data) {
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
    throw std::runtime_error("zlib could not start a stream");
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("zlib could not code the picture");
  return out;
}

}  // namespace

std::string EncodeRgb24Png(int width, int height, const unsigned char* pixels, int stride) {
  if (width <= 0 || height <= 0) throw std::runtime_error("a picture needs pixels");
  std::string out(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
  unsigned char header[13] = {};
  const auto be32 = [](unsigned char* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
  };
  be32(header, static_cast<uint32_t>(width));
  be32(header + 4, static_cast<uint32_t>(height));
  header[8] = 8;  // bits per channel
  header[9] = 2;  // colour type: RGB
  PutChunk(out, "IHDR", header, sizeof header);

  // Every row behind its filter byte; the row above the first is black.
  const size_t rowBytes = 1 + 3 * static_cast<size_t>(width);
  const std::vector<unsigned char> black(4 * static_cast<size_t>(width), 0);
  std::vector<unsigned char> filtered(rowBytes * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = pixels + static_cast<size_t>(y) * stride;
    unsigned char* to = filtered.data() + rowBytes * static_cast<size_t>(y);
    to[0] = kFilterUp;
    UpFilteredRow(row, y == 0 ? black.data() : row - stride, width, to + 1);
  }
  const std::string stream = DeflateRuns(filtered);
  PutChunk(out, "IDAT", reinterpret_cast<const unsigned char*>(stream.data()), stream.size());
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

std::optional<PngImage> DecodePng(const std::string& bytes) {
  ByteReader reader{bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadBytes, &reader);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return std::nullopt;
  }
  // A decoded PNG is ARGB32 or RGB24: both keep native 0xAARRGGBB words.
  cairo_surface_flush(s);
  PngImage image;
  image.width = cairo_image_surface_get_width(s);
  image.height = cairo_image_surface_get_height(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  image.pixels.reserve(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint32_t argb;
      std::memcpy(&argb, data + static_cast<size_t>(y) * stride + 4 * static_cast<size_t>(x), 4);
      image.pixels.push_back(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
    }
  }
  cairo_surface_destroy(s);
  return image;
}

void WritePngFile(const std::filesystem::path& file, const HudCanvas& canvas) {
  std::string bytes;
  try {
    bytes = canvas.EncodePng();
  } catch (const std::runtime_error& e) {
    throw InputError({file.string(), 0, std::string("cannot save: ") + e.what()});
  }
  WriteFileAtomically(file, bytes);
}

}  // namespace sim
