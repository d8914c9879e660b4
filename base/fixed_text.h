// Text from outside (vessel names, messages) copied into the handler's fixed buffers: cut
// to the buffer, always terminated, never used as a format.
#pragma once

#include <string.h>

#include <cstddef>
#include <cstring>

template <size_t N>
void CopyText(char (&dst)[N], const char* src) {
  // Measured, then moved at once: status texts are copied every frame.
  const size_t n = src ? strnlen(src, N - 1) : 0;
  if (n > 0) std::memmove(dst, src, n);
  dst[n] = '\0';
}
