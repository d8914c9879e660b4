// What happened in a run, in simulation time: "  12.35 s  VEXA1  manipulator on-line".
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace app {

struct TimelineEntry {
  double simt = 0;     // s
  std::string vessel;  // empty for the run itself (saves, notes)
  std::string text;
};

class Timeline {
 public:
  // Entries are written to out as they come (null: kept only). beforeWrite runs first, so
  // that a progress bar can clear its line.
  explicit Timeline(std::ostream* out = nullptr, std::function<void()> beforeWrite = {})
      : out_(out), beforeWrite_(std::move(beforeWrite)) {}

  void Add(double simt, std::string vessel, std::string text);
  const std::vector<TimelineEntry>& Entries() const { return entries_; }

  static std::string Format(const TimelineEntry& e);

 private:
  std::ostream* out_;
  std::function<void()> beforeWrite_;
  std::vector<TimelineEntry> entries_;
};

}  // namespace app
