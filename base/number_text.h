// The text that snprintf makes of one number in one fixed format (%f and its kin, no
// grouping flag), made again only when the number's decimal rounding, its sign or the
// locale's decimal point differ from the last call's. The text is a function of those
// alone: a value that rounds to the same integer n of units 10^-P (P the format's
// precision) with the same sign prints the same digits, so a status line whose distance
// drifts by less than its last digit from frame to frame costs a few multiplications, not
// a conversion.
//
// Two values are taken to round alike only when both, scaled by 10^P, lie within
// 0.5 - kMargin of the same integer: the product's rounding error (below 2^-53 of it,
// and the scaled values are kept below kLargest) is far smaller than the margin, so the
// exact values round to that integer too, whatever the tie rule. Anything nearer a
// boundary, not finite or too large is converted again.
#pragma once

#include <locale.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

template <size_t N>
class NumberText {
 public:
  // format takes one double; it must be the same literal at every call of this instance.
  const char* Format(const char* format, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const char point = *localeconv()->decimal_point;
    if (valid_ && point == point_ && (bits == bits_ || RoundsAlike(value))) return text_;
    std::snprintf(text_, N, format, value);
    bits_ = bits;
    point_ = point;
    if (!valid_) scale_ = Scale(format);
    valid_ = true;
    SetUnits(value);
    return text_;
  }

 private:
  static constexpr double kMargin = 1e-6;    // of a unit of the last digit
  static constexpr double kLargest = 1e9;    // units of the last digit
  static constexpr int kMostPrecision = 17;  // beyond it the digits are not reused

  // 10^P for a format whose one conversion is %[flags][width][.P]f (or F); 0 for any other
  // format, whose texts are then made again at every change of bits.
  static double Scale(const char* format) {
    const char* c = std::strchr(format, '%');
    while (c && c[1] == '%') c = std::strchr(c + 2, '%');
    if (!c) return 0.0;
    ++c;
    while (*c && std::strchr("-+ #0", *c)) ++c;
    while (*c >= '0' && *c <= '9') ++c;
    int precision = 6;
    if (*c == '.') {
      ++c;
      precision = 0;
      while (*c >= '0' && *c <= '9' && precision <= kMostPrecision)
        precision = precision * 10 + (*c++ - '0');
    }
    if ((*c != 'f' && *c != 'F') || precision > kMostPrecision) return 0.0;
    double scale = 1.0;
    for (int i = 0; i < precision; ++i) scale *= 10.0;
    return scale;
  }

  // The integer that the last value's text shows, in units of the last digit, when the
  // value lies clear of a rounding boundary; otherwise none (units_ is not a number).
  void SetUnits(double value) {
    units_ = std::nan("");
    if (scale_ == 0.0 || !std::isfinite(value)) return;
    const double scaled = value * scale_;
    if (!(std::fabs(scaled) < kLargest)) return;
    const double n = std::floor(scaled + 0.5);
    if (std::fabs(scaled - n) < 0.5 - kMargin) units_ = n;
    negative_ = std::signbit(value);
  }

  bool RoundsAlike(double value) const {
    if (std::isnan(units_) || std::signbit(value) != negative_) return false;
    const double scaled = value * scale_;
    return std::fabs(scaled - units_) < 0.5 - kMargin;
  }

  bool valid_ = false;
  bool negative_ = false;
  uint64_t bits_ = 0;
  char point_ = '.';
  double scale_ = 0.0;  // 10^P, or 0 where digits are not reused
  double units_ = 0.0;  // the last text's value in units of 10^-P, or not a number
  char text_[N] = {};
};
