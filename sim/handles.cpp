/*
 * Packs slot index, generation and world tag into one integer and splits it again with the same
 * shifts; index 0, generation 1 and tag 2 give 0x0002000001000001.
 */
#include "sim/handles.h"

#include <cassert>

namespace sim {

std::uintptr_t PackHandle(const HandleId& id) {
  assert(id.index < kHandleIndexLimit);
  return static_cast<std::uintptr_t>(id.index + 1) |
         (static_cast<std::uintptr_t>(id.generation & kHandleGenerationMask) << 24) |
         (static_cast<std::uintptr_t>(id.worldTag) << 48);
}

std::optional<HandleId> UnpackHandle(std::uintptr_t value) {
  uint32_t indexPlusOne = static_cast<uint32_t>(value & 0xFFFFFFu);
  if (indexPlusOne == 0) return std::nullopt;
  HandleId id;
  id.index = indexPlusOne - 1;
  id.generation = static_cast<uint32_t>((value >> 24) & kHandleGenerationMask);
  id.worldTag = static_cast<uint16_t>(value >> 48);
  return id;
}

}  // namespace sim
