// Generation-checked handles, in the manner of Box2D ids: a handle's pointer value packs
// a slot index, the slot's generation and the tag of the world that issued it. A handle
// is never dereferenced; it is unpacked and checked against the slot, so the handle of a
// deleted object (or one from another world) resolves to null.
//
// Layout of the 64-bit value: bits 0-23 slot index + 1 (never 0, so no handle is null),
// bits 24-47 generation, bits 48-63 world tag.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/base/assert.h"

namespace sim {

static_assert(sizeof(std::uintptr_t) == 8, "handles pack 64 bits into a pointer value");

struct HandleId {
  uint32_t index = 0;       // slot, 0-based, below 2^24 - 1
  uint32_t generation = 0;  // counted modulo 2^24
  uint16_t worldTag = 0;
};

constexpr uint32_t kHandleIndexLimit = (1u << 24) - 1;
constexpr uint32_t kHandleGenerationMask = (1u << 24) - 1;

// Inline: every host call unpacks a handle or two.
inline std::uintptr_t PackHandle(const HandleId& id) {
  VEXA_ASSERT(id.index < kHandleIndexLimit, "the slot index fits the handle's 24 bits");
  return static_cast<std::uintptr_t>(id.index + 1) |
         (static_cast<std::uintptr_t>(id.generation & kHandleGenerationMask) << 24) |
         (static_cast<std::uintptr_t>(id.worldTag) << 48);
}

// Null for the value 0; the index, generation and tag otherwise (still to be checked).
inline std::optional<HandleId> UnpackHandle(std::uintptr_t value) {
  const uint32_t indexPlusOne = static_cast<uint32_t>(value & 0xFFFFFFu);
  if (indexPlusOne == 0) return std::nullopt;
  HandleId id;
  id.index = indexPlusOne - 1;
  id.generation = static_cast<uint32_t>((value >> 24) & kHandleGenerationMask);
  id.worldTag = static_cast<uint16_t>(value >> 48);
  return id;
}

template <class Handle>
Handle ToHandle(const HandleId& id) {
  return reinterpret_cast<Handle>(PackHandle(id));
}
template <class Handle>
std::optional<HandleId> FromHandle(Handle h) {
  return UnpackHandle(reinterpret_cast<std::uintptr_t>(h));
}

// Slots for objects owned elsewhere. A freed slot bumps its generation and is reused,
// so its old handles stay recognisably stale.
template <class T>
class HandlePool {
 public:
  explicit HandlePool(uint16_t worldTag) : worldTag_(worldTag) {}

  HandleId Add(T* object) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
      VEXA_ASSERT(slots_[index].object == nullptr, "a free slot holds no object");
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.push_back({});
    }
    slots_[index].object = object;
    return {index, slots_[index].generation, worldTag_};
  }

  void Remove(const HandleId& id) {
    if (Resolve(id) == nullptr) return;
    Slot& slot = slots_[id.index];
    slot.object = nullptr;
    slot.generation = (slot.generation + 1) & kHandleGenerationMask;
    VEXA_ASSERT(slot.generation != id.generation, "a freed slot's old handles go stale");
    free_.push_back(id.index);
  }

  T* Resolve(const HandleId& id) const {
    if (id.worldTag != worldTag_ || id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }

  template <class Handle>
  T* Resolve(Handle h) const {
    auto id = FromHandle(h);
    return id ? Resolve(*id) : nullptr;
  }

 private:
  struct Slot {
    T* object = nullptr;
    uint32_t generation = 0;
  };
  uint16_t worldTag_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace sim
