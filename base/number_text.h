// The text that snprintf makes of one number in one fixed format (%f and its kin, no
// grouping flag), made again only when the number's bits or the locale's decimal point
// differ from the last call's: the text is a function of those alone, so a status line
// that shows the same mass frame after frame costs a comparison, not a conversion.
#pragma once

#include <locale.h>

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
    if (!valid_ || bits != bits_ || point != point_) {
      std::snprintf(text_, N, format, value);
      bits_ = bits;
      point_ = point;
      valid_ = true;
    }
    return text_;
  }

 private:
  bool valid_ = false;
  uint64_t bits_ = 0;
  char point_ = '.';
  char text_[N] = {};
};
