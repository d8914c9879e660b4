// The display list of a sketchpad: every drawing call, with the tools and the text
// settings in force when it was made, so that tests can read what was drawn and a
// canvas can paint it. A command is plain data: its text and its font's face are views
// into the list's own text store, so a frame's list is refilled without allocating once
// it has grown to the frame's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/sketchpad.h"

namespace sim {

// Fields in an order that leaves no padding: a frame copies hundreds of commands.
struct HudFontSpec {
  std::string_view face = "Sans";
  int height = 16;          // pixels, of a character cell
  int style = FONT_NORMAL;  // FONT_BOLD, FONT_ITALIC, FONT_UNDERLINE may be combined
  bool operator==(const HudFontSpec&) const = default;
};

struct DrawCommand {
  std::string_view text;  // in a list, kept by the list
  HudFontSpec font;       // the font of a text
  enum Kind { TEXT, LINE, RECTANGLE, ELLIPSE, PIXEL } kind = TEXT;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels; text and pixel use x0, y0
  DWORD colour = 0;                // text colour, pen colour, or the pixel's colour (0x00BBGGRR)
  int penStyle = 1, penWidth = 1;  // pen style: 0 invisible, 1 solid, 2 dashed
  DWORD fill = 0;
  oapi::Sketchpad::TAlign_horizontal alignH = oapi::Sketchpad::LEFT;
  oapi::Sketchpad::TAlign_vertical alignV = oapi::Sketchpad::TOP;
  bool filled = false;  // rectangle and ellipse with a brush selected: filled with fill
  bool operator==(const DrawCommand&) const = default;
};

// Commands in the order they were made. Every text and face of a command in the list
// points into the list's text store, whatever the command added pointed to; copies of a
// list point into their own store, and a moved list keeps its store.
class DisplayList {
 public:
  using const_iterator = std::vector<DrawCommand>::const_iterator;

  DisplayList() = default;
  DisplayList(const DisplayList& other);
  DisplayList& operator=(const DisplayList& other);
  // The moved-from list is left empty, with no view into the store it gave away.
  DisplayList(DisplayList&& other) noexcept;
  DisplayList& operator=(DisplayList&& other) noexcept;

  // Adds c, with its text and face copied into the list's store.
  void push_back(const DrawCommand& c);
  // Adds a command of the settings' tools and alignment (and font, for a text), with no
  // text or with text, for the caller to give its place; the reference lasts until the
  // next addition.
  DrawCommand& AddShape(const DrawCommand& settings, DrawCommand::Kind kind) {
    DrawCommand& c = NextSlot();
    c = settings;
    c.kind = kind;
    c.text = {};
    c.font.face = {};
    return c;
  }
  // The text from settings whose text and face are empty, in the font of the settings with
  // the face given apart (neither text nor face a view into this list). In the usual case,
  // the face of the last text and room for all, a copy into place.
  DrawCommand& AddText(const DrawCommand& shapeSettings, std::string_view face,
                       std::string_view text) {
    if (face != lastFace_) return AddTextAnew(shapeSettings, face, text);
    return AddTextInLastFace(shapeSettings, text);
  }
  // AddText in the face of the text added last, which the caller knows to be the one it
  // means (the list's own copy of it stands).
  DrawCommand& AddTextInLastFace(const DrawCommand& shapeSettings, std::string_view text) {
    if (text.size() > store_.size() - storeUsed_ || !HasRoom()) {
      return AddTextAnew(shapeSettings, lastFace_, text);  // compared before the store can move
    }
    EndRun();
    const size_t at = storeUsed_;
    CopyShort(store_.data() + at, text.data(), text.size());
    storeUsed_ += text.size();
    DrawCommand& c = commands_[used_++];
    c = shapeSettings;
    c.kind = DrawCommand::TEXT;
    c.text = text.empty() ? std::string_view{} : std::string_view{store_.data() + at, text.size()};
    c.font.face = lastFace_;
    return c;
  }
  // Whether a shape can be added without the list growing.
  bool HasRoom() const { return size() < room_; }
  // AddShape where HasRoom, from settings whose text and face are already empty: plain
  // stores, as a dial's outline makes hundreds of these a frame.
  void AddShapeInRoom(const DrawCommand& shapeSettings, DrawCommand::Kind kind, int x0, int y0,
                      int x1, int y1) {
    EndRun();
    DrawCommand& c = commands_[used_++];
    c = shapeSettings;
    c.kind = kind;
    c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
  }
  // Lines are the most of a frame's commands, and in a frame that nobody reads they need
  // not be written out: a line added "later" keeps its place in the list and only its
  // corners and the number of its settings (from KeepLineSettings), and the list writes it
  // out in full when it is first read. What the list holds when read is the same.
  //
  // A line added later starts a run: lines that each go on from the end of the one before
  // in the same settings (a dial's outline drawn with LineTo) are kept as their ends alone
  // while nothing else is added between them.
  //
  // The number of these settings (text and face empty) for lines added later, until clear:
  // the same number as the last call's for the same settings.
  uint32_t KeepLineSettings(const DrawCommand& shapeSettings);
  // Where HasRoom, a line of settings number `settings`, which starts a run: a few plain
  // stores into the line's own slot, which keeps the number until the list is read.
  void AddLineLater(uint32_t settings, int x0, int y0, int x1, int y1) {
    EndRun();
    run_ = used_;
    DrawCommand& c = commands_[used_];
    ends_[used_++] = {x1, y1};
    runNext_ = ends_.data() + used_;
    runLimit_ = ends_.data() + room_;
    c.kind = kLaterLine;
    c.colour = settings;
    c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
    hasLater_ = true;
  }
  // Whether a line may go on the run: one is open (no other command added, no read, since
  // it started) and there is room.
  bool CanContinueRun() const { return runNext_ < runLimit_; }
  // Where CanContinueRun, the line from the run's last end to (x, y), in the run's settings:
  // its end alone is stored (the count of commands follows when the run closes).
  void ContinueRun(int x, int y) { *runNext_++ = {x, y}; }
  struct LineEnd {
    int x = 0, y = 0;
  };
  // The end of the last line on the open run, or else on the run closed last.
  LineEnd LastRunEnd() const { return run_ != kNoRun ? runNext_[-1] : closedRunEnd_; }
  // Ends the open run, if any: the next line starts a run of its own (the pen has moved).
  void EndRun() {
    if (run_ != kNoRun) CloseRun();
  }
  // Empty, with the room it had.
  void clear();
  // Room for this many commands (lines added later among them) and bytes of text and faces.
  void reserve(size_t commands, size_t textBytes);

