/*
 * Filters, keeps and prints a run's timeline; an entry that passes the filter is stored before it
 * is written.
 */
#include "app/trace/timeline.h"

#include <fmt/format.h>

namespace app {

std::string Timeline::Format(const TimelineEntry& e) {
  if (e.vessel.empty()) return fmt::format("{:7.2f} s  {}", e.simt, e.text);
  return fmt::format("{:7.2f} s  {}  {}", e.simt, e.vessel, e.text);
}

void Timeline::Add(double simt, std::string vessel, std::string text, Detail detail) {
  // Both matches neither side of the choice, so such a line is kept in either kind of timeline.
  if (detail == (full_ ? Detail::BriefOnly : Detail::FullOnly)) return;
  entries_.push_back({simt, std::move(vessel), std::move(text)});
  if (!out_) return;
  if (beforeWrite_) beforeWrite_();
  *out_ << Format(entries_.back()) << '\n';
  out_->flush();
}

}  // namespace app
