#include "sim/draw/png_image.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>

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

}  // namespace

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