  size_t size() const {
    return run_ != kNoRun ? static_cast<size_t>(runNext_ - ends_.data()) : used_;
  }
  bool empty() const { return size() == 0; }
  const_iterator begin() const {
    WriteOut();
    return commands_.begin();
  }
  const_iterator end() const {
    WriteOut();
    return commands_.begin() + static_cast<std::ptrdiff_t>(used_);
  }
  const DrawCommand& operator[](size_t i) const {
    WriteOut();
    return commands_[i];
  }
  const DrawCommand& front() const { return (*this)[0]; }
  const DrawCommand& back() const { return (*this)[size() - 1]; }

 private:
  // The kind of a slot that holds a line added later, its settings' number in colour: no
  // command of the list has it once the list is written out. 7 lies within the values the
  // kind can hold and names no kind.
  // The first slot of a run holds its first line as it was added, and the run's length in
  // penWidth once the run is closed; the other slots of a run are not written to.
  static constexpr DrawCommand::Kind kLaterLine = static_cast<DrawCommand::Kind>(7);
  static constexpr size_t kNoRun = SIZE_MAX;
  // Writes the open run's length into its first slot. Only a list that had lines added,
  // which is not const, has a run open.
  void CloseRun() const {
    auto& commands = const_cast<std::vector<DrawCommand>&>(commands_);
    used_ = static_cast<size_t>(runNext_ - ends_.data());
    commands[run_].penWidth = static_cast<int>(used_ - run_);
    closedRunEnd_ = runNext_[-1];
    run_ = kNoRun;
    runNext_ = runLimit_ = nullptr;
  }
  // Writes out the lines added later: a read sees every command in full.
  void WriteOut() const {
    if (hasLater_) WriteOutLines();
  }
  void WriteOutLines() const;

  DrawCommand& AddTextAnew(const DrawCommand& shapeSettings, std::string_view face,
                           std::string_view text);
  // memcpy of n bytes, in line for a text of 8 to 64 (a frame's texts are a few dozen of
  // 10 to 40 characters, and the call cost as much as the copy): two overlapping copies of
  // the widest size that fits, reading and writing only the n bytes.
  static void CopyShort(char* to, const char* from, size_t n) {
    if (n >= 8 && n <= 64) {
      if (n >= 32) {
        CopyWord<32>(to, from);
        CopyWord<32>(to + n - 32, from + n - 32);
      } else if (n >= 16) {
        CopyWord<16>(to, from);
        CopyWord<16>(to + n - 16, from + n - 16);
      } else {
        CopyWord<8>(to, from);
        CopyWord<8>(to + n - 8, from + n - 8);
      }
      return;
    }
    if (n > 0) std::memcpy(to, from, n);
  }
  template <size_t kBytes>
  static void CopyWord(char* to, const char* from) {
    char word[kBytes];
    std::memcpy(word, from, kBytes);
    std::memcpy(to, word, kBytes);
  }
  DrawCommand& NextSlot() {
    EndRun();
    if (used_ == room_) GrowCommands();
    return commands_[used_++];
  }
  void GrowCommands();
  size_t Keep(std::string_view s);
  void KeepTextAndFace(DrawCommand& c);
  void GrowStore(size_t atLeast);

  // The commands are the first used_; the rest is room, filled with no command of the list,
  // so that adding one is a copy into place.
  std::vector<DrawCommand> commands_;
  // While a run is open, the commands before its second line: the run's ends go on from
  // runNext_, so that a line on it is one store and one step (see size()).
  mutable size_t used_ = 0;
  size_t room_ = 0;  // commands_.size()
  // Texts and faces are the first storeUsed_ bytes; the rest is room. It grows only when
  // a copy needs more room, never by itself.
  std::vector<char> store_;
  size_t storeUsed_ = 0;
  std::string_view lastFace_;  // in the store: texts in one font share their face
  // Whether some slot holds a line added later, not yet written out, and the settings of
  // such lines. Writing them out changes no command the list holds, only when their slots
  // are filled, so reads stay const.
  mutable bool hasLater_ = false;
  mutable std::vector<DrawCommand> laterSettings_;
  // Per slot, where a line added later ends (as much room as commands_); the first slot of
  // the open run, or none.
  std::vector<LineEnd> ends_;
  mutable size_t run_ = kNoRun;
  // While a run is open, where its next end goes and the end of the room; null otherwise.
  mutable LineEnd* runNext_ = nullptr;
  mutable LineEnd* runLimit_ = nullptr;
  mutable LineEnd closedRunEnd_;
};

// The texts of a display list, in order.
std::vector<std::string> TextsOf(const DisplayList& list);

}  // namespace sim
