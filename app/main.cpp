/*
 * Prints the program's name and version, then returns 0.
 */
#include <cstdio>

#include "app/version.h"

int main() {
  std::printf("vexa-sim %s\n", app::Version());
  return 0;
}
