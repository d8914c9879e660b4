// Text from outside (vessel names, messages) copied into the handler's fixed buffers: cut
// to the buffer, always terminated, never used as a format.
#pragma once

#include <cstddef>

template <size_t N>
void CopyText(char (&dst)[N], const char* src) {
  size_t i = 0;
  for (; src && src[i] != '\0' && i < N - 1; ++i) dst[i] = src[i];
  dst[i] = '\0';
}
