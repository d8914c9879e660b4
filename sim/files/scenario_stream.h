// What a FILEHANDLE stands for while a vessel reads or writes its scenario block: a
// reader over the block's lines, or a writer that collects lines. A FILEHANDLE is the
// address of one of these, and the world checks it against the open streams before use.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/orbiter_types.h"

namespace sim {

struct ScenarioLine {
  std::string_view text;  // trimmed; a view into the text its document keeps
  int line = 0;           // 1-based line in its file
};

class ScenarioStream {
 public:
  // Reads the lines one by one; each is copied into a buffer that the caller may modify
  // and that stays valid until the next call. The lines are the caller's and must outlive
  // the reader.
  static ScenarioStream Reader(std::span<const ScenarioLine> lines);
  // Collects lines; the key lines of a vessel block are written indented by two spaces.
  static ScenarioStream Writer(std::string indent = "  ");

  bool IsReader() const { return reading_; }
  bool NextLine(char*& line);
  int CurrentLine() const { return current_; }  // file line of the last line handed out

  // "item text" (newlines in either become spaces, so a value cannot break the file).
  void WriteItem(std::string_view item, std::string_view text);
  void WriteRaw(std::string_view line);
  const std::vector<std::string>& Written() const { return written_; }

  FILEHANDLE Handle() { return reinterpret_cast<FILEHANDLE>(this); }

 private:
  bool reading_ = false;
  std::span<const ScenarioLine> lines_;
  size_t next_ = 0;
  int current_ = 0;
  // The line handed out: in the stream itself when it fits (a key line mostly does), so
  // that reading a vessel's block needs no heap.
  char shortLine_[128];
  std::vector<char> longLine_;
  std::string indent_;
  std::vector<std::string> written_;
};

}  // namespace sim
