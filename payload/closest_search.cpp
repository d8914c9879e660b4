/*
 * Keeps two three-place lists sorted by distance, one of vessels and one of mesh vertices, and
 * turns a full vertex list into a distance to the plane through it. Both lists must be cleared
 * with the search range before anything is offered, since empty slots hold that range as their
 * distance.
 */
#include "payload/closest_search.h"

#include <cmath>

namespace closest_search {
namespace {

bool SamePoint(const VECTOR3& a, const VECTOR3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

void ShortList::Clear(double range) {
  range_ = range;
  for (Candidate& c : slots_) c = {nullptr, range};
}

void ShortList::Offer(OBJHANDLE vessel, double distance) {
  // Written as a negation so that a NaN distance is turned away too.
  if (!(distance < range_)) return;
  int at = 0;
  while (at < kListSize && !(slots_[at].distance > distance)) ++at;
  if (at == kListSize) return;
  // Shifts from the end so nothing is overwritten early, and the last slot drops out: 6 offered to
  // 5, 8, 20 gives 5, 6, 8.
  for (int i = kListSize - 1; i > at; --i) slots_[i] = slots_[i - 1];
  slots_[at] = {vessel, distance};
}

void VertexTriple::Clear(double range) {
  for (NearVertex& v : slots_) v = {{0.0, 0.0, 0.0}, range * range};
  filled_ = 0;
}

void VertexTriple::Offer(const VECTOR3& point, double distanceSquared) {
  // A tie with the third slot still enters, so a vertex exactly at the search range can fill an
  // empty slot.
  if (!(distanceSquared <= slots_[kListSize - 1].distanceSquared)) return;
  // Only filled slots are compared, so a real vertex at (0, 0, 0) is not taken for an empty slot's
  // placeholder.
  for (int i = 0; i < filled_; ++i) {
    if (slots_[i].distanceSquared == distanceSquared && SamePoint(slots_[i].point, point)) return;
  }
  int at = 0;
  while (slots_[at].distanceSquared < distanceSquared) ++at;  // stops at the last slot at most
  for (int i = kListSize - 1; i > at; --i) slots_[i] = slots_[i - 1];
  slots_[at] = {point, distanceSquared};
  if (filled_ < kListSize) ++filled_;
}

void VertexTriple::OfferAll(const NTVERTEX* vertices, size_t count, const VECTOR3& e) {
  // Most vertices are farther than the third slot: one comparison turns them away.
  double limit = slots_[kListSize - 1].distanceSquared;
  for (size_t i = 0; i < count; ++i) {
    const NTVERTEX& v = vertices[i];
    const double dx = v.x - e.x;
    const double dy = v.y - e.y;
    const double dz = v.z - e.z;
    const double d2 = dx * dx + dy * dy + dz * dz;
    if (d2 > limit) continue;
    Offer({v.x, v.y, v.z}, d2);
    limit = slots_[kListSize - 1].distanceSquared;
  }
}

SurfaceEstimate EstimateSurface(const VertexTriple& triple, const VECTOR3& e, double tolerance) {
  if (triple.Filled() < kListSize) return {};
  const VECTOR3& p0 = triple.Slot(0).point;
  const VECTOR3& p1 = triple.Slot(1).point;
  const VECTOR3& p2 = triple.Slot(2).point;
  const VECTOR3 n = crossp(p1 - p0, p2 - p0);
  const double n2 = dotp(n, n);
  // Zero when the three points lie on a line, which leaves no plane to measure to.
  if (!(n2 > 0.0)) return {};
  const double side = dotp(n, e) - dotp(n, p0);  // n . E + D
  // With n = (0, 0, 2), P0 at the origin and E = (0, 0, 3), side is 6 and n2 is 4: the foot is (0,
  // 0, 0) and the distance 6 / 2 = 3.
  const VECTOR3 foot = e + n * (-side / n2);

  // The vertex farthest from the origin bounds how far out the surface can be.
  int q = 0;
  if (length(p1) > length(triple.Slot(q).point)) q = 1;
  if (length(p2) > length(triple.Slot(q).point)) q = 2;
  const VECTOR3& outermost = triple.Slot(q).point;
  if (length(foot) > length(outermost) && length(foot - outermost) > tolerance) return {};
  return {true, std::fabs(side) / std::sqrt(n2), foot};
}

}  // namespace closest_search
