#include "payload/closest_search.h"

#include <cmath>
#include <limits>

// Where the processor has SSE2 (every 64-bit x86), two vertices are measured at once, and
// a vertex's three coordinates are held against the faces of a box in one instruction each
// way, as the single-precision numbers they are stored as; elsewhere (the 32-bit Windows
// build among them) one vertex and one coordinate at a time.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(_M_X64))
#include <emmintrin.h>
#define VEXA_SSE2 1
#endif

namespace closest_search {
namespace {

bool SamePoint(const VECTOR3& a, const VECTOR3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

#ifdef VEXA_SSE2
// A float not above x, within a few steps of floats below it (an infinity past the float
// range; at +infinity, and for a number that is not one, not a number, which every test
// takes as "not beyond"): x is first moved down by more than a float's step, so that
// rounding to the nearest float cannot come back above it.
float FloatBelow(double x) {
  const double below = x - std::fabs(x) * 2.4e-7 - 1e-44;
  if (below > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
  if (below < -std::numeric_limits<float>::max()) return -INFINITY;
  return static_cast<float>(below);
}
// A float not below x, likewise.
float FloatAbove(double x) { return -FloatBelow(-x); }

// Beyond this coordinate of E the single-precision test is not used (E's coordinates must
// be floats, and the widening below stays small against the distances measured).
constexpr double kMostSingleE = 1e30;

// A square distance in single precision beyond which the double-precision square of the
// same vertex (as DistanceSquared works it out) lies beyond limit. Each single-precision
// step is off by at most 2^-24 of its result, E's rounding to floats by 2^-24 of its
// largest coordinate A: the distance is widened by a millionth and by 2e-7 A, which covers
// both, and the square rounded up.
float SingleLimit(double limit, double farthestOfE) {
  const double r = std::sqrt(limit) * (1.0 + 1e-6) + 2e-7 * farthestOfE;
  return FloatAbove(r * r * (1.0 + 1e-6));
}

// The box [lo, hi] in single precision, rounded outward so that a stored coordinate below
// lo (above hi) lies below (above) the double-precision face it stands for. The fourth lane
// (a vertex's normal x) is held against infinities and so never counts.
class SingleBox {
 public:
  SingleBox(const VECTOR3& lo, const VECTOR3& hi)
      : lo_(_mm_setr_ps(FloatBelow(lo.x), FloatBelow(lo.y), FloatBelow(lo.z), -INFINITY)),
        hi_(_mm_setr_ps(FloatAbove(hi.x), FloatAbove(hi.y), FloatAbove(hi.z), INFINITY)) {}

  // Bit k: coordinate k lies below lo; bit k + 3: above hi.
  unsigned Sides(const NTVERTEX& v) const {
    const __m128 p = _mm_loadu_ps(&v.x);
    return static_cast<unsigned>(_mm_movemask_ps(_mm_cmplt_ps(p, lo_))) |
           static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(p, hi_))) << 3;
  }

 private:
  __m128 lo_, hi_;
};

// Whether the box of a triangle's three corners lies farther than a reach from E, in single
// precision: E's coordinates rounded outward, and the square distance (which comes out at
// most 2.4e-7 of itself above the true one) held against the reach's square widened by a
// millionth, so that a box this passes over lies beyond the reach. A corner that is not a
// number is never passed over.
class CornerBoxTest {
 public:
  explicit CornerBoxTest(const VECTOR3& e)
      : eLo_(_mm_setr_ps(FloatBelow(e.x), FloatBelow(e.y), FloatBelow(e.z), 0.0f)),
        eHi_(_mm_setr_ps(FloatAbove(e.x), FloatAbove(e.y), FloatAbove(e.z), 0.0f)) {}

  void SetReach(double reach) { limit_ = FloatAbove(reach * reach * (1.0 + 1e-6)); }

