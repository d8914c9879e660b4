// The closest-object search's core, as functions over plain inputs: no vessel, no world.
//
// Stage one keeps the three vessels whose origins lie nearest the end effector E (the
// short list). Stage two estimates, for each of them, the distance from E to the vessel's
// surface from its mesh: with P0, P1, P2 the three distinct vertices nearest E (vessel
// frame), the plane
//
//   n = (P1 - P0) x (P2 - P0),   D = -n . P0,   distance = |n . E + D| / |n|
//
// and the foot of the perpendicular F = E + t n, t = -(n . E + D) / |n|^2, is the surface
// point. There is no estimate (the caller falls back to the origin distance) when fewer
// than three vertices lie within the search range, when the three lie on a line, or when
// the foot lies outside the vessel: |F| > |Q| and |F - Q| > tolerance, with Q the one of
// the three farthest from the vessel's origin.
//
// A foot outside says only that the three vertices do not show the surface near E, which
// on hulls of long sparse triangles is common (the nearest vertices are the far corners of
// the face that E is over). There the distance is measured exactly instead, to the nearest
// triangle of the mesh; only a mesh without triangles falls back to the origin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/host.h"

namespace closest_search {

constexpr int kListSize = 3;

// A vessel offered by its origin distance, m.
struct Candidate {
  OBJHANDLE vessel = nullptr;
  double distance = 0.0;
};

// The three vessels nearest by origin distance, nearest first.
class ShortList {
 public:
  // Empty slots: no vessel, at the search range.
  void Clear(double range);
  // Goes before the first slot that is strictly farther, so among equal distances the
  // vessel offered first stays first; a distance not below the range never enters.
  void Offer(OBJHANDLE vessel, double distance);
  const Candidate& Slot(int i) const { return slots_[i]; }

 private:
  Candidate slots_[kListSize];
  double range_ = 0.0;
};

// Where a vertex or a triangle was found: the group's place among the groups offered, and
// the vertex's (or triangle's) index in it. Lets the next search of the same vessel look
// there first.
struct MeshPlace {
  static constexpr uint32_t kNone = UINT32_MAX;
  uint32_t group = kNone;
  uint32_t index = 0;
  bool Known() const { return group != kNone; }
};

// A mesh vertex by its distance from E. Distances are kept as squares: the same order
// and the same ties, without a square root per vertex.
struct NearVertex {
  VECTOR3 point{0.0, 0.0, 0.0};  // vessel frame, m
  double distanceSquared = 0.0;  // m^2
  MeshPlace place;               // where OfferAll found it; unknown for Offer's own
};

// The three distinct vertices nearest E, nearest first.
class VertexTriple {
 public:
  // Empty slots: the point (0, 0, 0) at the search range.
  void Clear(double range);
  // Goes before the first slot that is as far or farther (so among equal distances the
  // vertex offered last comes first); one farther than the third slot is ignored, and one
  // that coincides exactly with a held slot at the same distance is not taken twice.
  void Offer(const VECTOR3& point, double distanceSquared, MeshPlace place = {});
  // Offers every vertex of a group, in order: positions as stored (single precision).
  // groupPlace: the group's place among those offered, kept with the vertices that stay.
  void OfferAll(const NTVERTEX* vertices, size_t count, const VECTOR3& e,
                uint32_t groupPlace = MeshPlace::kNone);
  // Tells OfferAll that three vertices of distinct positions, still to be offered, lie
  // within this square distance (as OfferAll works it out): the third slot will end at or
  // below it, so a vertex farther away cannot stay and is not offered. The slots end the
  // same as without it: a vertex beyond the third slot's final distance never moves one
  // that ends nearer, nor shows in any slot at the end.
  void Narrow(double distanceSquared);
  // The square distance from E of a vertex as stored, worked out as OfferAll does.
  static double DistanceSquared(const NTVERTEX& v, const VECTOR3& e);
  const NearVertex& Slot(int i) const { return slots_[i]; }
  // How many slots a vertex has reached (0 to 3).
  int Filled() const { return filled_; }

 private:
  NearVertex slots_[kListSize];
  int filled_ = 0;
  double ceiling_ = 0.0;  // m^2: no vertex farther is offered (Narrow)
};

struct SurfaceEstimate {
  bool found = false;
  bool footOutside = false;      // not found because the foot lies outside the vessel
  double distance = 0.0;         // m, from E to the plane
  VECTOR3 point{0.0, 0.0, 0.0};  // F, vessel frame
};

// The estimate from a filled triple (above); found is false where the caller falls back.
SurfaceEstimate EstimateSurface(const VertexTriple& triple, const VECTOR3& e, double tolerance);

// The point of triangle (a, b, c) nearest p: inside the triangle, on an edge or a corner.
// A triangle without area (corners on a line or coinciding) is measured as its edges.
VECTOR3 NearestOnTriangle(const VECTOR3& p, const VECTOR3& a, const VECTOR3& b, const VECTOR3& c);

// The triangle nearest E among the mesh groups offered, and its nearest point. Only
// triangles that may come nearer than the bound are measured: one whose three corners all
// lie beyond E + bound (or before E - bound) along an axis cannot, and is passed over, as is
// one whose corners' box lies farther than the bound from E. The bound
// starts at a distance known to be reached (the nearest vertex's) and shrinks to the nearest
// triangle found so far.
class NearestTriangle {
 public:
  // bound: m, or infinity to measure every triangle.
  void Clear(double bound);
  // The group's triangles (index triples; a triple naming a vertex the group lacks is
  // skipped), positions as stored. groupPlace: its place among the groups offered.
  void OfferGroup(const MESHGROUP& group, const VECTOR3& e, uint32_t groupPlace = MeshPlace::kNone);
  // Some group offered had a triangle, near or not.
  bool HasTriangles() const { return hasTriangles_; }
  // A triangle within the bound was found.
  bool Found() const { return found_; }
  double Distance() const;                         // m
  const VECTOR3& Point() const { return point_; }  // vessel frame
  // Where the nearest triangle was found.
  MeshPlace Place() const { return place_; }
  // The distance from E to triangle `index` of the group, worked out as OfferGroup does;
  // none for a triangle the group lacks or that names a vertex it lacks. Any triangle's
  // distance bounds the nearest one's, so a scan may start from it (Clear) and find the
  // same nearest triangle as from any larger bound.
  static bool TriangleDistance(const MESHGROUP& group, uint32_t index, const VECTOR3& e,
                               double& distance);

 private:
  double reach_ = 0.0;        // m: the bound, widened by a rounding's worth
  double bestSquared_ = 0.0;  // m^2: of the nearest triangle found, or of the reach
  VECTOR3 point_{0.0, 0.0, 0.0};
  MeshPlace place_;
  bool found_ = false;
  bool hasTriangles_ = false;
  // Per vertex of the group being scanned: the faces of the bound's box it lies beyond.
  // Kept from group to group and frame to frame, so it grows to the largest group once.
  std::vector<unsigned char> sides_;
};

}  // namespace closest_search
