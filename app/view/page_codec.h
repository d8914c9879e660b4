// The binary side of a viewer page. Per-frame values travel as columns, one per channel
// (a vessel's x, an animation's state, a thruster's level, ...): each quantised to a step
// fine enough for the picture and stored as the change of its change from frame to frame,
// which is zero almost everywhere for smooth motion and so packs to nearly nothing once
// deflated. Meshes and the head-up display's lists go into the same blob; the page holds
// it deflated (zlib) and in base64, and unpacks it with the browser's own decompressor.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace app {

// Bytes put together section by section, each starting at a multiple of 8.
class Blob {
 public:
  // The offset the bytes start at.
  size_t Add(const void* data, size_t bytes);
  template <class T>
  size_t Add(const std::vector<T>& values) {
    return Add(values.data(), values.size() * sizeof(T));
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// One channel's values over the frames, encoded into the blob. Its descriptor says how:
//   [0, value]        the same value in every frame
//   [1, step, q0, at, bytes]
//                     value_k = q_k * step with q_0 = q0; at `at` in the blob, one signed
//                     integer of `bytes` bytes (1, 2 or 4, the fewest that hold them all,
//                     little-endian) a frame: e_0 = 0, e_k = d_k - d_(k-1), where
//                     d_k = q_k - q_(k-1), d_0 = 0
//   [2, at]           one float64 a frame (a channel whose second differences do not fit)
nlohmann::json EncodeColumn(const std::vector<double>& values, double step, Blob& blob);

// zlib's format, as the browser's DecompressionStream("deflate") reads it.
std::string Deflate(const std::string& bytes);
std::string Base64(const std::string& bytes);

// The data as the page holds it: {"format": 3, "header": H, "blob": B}, where B is the
// data's blob and H the rest of it (everything but "format" and "blob") as JSON text,
// deflated and in base64 like the blob. The lists beside the columns (the head-up display's
// commands, the charts, the vessels' scenes) are mostly repeats of a few words and numbers,
// which deflate packs to a fifth of their text.
nlohmann::json PackedPageData(const nlohmann::json& data);

}  // namespace app