  bool Beyond(const NTVERTEX& a, const NTVERTEX& b, const NTVERTEX& c) const {
    const __m128 pa = _mm_loadu_ps(&a.x), pb = _mm_loadu_ps(&b.x), pc = _mm_loadu_ps(&c.x);
    const __m128 lo = _mm_min_ps(_mm_min_ps(pa, pb), pc);
    const __m128 hi = _mm_max_ps(_mm_max_ps(pa, pb), pc);
    const __m128 gap =
        _mm_max_ps(_mm_max_ps(_mm_sub_ps(lo, eHi_), _mm_sub_ps(eLo_, hi)), _mm_setzero_ps());
    // The fourth lane (a normal's x) is cleared before the lanes are added.
    const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    __m128 g2 = _mm_and_ps(_mm_mul_ps(gap, gap), xyz);
    g2 = _mm_add_ps(g2, _mm_movehl_ps(g2, g2));
    g2 = _mm_add_ss(g2, _mm_shuffle_ps(g2, g2, 1));
    if (!(_mm_cvtss_f32(g2) > limit_)) return false;
    const __m128 sum = _mm_add_ps(_mm_add_ps(pa, pb), pc);
    return (_mm_movemask_ps(_mm_cmpunord_ps(sum, sum)) & 7) == 0;
  }

 private:
  __m128 eLo_, eHi_;
  float limit_ = INFINITY;
};

#endif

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
  for (NearVertex& v : slots_) v = {{0.0, 0.0, 0.0}, range * range, {}};
  filled_ = 0;
  ceiling_ = range * range;
}

void VertexTriple::Narrow(double distanceSquared) {
  if (distanceSquared < ceiling_) ceiling_ = distanceSquared;
}

double VertexTriple::DistanceSquared(const NTVERTEX& v, const VECTOR3& e) {
  const double dx = v.x - e.x;
  const double dy = v.y - e.y;
  const double dz = v.z - e.z;
  return dx * dx + dy * dy + dz * dz;
}

void VertexTriple::Offer(const VECTOR3& point, double distanceSquared, MeshPlace place) {
  if (!(distanceSquared <= slots_[kListSize - 1].distanceSquared)) return;
  for (int i = 0; i < filled_; ++i) {
    if (slots_[i].distanceSquared == distanceSquared && SamePoint(slots_[i].point, point)) return;
  }
  int at = 0;
  while (slots_[at].distanceSquared < distanceSquared) ++at;  // stops at the last slot at most
  for (int i = kListSize - 1; i > at; --i) slots_[i] = slots_[i - 1];
  slots_[at] = {point, distanceSquared, place};
  if (filled_ < kListSize) ++filled_;
}

void VertexTriple::OfferAll(const NTVERTEX* vertices, size_t count, const VECTOR3& e,
                            uint32_t groupPlace) {
  // Most vertices are farther than the third slot (or the ceiling): one comparison turns
  // them away.
  auto limitNow = [&] {
    const double third = slots_[kListSize - 1].distanceSquared;
    return third < ceiling_ ? third : ceiling_;
  };
  auto at = [&](size_t i) {
    return groupPlace == MeshPlace::kNone ? MeshPlace{}
                                          : MeshPlace{groupPlace, static_cast<uint32_t>(i)};
  };
  double limit = limitNow();
  size_t i = 0;
  auto offerIfNear = [&](size_t k) {
    const NTVERTEX& v = vertices[k];
    const double d2 = DistanceSquared(v, e);
    if (d2 > limit) return;
    Offer({v.x, v.y, v.z}, d2, at(k));
    limit = limitNow();
  };
#ifdef VEXA_SSE2
  // First four at a time in single precision, against a limit widened past every rounding
  // (SingleLimit): only four with one among them not beyond it go through the exact
  // arithmetic, one after the other and in order, as the loop at the end does.
  const double farthestOfE = std::fmax(std::fabs(e.x), std::fmax(std::fabs(e.y), std::fabs(e.z)));
  if (farthestOfE < kMostSingleE) {
    const __m128 ex4 = _mm_set1_ps(static_cast<float>(e.x));
    const __m128 ey4 = _mm_set1_ps(static_cast<float>(e.y));
    const __m128 ez4 = _mm_set1_ps(static_cast<float>(e.z));
    __m128 limit4 = _mm_set1_ps(SingleLimit(limit, farthestOfE));
    for (; i + 3 < count; i += 4) {
      __m128 x = _mm_loadu_ps(&vertices[i].x), y = _mm_loadu_ps(&vertices[i + 1].x);
      __m128 z = _mm_loadu_ps(&vertices[i + 2].x), normal = _mm_loadu_ps(&vertices[i + 3].x);
      _MM_TRANSPOSE4_PS(x, y, z, normal);  // rows of four x, four y, four z
      const __m128 dx = _mm_sub_ps(x, ex4), dy = _mm_sub_ps(y, ey4), dz = _mm_sub_ps(z, ez4);
      const __m128 d2 =
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
      // Not greater: a square that is not a number goes the exact way.
      if (_mm_movemask_ps(_mm_cmpngt_ps(d2, limit4)) == 0) continue;
      for (size_t k = i; k < i + 4; ++k) offerIfNear(k);
      limit4 = _mm_set1_ps(SingleLimit(limit, farthestOfE));
    }
  }
  // A pair's squares are worked out with the operations of the loop below in the same
  // order, one vertex to a lane, so they are the same to the bit. Only when one of them is
  // not beyond the limit are the two offered one after the other, each checked against the
  // limit as it stands then, as the loop below does.
  const __m128d ex = _mm_set1_pd(e.x), ey = _mm_set1_pd(e.y), ez = _mm_set1_pd(e.z);
  __m128d limits = _mm_set1_pd(limit);
  for (; i + 1 < count; i += 2) {
    const NTVERTEX& a = vertices[i];
    const NTVERTEX& b = vertices[i + 1];
    const __m128d dx = _mm_sub_pd(_mm_set_pd(b.x, a.x), ex);
    const __m128d dy = _mm_sub_pd(_mm_set_pd(b.y, a.y), ey);
    const __m128d dz = _mm_sub_pd(_mm_set_pd(b.z, a.z), ez);
    const __m128d d2 =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz));
    // Not greater, as the loop below tests (a square that is not a number is offered).
    if (_mm_movemask_pd(_mm_cmpngt_pd(d2, limits)) == 0) continue;
    const double d2a = _mm_cvtsd_f64(d2);
    const double d2b = _mm_cvtsd_f64(_mm_unpackhi_pd(d2, d2));
    if (!(d2a > limit)) {
      Offer({a.x, a.y, a.z}, d2a, at(i));
      limit = limitNow();
    }
    if (!(d2b > limit)) {
      Offer({b.x, b.y, b.z}, d2b, at(i + 1));
      limit = limitNow();
    }
    limits = _mm_set1_pd(limit);
  }
