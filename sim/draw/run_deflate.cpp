#include "sim/draw/run_deflate.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace sim {
namespace {

constexpr size_t kDistance = 3;  // one RGB pixel back
constexpr size_t kMinRun = 3, kMaxRun = 258;

// Bits go out least significant first; Huffman codes are sent from their top bit, so they
// are kept reversed.
class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  void Put(uint32_t bits, int count) {
    acc_ |= static_cast<uint64_t>(bits) << used_;
    used_ += count;
    while (used_ >= 8) {
      out_.push_back(static_cast<char>(acc_ & 0xFF));
      acc_ >>= 8;
      used_ -= 8;
    }
  }
  void Flush() {
    if (used_ > 0) out_.push_back(static_cast<char>(acc_ & 0xFF));
    acc_ = 0;
    used_ = 0;
  }

 private:
  std::string& out_;
  uint64_t acc_ = 0;
  int used_ = 0;
};

uint32_t Reversed(uint32_t code, int bits) {
  uint32_t r = 0;
  for (int i = 0; i < bits; ++i) r |= ((code >> i) & 1u) << (bits - 1 - i);
  return r;
}

struct Code {
  uint32_t bits = 0;  // reversed, ready to put
  int length = 0;
};

// The fixed literal/length code: 0-143 in 8 bits from 0x30, 144-255 in 9 bits from
// 0x190, 256-279 in 7 bits from 0, 280-287 in 8 bits from 0xC0.
std::array<Code, 288> FixedCodes() {
  std::array<Code, 288> codes{};
  for (uint32_t s = 0; s < 288; ++s) {
    uint32_t code;
    int length;
    if (s < 144) {
      code = 0x30 + s, length = 8;
    } else if (s < 256) {
      code = 0x190 + (s - 144), length = 9;
    } else if (s < 280) {
      code = s - 256, length = 7;
    } else {
      code = 0xC0 + (s - 280), length = 8;
    }
    codes[s] = {Reversed(code, length), length};
  }
  return codes;
}

// Repeat lengths 3 to 258: symbols 257 to 285, each with its base and extra bits.
constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

struct LengthCode {
  uint16_t symbol;
  uint8_t extraBits;
  uint16_t extra;
};

std::array<LengthCode, kMaxRun + 1> LengthCodes() {
  std::array<LengthCode, kMaxRun + 1> table{};
  for (int len = static_cast<int>(kMinRun); len <= static_cast<int>(kMaxRun); ++len) {
    int i = 28;
    while (kLengthBase[i] > len) --i;
    table[len] = {static_cast<uint16_t>(257 + i), static_cast<uint8_t>(kLengthExtra[i]),
                  static_cast<uint16_t>(len - kLengthBase[i])};
  }
  return table;
}

// How many bytes from at on repeat the bytes kDistance before them, at most limit.
size_t RepeatLength(const unsigned char* data, size_t at, size_t limit) {
  size_t n = 0;
  while (n + 8 <= limit) {
    uint64_t a, b;
    std::memcpy(&a, data + at + n, 8);
    std::memcpy(&b, data + at + n - kDistance, 8);
    if (a != b) break;
    n += 8;
  }
  while (n < limit && data[at + n] == data[at + n - kDistance]) ++n;
  return n;
}

}  // namespace

void AppendRunDeflate(const unsigned char* data, size_t size, std::string& out) {
  static const std::array<Code, 288> kCodes = FixedCodes();
  static const std::array<LengthCode, kMaxRun + 1> kLengths = LengthCodes();
  const Code distanceCode{Reversed(2, 5), 5};  // distance 3: code 2, no extra bits

  out.push_back(static_cast<char>(0x78));  // deflate, 32 KiB window
  out.push_back(static_cast<char>(0x01));  // fastest; 0x7801 is a multiple of 31
  BitWriter bits(out);
  bits.Put(1 | (1 << 1), 3);  // the last block, fixed codes
  size_t at = 0;
  while (at < size) {
    const size_t limit = size - at < kMaxRun ? size - at : kMaxRun;
    const size_t run = at >= kDistance ? RepeatLength(data, at, limit) : 0;
    if (run >= kMinRun) {
      const LengthCode& l = kLengths[run];
      const Code& c = kCodes[l.symbol];
      bits.Put(c.bits, c.length);
      if (l.extraBits > 0) bits.Put(l.extra, l.extraBits);
      bits.Put(distanceCode.bits, distanceCode.length);
      at += run;
    } else {
      const Code& c = kCodes[data[at]];
      bits.Put(c.bits, c.length);
      ++at;
    }
  }
  bits.Put(kCodes[256].bits, kCodes[256].length);  // end of block
  bits.Flush();
  const uLong adler = adler32_z(adler32(0L, Z_NULL, 0), data, size);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(adler >> shift));
}

}  // namespace sim
