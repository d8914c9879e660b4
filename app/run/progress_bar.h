// A one-line progress bar on stderr, for long runs on a terminal. Never in pipes: the
// caller decides with ShouldShow, so that output captured by scripts stays clean.
#pragma once

#include <chrono>
#include <cstdio>

namespace app {

class ProgressBar {
 public:
  // Shown on a terminal only, for runs that are long in simulated time, or once they have
  // taken a while in wall time.
  static bool Enabled(bool quiet);

  ProgressBar(std::FILE* stream, double totalSimTime, bool enabled);
  ~ProgressBar();  // clears its line
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Starts over for a run of totalSimTime seconds.
  void Reset(double totalSimTime, bool enabled);
  void Update(double simt) {
    if (enabled_) Redraw(simt);  // most runs' frames: quiet, or not on a terminal
  }
  // Removes the bar so that other text can be written; the next Update draws it again.
  void Clear();

 private:
  bool Due(double simt) const;
  void Redraw(double simt);

  std::FILE* stream_;
  double total_;
  bool enabled_;
  bool drawn_ = false;
  int lastPercent_ = -1;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace app