#endif
  for (; i < count; ++i) offerIfNear(i);
}

SurfaceEstimate EstimateSurface(const VertexTriple& triple, const VECTOR3& e, double tolerance) {
  if (triple.Filled() < kListSize) return {};
  const VECTOR3& p0 = triple.Slot(0).point;
  const VECTOR3& p1 = triple.Slot(1).point;
  const VECTOR3& p2 = triple.Slot(2).point;
  const VECTOR3 n = crossp(p1 - p0, p2 - p0);
  const double n2 = dotp(n, n);
  if (!(n2 > 0.0)) return {};
  const double side = dotp(n, e) - dotp(n, p0);  // n . E + D
  const VECTOR3 foot = e + n * (-side / n2);

  // The vertex farthest from the origin bounds how far out the surface can be.
  int q = 0;
  if (length(p1) > length(triple.Slot(q).point)) q = 1;
  if (length(p2) > length(triple.Slot(q).point)) q = 2;
  const VECTOR3& outermost = triple.Slot(q).point;
  if (length(foot) > length(outermost) && length(foot - outermost) > tolerance) {
    SurfaceEstimate outside;
    outside.footOutside = true;
    return outside;
  }
  return {true, false, std::fabs(side) / std::sqrt(n2), foot};
}

namespace {

VECTOR3 NearestOnSegment(const VECTOR3& p, const VECTOR3& a, const VECTOR3& b) {
  const VECTOR3 ab = b - a;
  const double ab2 = dotp(ab, ab);
  if (!(ab2 > 0.0)) return a;
  const double t = dotp(p - a, ab) / ab2;
  if (t <= 0.0) return a;
  if (t >= 1.0) return b;
  return a + ab * t;
}

double DistanceSquared(const VECTOR3& p, const VECTOR3& q) {
  const VECTOR3 d = p - q;
  return dotp(d, d);
}

}  // namespace

