// Text from outside (vessel names, messages) copied into the handler's fixed buffers: cut
// to the buffer, always terminated, never used as a format.
#pragma once

#include <string.h>

#include <cstddef>
#include <cstring>

// The length is found and the text moved a block at a time: the arm's read-only export
// copies its names and status lines with this every frame a tool watches it.
template <size_t N>
void CopyText(char (&dst)[N], const char* src) {
  const size_t n = src ? strnlen(src, N - 1) : 0;
  if (n > 0) std::memmove(dst, src, n);  // a text may be copied onto itself
  dst[n] = '\0';
}
