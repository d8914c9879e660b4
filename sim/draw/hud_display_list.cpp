#include "sim/draw/hud_display_list.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sim {
namespace {

// A view into [from, from + size) moved to the same place in a store that starts at to.
std::string_view Rebased(std::string_view s, const char* from, size_t size, const char* to) {
  if (s.empty() || s.data() < from || s.data() >= from + size) return s;
  return {to + (s.data() - from), s.size()};
}

}  // namespace

DisplayList::DisplayList(const DisplayList& other) { *this = other; }

DisplayList& DisplayList::operator=(const DisplayList& other) {
  if (this == &other) return *this;
  hasLater_ = false;  // whatever this list had to write out is replaced
  run_ = kNoRun;
  runNext_ = runLimit_ = nullptr;
  laterSettings_.clear();
  commands_.assign(other.begin(), other.end());
  used_ = other.used_;
  room_ = used_;
  if (ends_.size() < room_) ends_.resize(room_);
  store_.assign(other.store_.size(), '\0');
  storeUsed_ = other.storeUsed_;
  if (storeUsed_ > 0) std::memcpy(store_.data(), other.store_.data(), storeUsed_);
  const char* from = other.store_.data();
  for (size_t i = 0; i < used_; ++i) {
    DrawCommand& c = commands_[i];
    c.text = Rebased(c.text, from, storeUsed_, store_.data());
    c.font.face = Rebased(c.font.face, from, storeUsed_, store_.data());
  }
  lastFace_ = Rebased(other.lastFace_, from, storeUsed_, store_.data());
  return *this;
}

// Each member moved in place (a frame's list is moved a few times a frame); a moved-from
// vector is empty.
DisplayList::DisplayList(DisplayList&& other) noexcept
    : commands_(std::move(other.commands_)),
      used_(std::exchange(other.used_, 0)),
      room_(std::exchange(other.room_, 0)),
      store_(std::move(other.store_)),
      storeUsed_(std::exchange(other.storeUsed_, 0)),
      lastFace_(std::exchange(other.lastFace_, {})),
      hasLater_(std::exchange(other.hasLater_, false)),
      laterSettings_(std::move(other.laterSettings_)),
      ends_(std::move(other.ends_)),
      run_(std::exchange(other.run_, kNoRun)),
      runNext_(std::exchange(other.runNext_, nullptr)),
      runLimit_(std::exchange(other.runLimit_, nullptr)),
      closedRunEnd_(other.closedRunEnd_) {}

DisplayList& DisplayList::operator=(DisplayList&& other) noexcept {
  if (this == &other) return *this;
  commands_ = std::move(other.commands_);
  used_ = std::exchange(other.used_, 0);
  room_ = std::exchange(other.room_, 0);
  store_ = std::move(other.store_);
  storeUsed_ = std::exchange(other.storeUsed_, 0);
  lastFace_ = std::exchange(other.lastFace_, {});
  hasLater_ = std::exchange(other.hasLater_, false);
  laterSettings_ = std::move(other.laterSettings_);
  ends_ = std::move(other.ends_);
  run_ = std::exchange(other.run_, kNoRun);
  runNext_ = std::exchange(other.runNext_, nullptr);
  runLimit_ = std::exchange(other.runLimit_, nullptr);
  closedRunEnd_ = other.closedRunEnd_;
  other.commands_.clear();
  other.store_.clear();
  other.laterSettings_.clear();
  other.ends_.clear();
  return *this;
}

void DisplayList::clear() {
  used_ = 0;
  storeUsed_ = 0;
  lastFace_ = {};
  hasLater_ = false;
  run_ = kNoRun;
  runNext_ = runLimit_ = nullptr;
  laterSettings_.clear();
}

// A frame goes back to the settings it had (a line after each dot, whose brush is put
// back): those are kept once.
uint32_t DisplayList::KeepLineSettings(const DrawCommand& shapeSettings) {
  DrawCommand kept = shapeSettings;
  kept.kind = DrawCommand::LINE;
  kept.text = {};
  kept.font.face = {};
  kept.x0 = kept.y0 = kept.x1 = kept.y1 = 0;
  if (laterSettings_.empty() || !(laterSettings_.back() == kept)) laterSettings_.push_back(kept);
  return static_cast<uint32_t>(laterSettings_.size() - 1);
}

