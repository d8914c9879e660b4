// The state in space of one vessel, as the frame loop integrates it, and the pool that
// keeps these states one after the other: what every frame reads of a vessel (RigidBody,
// one cache line) in one array, and what it reads only when the flags ask (BodyDetail) in
// another, so that a frame over many coasting vessels walks one line a vessel, in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/orbiter_types.h"

namespace sim {

class Vessel;

struct alignas(64) RigidBody {
  enum Flag : uint32_t {
    kLive = 1u << 0,       // a vessel's state (a free entry of the pool has no flags)
    kAttached = 1u << 1,   // hangs from a parent: placed from it, not integrated
    kLanded = 1u << 2,     // held where it is
    kPushed = 1u << 3,     // forces added since the last integration
    kThrusting = 1u << 4,  // some thruster's level is not 0
    kSpinning = 1u << 5,   // the angular velocity is not 0
    kParent = 1u << 6,     // something hangs from one of its points
  };

  VECTOR3 pos{0, 0, 0};  // global frame, m
  VECTOR3 vel{0, 0, 0};  // global frame, m/s
  double gm = 0;         // G M of the reference body, m^3/s^2 (0 while gravity is off)
  uint32_t flags = 0;    // Flag bits
  float surface = 0;     // m, the reference body's radius (rounded up): no free vessel goes below

  // Free, and nothing but gravity acts on it (children or not): the frame needs nothing but
  // pos, vel and gm.
  bool Coasting() const { return (flags & ~static_cast<uint32_t>(kParent)) == kLive; }
  void Set(Flag f, bool on) { flags = on ? (flags | f) : (flags & ~static_cast<uint32_t>(f)); }
};
static_assert(sizeof(RigidBody) == 64, "what a coasting vessel's frame reads is one cache line");

// The rest of a vessel's state in space, beside its RigidBody in the pool.
struct BodyDetail {
  VECTOR3 avel{0, 0, 0};                   // vessel frame, rad/s
  MATRIX3 rot{1, 0, 0, 0, 1, 0, 0, 0, 1};  // vessel frame -> global frame
  VECTOR3 force{0, 0, 0};                  // vessel frame, N, since the last integration
  VECTOR3 torque{0, 0, 0};                 // vessel frame, N m about the centre of mass
  Vessel* owner = nullptr;
};

// States by a slot number (the world's vessel slot), at addresses that stay put while the
// pool grows: chunks of consecutive states.
class RigidBodyPool {
 public:
  // The state of slot i, made (free, all zero) if the pool did not reach that far yet.
  RigidBody& At(size_t slot);
  BodyDetail& DetailAt(size_t slot);
  // Slot i's state; i must be below Extent().
  const RigidBody& Get(size_t slot) const { return chunks_[slot / kChunk]->bodies[slot % kChunk]; }
  // Slots 0 .. Extent() - 1 exist; free ones have no flags.
  size_t Extent() const { return extent_; }

  // Every live state, in slot order: f(body, detail).
  template <class F>
  void ForEachLive(F&& f) {
    for (size_t c = 0; c < chunks_.size(); ++c) {
      Chunk& chunk = *chunks_[c];
      const size_t n = std::min(kChunk, extent_ - c * kChunk);
      for (size_t i = 0; i < n; ++i) {
        if (chunk.bodies[i].flags & RigidBody::kLive) f(chunk.bodies[i], chunk.details[i]);
      }
    }
  }

 private:
  static constexpr size_t kChunk = 256;  // 16 KiB of bodies a chunk
  struct Chunk {
    RigidBody bodies[kChunk];
    BodyDetail details[kChunk];
  };
  std::vector<std::unique_ptr<Chunk>> chunks_;
  size_t extent_ = 0;
};

}  // namespace sim