// By the region of the triangle's plane that p projects into: beyond a corner, beyond an
// edge, or inside. Each region's test uses the dot products of the edges from the corners
// with the vectors to p.
VECTOR3 NearestOnTriangle(const VECTOR3& p, const VECTOR3& a, const VECTOR3& b, const VECTOR3& c) {
  const VECTOR3 ab = b - a;
  const VECTOR3 ac = c - a;
  const VECTOR3 n = crossp(ab, ac);
  const double n2 = dotp(n, n);
  // No area to speak of: the nearest of its edges (the divisions below need area).
  if (!(n2 > 1e-24 * dotp(ab, ab) * dotp(ac, ac))) {
    const VECTOR3 candidates[3] = {NearestOnSegment(p, a, b), NearestOnSegment(p, b, c),
                                   NearestOnSegment(p, c, a)};
    int best = 0;
    for (int i = 1; i < 3; ++i) {
      if (DistanceSquared(p, candidates[i]) < DistanceSquared(p, candidates[best])) best = i;
    }
    return candidates[best];
  }
  const VECTOR3 ap = p - a;
  const double d1 = dotp(ab, ap);
  const double d2 = dotp(ac, ap);
  if (d1 <= 0.0 && d2 <= 0.0) return a;
  const VECTOR3 bp = p - b;
  const double d3 = dotp(ab, bp);
  const double d4 = dotp(ac, bp);
  if (d3 >= 0.0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return a + ab * (d1 / (d1 - d3));
  const VECTOR3 cp = p - c;
  const double d5 = dotp(ab, cp);
  const double d6 = dotp(ac, cp);
  if (d6 >= 0.0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return a + ac * (d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0) {
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  }
  const double sum = va + vb + vc;
  return a + ab * (vb / sum) + ac * (vc / sum);
}

namespace {

// Slightly wider than a bound: a rounding in it must not pass over the triangle that
// reaches it.
double Reach(double bound) { return bound * (1.0 + 1e-9) + 1e-9; }

#ifndef VEXA_SSE2
// How far the span of three coordinates lies from p: 0 where it holds p, and where one of
// them is not a number (so that such a triangle is measured, as before).
double Gap(double a, double b, double c, double p) {
  const double da = a - p, db = b - p, dc = c - p;
  if (da > 0.0 && db > 0.0 && dc > 0.0) {
    const double ab = da < db ? da : db;
    return ab < dc ? ab : dc;
  }
  if (da < 0.0 && db < 0.0 && dc < 0.0) {
    const double ab = da > db ? da : db;
    return -(ab > dc ? ab : dc);
  }
  return 0.0;
}
#endif

}  // namespace

void NearestTriangle::Clear(double bound) {
  reach_ = Reach(bound);
  bestSquared_ = reach_ * reach_;
  point_ = {0.0, 0.0, 0.0};
  place_ = {};
  found_ = false;
  hasTriangles_ = false;
}

bool NearestTriangle::TriangleDistance(const MESHGROUP& group, uint32_t index, const VECTOR3& e,
                                       double& distance) {
  if (!group.Vtx || !group.Idx || index >= group.nIdx / 3) return false;
  const WORD* idx = group.Idx + 3 * static_cast<size_t>(index);
  if (idx[0] >= group.nVtx || idx[1] >= group.nVtx || idx[2] >= group.nVtx) return false;
  const NTVERTEX& a = group.Vtx[idx[0]];
  const NTVERTEX& b = group.Vtx[idx[1]];
  const NTVERTEX& c = group.Vtx[idx[2]];
  const VECTOR3 q = NearestOnTriangle(e, {a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z});
  distance = std::sqrt(DistanceSquared(e, q));
  return true;
}

double NearestTriangle::Distance() const { return std::sqrt(bestSquared_); }

void NearestTriangle::OfferGroup(const MESHGROUP& group, const VECTOR3& e, uint32_t groupPlace) {
  if (!group.Vtx || !group.Idx || group.nIdx < 3) return;
  const NTVERTEX* v = group.Vtx;
  const DWORD count = group.nVtx;
  const DWORD triangles = group.nIdx / 3;
  hasTriangles_ = true;
  double reach = reach_;

  // First, in one pass in storage order, which faces of the box of half-width reach about E
  // each vertex lies beyond (a bit each): three corners that share a bit lie beyond that
  // face together, so most triangles are passed over after reading three bytes instead of
  // their vertices.
  if (sides_.size() < count) sides_.resize(count);
  const double xLo = e.x - reach, xHi = e.x + reach;
  const double yLo = e.y - reach, yHi = e.y + reach;
  const double zLo = e.z - reach, zHi = e.z + reach;
#ifdef VEXA_SSE2
  // In single precision, rounded outward: a bit set here is set by the test below too.
  const SingleBox box({xLo, yLo, zLo}, {xHi, yHi, zHi});
  unsigned everyVertex = ~0u;
  for (DWORD i = 0; i < count; ++i) {
    const unsigned sides = box.Sides(v[i]);
    sides_[i] = static_cast<unsigned char>(sides);
    everyVertex &= sides;
  }
#else
  unsigned everyVertex = ~0u;
  for (DWORD i = 0; i < count; ++i) {
    const NTVERTEX& p = v[i];
    sides_[i] = static_cast<unsigned char>((p.x < xLo) | (p.x > xHi) << 1 | (p.y < yLo) << 2 |
                                           (p.y > yHi) << 3 | (p.z < zLo) << 4 | (p.z > zHi) << 5);
    everyVertex &= sides_[i];
  }
#endif
  // Every vertex beyond the same face: so is every triangle, and none is looked at.
  if (everyVertex) return;

#ifdef VEXA_SSE2
  CornerBoxTest cornerBox(e);
  cornerBox.SetReach(reach);
#endif
  for (DWORD t = 0; t < triangles; ++t) {
    const WORD* idx = group.Idx + 3 * t;
    const DWORD i0 = idx[0], i1 = idx[1], i2 = idx[2];
    if (i0 >= count || i1 >= count || i2 >= count) continue;
    if (sides_[i0] & sides_[i1] & sides_[i2]) continue;
    const NTVERTEX& a = v[i0];
    const NTVERTEX& b = v[i1];
    const NTVERTEX& c = v[i2];
    // The box of the corners may lie farther than the reach from E (off a corner or an edge
    // of the box of half-width reach, or E over another part of a face): the triangle lies
    // within its corners' box, so it cannot come nearer either. This turns away most of
    // what the test by faces below does, and more, so it goes first.
#ifdef VEXA_SSE2
    if (cornerBox.Beyond(a, b, c)) continue;
#else
    // The widening by a millionth of a millionth keeps the roundings on the side of measuring.
    const double gx = Gap(a.x, b.x, c.x, e.x);
    const double gy = Gap(a.y, b.y, c.y, e.y);
    const double gz = Gap(a.z, b.z, c.z, e.z);
    if (gx * gx + gy * gy + gz * gz > reach * reach * (1.0 + 1e-12)) continue;
#endif
    // The test by faces with the bound as it has shrunk since.
    const double x1 = e.x + reach, x0 = e.x - reach;
    if ((a.x > x1 && b.x > x1 && c.x > x1) || (a.x < x0 && b.x < x0 && c.x < x0)) continue;
    const double y1 = e.y + reach, y0 = e.y - reach;
    if ((a.y > y1 && b.y > y1 && c.y > y1) || (a.y < y0 && b.y < y0 && c.y < y0)) continue;
    const double z1 = e.z + reach, z0 = e.z - reach;
    if ((a.z > z1 && b.z > z1 && c.z > z1) || (a.z < z0 && b.z < z0 && c.z < z0)) continue;
    const VECTOR3 q = NearestOnTriangle(e, {a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z});
    const double d2 = DistanceSquared(e, q);
    // The first of equally near triangles stays.
    if (d2 < bestSquared_ || (!found_ && d2 <= bestSquared_)) {
      bestSquared_ = d2;
      point_ = q;
      place_ = {groupPlace, t};
      found_ = true;
      reach = Reach(std::sqrt(d2));
#ifdef VEXA_SSE2
      cornerBox.SetReach(reach);
#endif
    }
  }
  reach_ = reach;
}

}  // namespace closest_search
