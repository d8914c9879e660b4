/*
 * Grows the pool by whole chunks, leaving existing ones in place; slot 300 is entry 44 of chunk 1.
 */
#include "sim/world/rigid_body.h"

namespace sim {

RigidBody& RigidBodyPool::At(size_t slot) {
  while (chunks_.size() * kChunk <= slot) chunks_.push_back(std::make_unique<Chunk>());
  if (slot >= extent_) extent_ = slot + 1;
  return chunks_[slot / kChunk]->bodies[slot % kChunk];
}

BodyDetail& RigidBodyPool::DetailAt(size_t slot) {
  At(slot);
  return chunks_[slot / kChunk]->details[slot % kChunk];
}

}  // namespace sim
