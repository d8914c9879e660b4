/*
 * Draws a text bar that overwrites its own line, each redraw starting with a carriage return.
 * Update reaches Redraw only while the bar is enabled, and Due then holds drawing back by run
 * length, changed percentage and time since the last draw. Other output to the terminal needs
 * Clear first, or it would land on the bar's line.
 */
#include "app/run/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace app {
namespace {

constexpr double kLongSimTime = 5.0;  // s of simulation time
constexpr auto kLongWallTime = std::chrono::seconds(2);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;  // characters

}  // namespace

bool ProgressBar::Enabled(bool quiet) { return !quiet && ::isatty(STDERR_FILENO) == 1; }

ProgressBar::ProgressBar(std::FILE* stream, double totalSimTime, bool enabled)
    : stream_(stream), total_(totalSimTime), enabled_(enabled && totalSimTime > 0) {}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::Reset(double totalSimTime, bool enabled) {
  Clear();
  total_ = totalSimTime;
  enabled_ = enabled && totalSimTime > 0;
  start_ = std::chrono::steady_clock::now();
}

bool ProgressBar::Due(double simt) const {
  const auto now = std::chrono::steady_clock::now();
  if (total_ <= kLongSimTime && now - start_ < kLongWallTime) return false;
  // Not clamped, unlike lastPercent_: at 13 s of 12 s this gives 108 against a stored 100, so the
  // bar keeps redrawing its time past the total.
  const int percent = static_cast<int>(100.0 * simt / total_);
  return percent != lastPercent_ && now - lastDraw_ >= kRedrawInterval;
}

void ProgressBar::Redraw(double simt) {
  if (!Due(simt)) return;
  const double fraction = std::clamp(simt / total_, 0.0, 1.0);
  const int filled = static_cast<int>(fraction * kBarWidth);
  lastPercent_ = static_cast<int>(100.0 * fraction);
  lastDraw_ = std::chrono::steady_clock::now();
  const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
  std::fprintf(stream_, "\r[%s] %3d%%  %.1f / %.1f s", bar.c_str(), lastPercent_, simt, total_);
  std::fflush(stream_);
  drawn_ = true;
}

void ProgressBar::Clear() {
  if (!drawn_) return;
  std::fprintf(stream_, "\r\033[K");
  std::fflush(stream_);
  drawn_ = false;
  // Matches no percentage of a run, so the same one can be drawn again once the redraw interval
  // has passed.
  lastPercent_ = -1;
}

}  // namespace app
