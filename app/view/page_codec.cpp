/*
 * Packs numbers and bytes for the viewer page. EncodeColumn quantises a channel, appends it to a
 * Blob in the narrowest form that holds it and returns a descriptor with its offset.
 * PackedPageData dumps the rest of the page's data to JSON and runs it through Deflate and Base64,
 * while the "blob" string it is given passes through unchanged.
 */
#include "app/view/page_codec.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace app {

size_t Blob::Add(const void* data, size_t bytes) {
  // Padding goes in before the new section: 13 bytes grow to 16, and 16 stay 16. Eight suits the
  // widest element stored, a double.
  bytes_.resize((bytes_.size() + 7) / 8 * 8, '\0');
  const size_t at = bytes_.size();
  bytes_.append(static_cast<const char*>(data), bytes);
  return at;
}

nlohmann::json EncodeColumn(const std::vector<double>& values, double step, Blob& blob) {
  std::vector<long long> q(values.size());
  // Each value is quantised from its original, not from its neighbour, so errors stay near half a
  // step and do not add up along the column.
  for (size_t k = 0; k < values.size(); ++k) q[k] = std::llround(values[k] / step);
  bool constant = true;
  for (long long x : q) constant = constant && x == q.front();
  // Sameness is judged after quantising, so changes too small for the step vanish here. Nothing is
  // added to the blob.
  if (values.empty() || constant) {
    const double value = values.empty() ? 0.0 : static_cast<double>(q.front()) * step;
    return {0, value};
  }
  std::vector<int32_t> e(values.size(), 0);
  // The first value travels as a JSON number, which a browser reads as a double; below 2^52 an
  // integer stays exact.
  bool fits = std::abs(q.front()) < (1LL << 52);
  long long d = 0, widest = 0;
  // For q = 10, 13, 16, 20 the changes are 3, 3, 4 and e becomes 0, 3, 0, 1. A value that does not
  // fit ends the loop, and e is then discarded.
  for (size_t k = 1; k < q.size() && fits; ++k) {
    const long long dk = q[k] - q[k - 1];
    const long long ek = dk - d;
    fits = ek >= std::numeric_limits<int32_t>::min() && ek <= std::numeric_limits<int32_t>::max();
    e[k] = static_cast<int32_t>(ek);
    // Negatives are folded so that one comparison serves both signs: -128 counts as 127 and still
    // fits a byte, while 128 does not.
    widest = std::max(widest, ek < 0 ? -ek - 1 : ek);
    d = dk;
  }
  if (!fits) return {2, blob.Add(values)};
  // The fewer bytes, the less the page has to unpack.
  if (widest <= std::numeric_limits<int8_t>::max())
    return {1, step, q.front(), blob.Add(std::vector<int8_t>(e.begin(), e.end())), 1};
  if (widest <= std::numeric_limits<int16_t>::max())
    return {1, step, q.front(), blob.Add(std::vector<int16_t>(e.begin(), e.end())), 2};
  return {1, step, q.front(), blob.Add(e), 4};
}

std::string Deflate(const std::string& bytes) {
  // The bound is the worst case; compress2 replaces size with the length really written, and the
  // string is cut to it.
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 6) != Z_OK)
    throw std::runtime_error("the page's data cannot be packed (zlib failed)");
  out.resize(size);
  return out;
}

std::string Base64(const std::string& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int s : {18, 12, 6, 0}) out += kDigits[(n >> s) & 63];
  }
  if (i < bytes.size()) {
    // One or two bytes remain. "M" gives "TQ==" and "Ma" gives "TWE=". The unsigned casts keep
    // bytes above 127 from spreading their sign bit.
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

nlohmann::json PackedPageData(const nlohmann::json& data) {
  nlohmann::json header = data;
  header.erase("format");
  header.erase("blob");
  return {{"format", 3},
          {"header",
           Base64(Deflate(header.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))},
          {"blob", data.value("blob", std::string())}};
}

}  // namespace app
