/*
 * Registers one exit handler, however often it is called; cairo lets go of its fonts before
 * fontconfig shuts down.
 */
#include "sim/draw/font_caches.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <mutex>

namespace sim {

void ReleaseFontCachesAtExit() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit([] {
      cairo_debug_reset_static_data();
      FcFini();
    });
  });
}

}  // namespace sim