void DisplayList::WriteOutLines() const {
  if (run_ != kNoRun) CloseRun();
  // Only a list that had lines added, which is not const, has lines to write out.
  auto& commands = const_cast<std::vector<DrawCommand>&>(commands_);
  size_t i = 0;
  while (i < used_) {
    DrawCommand& first = commands[i];
    if (first.kind != kLaterLine) {
      ++i;
      continue;
    }
    const size_t length = static_cast<size_t>(first.penWidth);
    const DrawCommand& settings = laterSettings_[first.colour];
    int fromX = first.x0, fromY = first.y0;
    for (size_t k = 0; k < length; ++k, ++i) {
      DrawCommand& c = commands[i];
      c = settings;
      c.x0 = fromX, c.y0 = fromY;
      c.x1 = fromX = ends_[i].x;
      c.y1 = fromY = ends_[i].y;
    }
  }
  hasLater_ = false;
}

void DisplayList::reserve(size_t commands, size_t textBytes) {
  EndRun();  // the room may move
  if (commands > room_) {
    commands_.resize(commands);
    room_ = commands;
  }
  if (ends_.size() < room_) ends_.resize(room_);
  if (textBytes > store_.size()) GrowStore(textBytes);
}

void DisplayList::GrowCommands() {
  room_ = std::max<size_t>(16, 2 * room_);
  commands_.resize(room_);
  ends_.resize(room_);
}

// A new store, with every view of the old one moved onto it.
void DisplayList::GrowStore(size_t atLeast) {
  std::vector<char> grown(std::max(atLeast, 2 * store_.size()));
  if (storeUsed_ > 0) std::memcpy(grown.data(), store_.data(), storeUsed_);
  const char* from = store_.data();
  for (size_t i = 0; i < used_; ++i) {
    DrawCommand& c = commands_[i];
    c.text = Rebased(c.text, from, storeUsed_, grown.data());
    c.font.face = Rebased(c.font.face, from, storeUsed_, grown.data());
  }
  lastFace_ = Rebased(lastFace_, from, storeUsed_, grown.data());
  store_.swap(grown);
}

// Copies s to the end of the store and gives its offset there; a later copy may move the
// store, so callers make their views once every copy is made.
size_t DisplayList::Keep(std::string_view s) {
  if (s.empty()) return storeUsed_;
  if (storeUsed_ + s.size() > store_.size()) {
    // s may itself be a view into the store that is about to move.
    const char* from = store_.data();
    const size_t offset = static_cast<size_t>(s.data() - from);
    const bool inside = storeUsed_ > 0 && s.data() >= from && s.data() < from + storeUsed_;
    GrowStore(storeUsed_ + s.size());
    if (inside) s = {store_.data() + offset, s.size()};
  }
  // Within the room there is: s stays where it is, even if it lies in the store.
  const size_t at = storeUsed_;
  std::memmove(store_.data() + at, s.data(), s.size());
  storeUsed_ += s.size();
  return at;
}

// The text and, for a text, the face of c (in one font, the face kept last is shared).
void DisplayList::KeepTextAndFace(DrawCommand& c) {
  const size_t textAt = Keep(c.text);
  if (c.kind == DrawCommand::TEXT && c.font.face != lastFace_) {
    const size_t faceAt = Keep(c.font.face);
    lastFace_ = {store_.data() + faceAt, c.font.face.size()};
  }
  c.text =
      c.text.empty() ? std::string_view{} : std::string_view{store_.data() + textAt, c.text.size()};
  c.font.face = c.kind == DrawCommand::TEXT ? lastFace_ : std::string_view{};
}

void DisplayList::push_back(const DrawCommand& c) {
  DrawCommand kept = c;
  KeepTextAndFace(kept);
  NextSlot() = kept;
}

// Another face, or the store or the list grown. The face is looked at first and the text
// copied last: a copy may move the store (GrowStore takes lastFace_ along).
DrawCommand& DisplayList::AddTextAnew(const DrawCommand& shapeSettings, std::string_view face,
                                      std::string_view text) {
  if (face != lastFace_) {
    const size_t faceAt = Keep(face);
    lastFace_ = {store_.data() + faceAt, face.size()};
  }
  const size_t textAt = Keep(text);
  DrawCommand& c = NextSlot();
  c = shapeSettings;
  c.kind = DrawCommand::TEXT;
  c.text =
      text.empty() ? std::string_view{} : std::string_view{store_.data() + textAt, text.size()};
  c.font.face = lastFace_;
  return c;
}

std::vector<std::string> TextsOf(const DisplayList& list) {
  std::vector<std::string> out;
  for (const DrawCommand& c : list) {
    if (c.kind == DrawCommand::TEXT) out.emplace_back(c.text);
  }
  return out;
}

}  // namespace sim
