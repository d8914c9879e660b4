// What happened in a run, in simulation time: "  12.35 s  VEXA1  manipulator on-line".
//
// A run's timeline is brief or full. The brief one tells what the arms and their payloads
// do and what the operator does; the full one adds the dialogs' states, the status text
// and every joint on its own. A line is given for one of them or for both.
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

// Which timeline a line belongs to.
enum class Detail {
  Both,       // brief and full
  BriefOnly,  // a summary that the full timeline tells line by line
  FullOnly,   // the detail: dialog states, status text, single joints
};

class Timeline {
 public:
  // Entries are written to out as they come (null: kept only). beforeWrite runs first, so
  // that a progress bar can clear its line. A full timeline keeps the lines of the full
  // one, a brief timeline those of the brief one.
  explicit Timeline(std::ostream* out = nullptr, std::function<void()> beforeWrite = {},
                    bool full = true)
      : out_(out), beforeWrite_(std::move(beforeWrite)), full_(full) {}

  void Add(double simt, std::string vessel, std::string text, Detail detail = Detail::Both);
  const std::vector<TimelineEntry>& Entries() const { return entries_; }
  bool Full() const { return full_; }

  static std::string Format(const TimelineEntry& e);

 private:
  std::ostream* out_;
  std::function<void()> beforeWrite_;
  bool full_;
  std::vector<TimelineEntry> entries_;
};

}  // namespace app
