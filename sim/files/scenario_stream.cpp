/*
 * Hands out a vessel's key lines one at a time as modifiable C strings, or collects the lines a
 * vessel writes; in the wrong mode a call does nothing.
 */
#include "sim/files/scenario_stream.h"

#include <algorithm>

namespace sim {

namespace {

std::string OneLine(std::string_view s) {
  std::string out(s);
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return out;
}

}  // namespace

ScenarioStream ScenarioStream::Reader(std::span<const ScenarioLine> lines) {
  ScenarioStream s;
  s.reading_ = true;
  s.lines_ = lines;
  return s;
}

ScenarioStream ScenarioStream::Writer(std::string indent) {
  ScenarioStream s;
  s.indent_ = std::move(indent);
  return s;
}

bool ScenarioStream::NextLine(char*& line) {
  if (!reading_ || next_ >= lines_.size()) return false;
  const ScenarioLine& l = lines_[next_++];
  current_ = l.line;
  char* at = shortLine_;
  // The terminating zero needs a place too: 127 characters still fit the 128-byte buffer, while
  // 128 go to longLine_. Either buffer is reused by the next call, which overwrites the line
  // handed out before.
  if (l.text.size() >= sizeof shortLine_) {
    longLine_.resize(l.text.size() + 1);
    at = longLine_.data();
  }
  std::copy(l.text.begin(), l.text.end(), at);
  at[l.text.size()] = '\0';
  line = at;
  return true;
}

void ScenarioStream::WriteItem(std::string_view item, std::string_view text) {
  if (reading_) return;
  written_.push_back(indent_ + OneLine(item) + " " + OneLine(text));
}

void ScenarioStream::WriteRaw(std::string_view line) {
  if (reading_) return;
  written_.push_back(OneLine(line));
}

}  // namespace sim
