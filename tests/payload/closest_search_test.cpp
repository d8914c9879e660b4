// The search's core over plain inputs: the short list and the vertex triple with their tie
// rules, and the surface estimate against the plane worked out by hand.
#include "payload/closest_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using closest_search::EstimateSurface;
using closest_search::kListSize;
using closest_search::NearVertex;
using closest_search::ShortList;
using closest_search::VertexTriple;

OBJHANDLE Vessel(int n) { return reinterpret_cast<OBJHANDLE>(static_cast<uintptr_t>(n)); }

struct ShortListCase {
  const char* what;
  std::vector<double> offered;  // vessel i + 1 at distance offered[i], in order
  std::vector<int> expected;    // vessel numbers in the three slots, 0 = empty
};

class ShortListOrder : public ::testing::TestWithParam<ShortListCase> {};

TEST_P(ShortListOrder, KeepsTheThreeNearestWithTheFirstOfEqualDistancesFirst) {
  const ShortListCase& c = GetParam();
  ShortList list;
  list.Clear(100.0);
  for (size_t i = 0; i < c.offered.size(); ++i)
    list.Offer(Vessel(static_cast<int>(i) + 1), c.offered[i]);
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(list.Slot(slot).vessel, c.expected[slot] ? Vessel(c.expected[slot]) : nullptr)
        << "slot " << slot;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortListOrder,
    ::testing::Values(ShortListCase{"nearest first", {30, 10, 20}, {2, 3, 1}},
                      ShortListCase{"a fourth drops the farthest", {30, 10, 20, 5}, {4, 2, 3}},
                      ShortListCase{"a fourth farther stays out", {30, 10, 20, 40}, {2, 3, 1}},
                      ShortListCase{
                          "equal distances keep the order offered", {7, 7, 7, 7}, {1, 2, 3}},
                      ShortListCase{"an equal distance goes after", {5, 9, 5}, {1, 3, 2}},
                      ShortListCase{"at the range never enters", {100, 99.999}, {2, 0, 0}},
                      ShortListCase{"beyond the range never enters", {150, 1e9}, {0, 0, 0}}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(ShortList, EmptySlotsSitAtTheRange) {
  ShortList list;
  list.Clear(42.0);
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(list.Slot(slot).vessel, nullptr);
    EXPECT_EQ(list.Slot(slot).distance, 42.0);
  }
}

struct TripleCase {
  const char* what;
  std::vector<std::pair<VECTOR3, double>> offered;  // point, distance
  std::vector<VECTOR3> expected;                    // slot points, nearest first
  int filled;
};

class TripleOrder : public ::testing::TestWithParam<TripleCase> {};

TEST_P(TripleOrder, FollowsTheTieAndDuplicateRules) {
  const TripleCase& c = GetParam();
  VertexTriple t;
  t.Clear(10.0);
  for (const auto& [p, d] : c.offered) t.Offer(p, d * d);
  EXPECT_EQ(t.Filled(), c.filled);
  for (int slot = 0; slot < 3; ++slot) {
    const VECTOR3& got = t.Slot(slot).point;
    const VECTOR3& want = c.expected[slot];
    EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z)
        << "slot " << slot << ": (" << got.x << ", " << got.y << ", " << got.z << ")";
  }
}

constexpr VECTOR3 A{1, 0, 0}, B{0, 2, 0}, C{0, 0, 3}, D{4, 0, 0}, O{0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, TripleOrder,
    ::testing::Values(
        TripleCase{"nearest first", {{C, 3}, {A, 1}, {B, 2}}, {A, B, C}, 3},
        TripleCase{"equal distances put the newest first", {{A, 2}, {B, 2}, {C, 2}}, {C, B, A}, 3},
        TripleCase{"a coincident vertex at the same distance is not taken twice",
                   {{A, 1}, {A, 1}, {B, 2}, {B, 2}},
                   {A, B, O},
                   2},
        TripleCase{
            "a coincident vertex at another distance is taken", {{A, 1}, {A, 2}}, {A, A, O}, 2},
        TripleCase{
            "farther than the third is ignored", {{A, 1}, {B, 2}, {C, 3}, {D, 3.5}}, {A, B, C}, 3},
        TripleCase{
            "as far as the third goes before it", {{A, 1}, {B, 2}, {C, 3}, {D, 3}}, {A, B, D}, 3},
        TripleCase{"beyond the range never enters", {{A, 10.5}}, {O, O, O}, 0},
        TripleCase{"at the range enters", {{A, 10}}, {A, O, O}, 1}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(VertexTriple, OfferAllMeasuresStoredSinglePrecisionPositions) {
  std::vector<NTVERTEX> vertices = {{5, 5, 5, 0, 0, 0, 0, 0},
                                    {0.1f, 0, 0, 0, 0, 0, 0, 0},
                                    {0, 0.2f, 0, 0, 0, 0, 0, 0},
                                    {0, 0, 0.3f, 0, 0, 0, 0, 0},
                                    {9, 9, 9, 0, 0, 0, 0, 0}};
  VertexTriple t;
  t.Clear(100.0);
  t.OfferAll(vertices.data(), vertices.size(), {0, 0, 0});
  ASSERT_EQ(t.Filled(), 3);
  EXPECT_EQ(t.Slot(0).point.x, static_cast<double>(0.1f));
  EXPECT_EQ(t.Slot(1).point.y, static_cast<double>(0.2f));
  EXPECT_EQ(t.Slot(2).point.z, static_cast<double>(0.3f));
  EXPECT_DOUBLE_EQ(t.Slot(2).distanceSquared, static_cast<double>(0.3f) * 0.3f);
}

// OfferAll, which may measure vertices in pairs, against each vertex offered by itself in
// order with its square worked out as the plain loop does: the same slots to the bit, over
// groups of every length up to a few dozen (odd and even), vertices that coincide, ties in
// distance about E, coordinates that are not numbers or infinite, a range that takes none,
// and groups offered one after another into the same triple.
TEST(VertexTriple, OfferAllTakesTheSameVerticesAsOfferingEachInTurn) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
  const float special[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 0.0f, -0.0f};
  // Near the mesh origin, and far from it (where floats are 2^-11 m apart and the
  // single-precision first look at four vertices must still turn none away that counts).
  for (const VECTOR3 e : {VECTOR3{0.25, -0.5, 1.0}, VECTOR3{4096.25, -1500.5, 700.0}}) {
    const float ex = static_cast<float>(e.x), ey = static_cast<float>(e.y),
                ez = static_cast<float>(e.z);
    auto vertex = [&]() {
      NTVERTEX v{};
      const int kind = pick(random);
      if (kind == 0) {  // the mirror image of a grid point through E: ties in distance
        const float g[3] = {static_cast<float>(pick(random) - 5) * 0.5f,
                            static_cast<float>(pick(random) - 5) * 0.5f,
                            static_cast<float>(pick(random) - 5) * 0.5f};
        v.x = g[0] + ex;
        v.y = g[1] + ey;
        v.z = g[2] + ez;
        if (pick(random) < 5) {
          v.x = -g[0] + ex;
          v.y = -g[1] + ey;
          v.z = -g[2] + ez;
        }
      } else if (kind == 1) {
        v.x = special[pick(random) % 5];
        v.y = coordinate(random) + ey;
        v.z = special[pick(random) % 5];
      } else {
        v.x = coordinate(random) + ex;
        v.y = coordinate(random) + ey;
        v.z = coordinate(random) + ez;
      }
      return v;
    };
    auto same = [](const VertexTriple& a, const VertexTriple& b) {
      if (a.Filled() != b.Filled()) return false;
      for (int k = 0; k < kListSize; ++k) {
        const NearVertex& p = a.Slot(k);
        const NearVertex& q = b.Slot(k);
        if (std::memcmp(&p.point, &q.point, sizeof p.point) != 0 ||
            std::memcmp(&p.distanceSquared, &q.distanceSquared, sizeof(double)) != 0) {
          return false;
        }
      }
      return true;
    };
    for (int round = 0; round < 400; ++round) {
      const double range = round % 50 == 0 ? 0.01 : (round % 7 == 0 ? 2.0 : 100.0);
      VertexTriple all, each;
      all.Clear(range);
      each.Clear(range);
      const int groups = 1 + round % 3;
      for (int g = 0; g < groups; ++g) {
        std::vector<NTVERTEX> vertices(static_cast<size_t>((round * 7 + g * 3) % 41));
        for (NTVERTEX& v : vertices) v = vertex();
        // A vertex given twice in a row, and one again further on.
        if (vertices.size() > 4) {
          vertices[1] = vertices[0];
          vertices[vertices.size() - 1] = vertices[2];
        }
        all.OfferAll(vertices.data(), vertices.size(), e);
        for (const NTVERTEX& v : vertices) {
          const double dx = v.x - e.x;
          const double dy = v.y - e.y;
          const double dz = v.z - e.z;
          each.Offer({v.x, v.y, v.z}, dx * dx + dy * dy + dz * dz);
        }
        ASSERT_TRUE(same(all, each)) << "E.x " << e.x << ", round " << round << ", group " << g;
      }
    }
  }
}

VertexTriple Triple(VECTOR3 p0, VECTOR3 p1, VECTOR3 p2) {
  VertexTriple t;
  t.Clear(100.0);
  // Distances chosen only to keep the order given.
  t.Offer(p0, 1.0);
  t.Offer(p1, 2.0);
  t.Offer(p2, 3.0);
  return t;
}

TEST(SurfaceEstimate, DistanceAndFootOfThePlaneThroughTheThree) {
  // The plane y = 2 (a face of a box); E above it at y = 5.
  const VertexTriple t = Triple({1, 2, 1}, {-1, 2, 1}, {1, 2, -1});
  const auto s = EstimateSurface(t, {0.3, 5.0, -0.4}, 0.5);
  ASSERT_TRUE(s.found);
  EXPECT_DOUBLE_EQ(s.distance, 3.0);
  EXPECT_DOUBLE_EQ(s.point.x, 0.3);
  EXPECT_DOUBLE_EQ(s.point.y, 2.0);
  EXPECT_DOUBLE_EQ(s.point.z, -0.4);
}

TEST(SurfaceEstimate, ATiltedPlaneGivesThePerpendicularDistance) {
  // x + y + z = 3 through the three axis points; E at the origin: distance sqrt(3).
  const VertexTriple t = Triple({3, 0, 0}, {0, 3, 0}, {0, 0, 3});
  const auto s = EstimateSurface(t, {0, 0, 0}, 0.5);
  ASSERT_TRUE(s.found);
  EXPECT_DOUBLE_EQ(s.distance, std::sqrt(3.0));
  EXPECT_NEAR(s.point.x, 1.0, 1e-12);
  EXPECT_NEAR(s.point.y, 1.0, 1e-12);
  EXPECT_NEAR(s.point.z, 1.0, 1e-12);
}

struct NoEstimateCase {
  const char* what;
  VertexTriple triple;
  VECTOR3 e;
  bool footOutside;  // the mesh's triangles are measured instead
};

TEST(SurfaceEstimate, NoEstimateWhereThePlaneCannotBeFormedOrLiesOutside) {
  VertexTriple two;
  two.Clear(100.0);
  two.Offer({1, 0, 0}, 1.0);
  two.Offer({0, 1, 0}, 2.0);
  const NoEstimateCase cases[] = {
      {"fewer than three vertices", two, {0, 0, 5}, false},
      {"three on a line", Triple({0, 0, 1}, {0, 0, 2}, {0, 0, 3}), {1, 0, 0}, false},
      // Foot at (6, 0, 0): 6 from the origin, the farthest vertex 1 from it and 5 away.
      {"the foot outside the vessel", Triple({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), {6, 2.5, 2.5}, true},
  };
  for (const NoEstimateCase& c : cases) {
    const closest_search::SurfaceEstimate s = EstimateSurface(c.triple, c.e, 0.5);
    EXPECT_FALSE(s.found) << c.what;
    EXPECT_EQ(s.footOutside, c.footOutside) << c.what;
  }
}

TEST(SurfaceEstimate, AFootJustBeyondTheFarthestVertexWithinTheToleranceCounts) {
  // The plane z = 1 through three vertices 1.0 to 1.73 from the origin; E's foot at
  // (1.2, 1.2, 1): 1.97 from the origin, past the farthest vertex (1, 1, 1), 0.28 from it.
  const VertexTriple t = Triple({0, 0, 1}, {1, 0, 1}, {1, 1, 1});
  EXPECT_TRUE(EstimateSurface(t, {1.2, 1.2, 4}, 0.3).found);
  EXPECT_FALSE(EstimateSurface(t, {1.2, 1.2, 4}, 0.25).found);
}

// ---- the nearest triangle ------------------------------------------------------------------

// The reference, written from the definition: the nearest of the point's projection on the
// plane (where it falls inside, by barycentric coordinates from the normal equations) and
// the nearest points of the three edges (each a clamped projection on its line).
VECTOR3 ReferenceNearest(const VECTOR3& p, const VECTOR3& a, const VECTOR3& b, const VECTOR3& c) {
  auto onEdge = [&](const VECTOR3& from, const VECTOR3& to) {
    const VECTOR3 d = to - from;
    const double len2 = dotp(d, d);
    const double t = len2 > 0 ? std::clamp(dotp(p - from, d) / len2, 0.0, 1.0) : 0.0;
    return from + d * t;
  };
  std::vector<VECTOR3> candidates = {onEdge(a, b), onEdge(b, c), onEdge(c, a)};
  const VECTOR3 u = b - a, v = c - a, w = p - a;
  const double uu = dotp(u, u), uv = dotp(u, v), vv = dotp(v, v);
  const double det = uu * vv - uv * uv;
  if (det > 1e-12 * uu * vv) {
    const double s = (vv * dotp(w, u) - uv * dotp(w, v)) / det;
    const double t = (uu * dotp(w, v) - uv * dotp(w, u)) / det;
    if (s >= 0 && t >= 0 && s + t <= 1) candidates.push_back(a + u * s + v * t);
  }
  VECTOR3 best = candidates[0];
  for (const VECTOR3& q : candidates) {
    if (length(q - p) < length(best - p)) best = q;
  }
  return best;
}

TEST(NearestOnTriangle, EachRegionOfTheTriangle) {
  struct Case {
    const char* what;
    VECTOR3 a, b, c, p, expected;
  };
  const VECTOR3 o{0, 0, 0}, x4{4, 0, 0}, y3{0, 3, 0};
  const Case cases[] = {
      {"over the inside", o, x4, y3, {1, 1, 2}, {1, 1, 0}},
      {"beyond corner a", o, x4, y3, {-1, -1, 0}, o},
      {"beyond corner b", o, x4, y3, {5, -1, 1}, x4},
      {"beyond corner c", o, x4, y3, {-2, 4, 0}, y3},
      {"beyond edge ab", o, x4, y3, {2, -2, 1}, {2, 0, 0}},
      {"beyond edge ca", o, x4, y3, {-3, 1, 0}, {0, 1, 0}},
      // (0, 3, 5) from b along (-4, 3, 0) / 5: 9 / 25 of the way to c.
      {"beyond edge bc", o, x4, y3, {4, 3, 5}, {2.56, 1.08, 0}},
      {"in the plane, inside", o, x4, y3, {1, 1, 0}, {1, 1, 0}},
      // A side face of a 9.1 m hull: 0.29 m below its middle, 3.6 m from every corner.
      {"a long sliver",
       {-4.55, -2.1, 0.5627},
       {4.55, -2.1, 0.5627},
       {4.55, -2.1, -0.5627},
       {1, -2.39, 0},
       {1, -2.1, 0}},
      {"corners on a line", o, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 0}},
      {"corners on a line, beyond its end", o, {2, 0, 0}, {1, 0, 0}, {3, 1, 0}, {2, 0, 0}},
      {"one point three times", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 4}, {1, 2, 3}},
      {"two corners the same", o, o, x4, {2, 5, 0}, {2, 0, 0}},
  };
  for (const Case& c : cases) {
    const VECTOR3 q = closest_search::NearestOnTriangle(c.p, c.a, c.b, c.c);
    EXPECT_NEAR(q.x, c.expected.x, 1e-12) << c.what;
    EXPECT_NEAR(q.y, c.expected.y, 1e-12) << c.what;
    EXPECT_NEAR(q.z, c.expected.z, 1e-12) << c.what;
  }
}

TEST(NearestOnTriangle, AgreesWithTheReferenceOnRandomTrianglesAndSlivers) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> coordinate(-5.0, 5.0);
  auto random = [&] { return VECTOR3{coordinate(rng), coordinate(rng), coordinate(rng)}; };
  for (int i = 0; i < 20000; ++i) {
    VECTOR3 a = random(), b = random(), c = random();
    if (i % 4 == 1) c = a + (b - a) * 0.5 + random() * 1e-3;  // a sliver
    if (i % 4 == 2) b = a + (b - a) * 1e-4;                   // a short edge
    const VECTOR3 p = random() * (i % 3 == 0 ? 0.2 : 2.0);
    const VECTOR3 got = closest_search::NearestOnTriangle(p, a, b, c);
    const VECTOR3 want = ReferenceNearest(p, a, b, c);
    ASSERT_NEAR(length(got - p), length(want - p), 1e-9) << "case " << i;
    // On the triangle: its plane, and the reference finds no nearer point of it.
    const VECTOR3 n = crossp(b - a, c - a);
    if (length(n) > 1e-6) {
      ASSERT_NEAR(dotp(got - a, n / length(n)), 0.0, 1e-9) << "case " << i;
    }
    ASSERT_NEAR(length(ReferenceNearest(got, a, b, c) - got), 0.0, 1e-9) << "case " << i;
  }
}

// Meshes of random triangles, some long, offered in groups: the bounded scan finds what
// measuring every triangle finds, and skips what it cannot use.
TEST(NearestTriangle, TheBoundedScanFindsTheNearestOfAllTriangles) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
  for (int mesh = 0; mesh < 200; ++mesh) {
    std::vector<NTVERTEX> vertices(60);
    for (NTVERTEX& v : vertices)
      v = {coordinate(rng), coordinate(rng), coordinate(rng), 0, 1, 0, 0, 0};
    std::vector<WORD> indices;
    std::uniform_int_distribution<int> pick(0, 59);
    for (int t = 0; t < 90; ++t) {
      for (int k = 0; k < 3; ++k) indices.push_back(static_cast<WORD>(pick(rng)));
    }
    indices.insert(indices.end(), {0, 1, 60});  // names a vertex the group lacks
    MESHGROUP group{};
    group.Vtx = vertices.data();
    group.nVtx = 60;
    group.Idx = indices.data();
    group.nIdx = static_cast<DWORD>(indices.size());
    const VECTOR3 e{coordinate(rng) * 1.5, coordinate(rng) * 1.5, coordinate(rng) * 1.5};

    double want = 1e300;
    double nearestCorner = 1e300;
    for (size_t i = 0; i + 2 < indices.size() - 3; i += 3) {
      const NTVERTEX *a = &vertices[indices[i]], *b = &vertices[indices[i + 1]],
                     *c = &vertices[indices[i + 2]];
      const VECTOR3 q =
          ReferenceNearest(e, {a->x, a->y, a->z}, {b->x, b->y, b->z}, {c->x, c->y, c->z});
      want = std::min(want, length(q - e));
      for (const NTVERTEX* v : {a, b, c}) {
        nearestCorner = std::min(nearestCorner, length(VECTOR3{v->x, v->y, v->z} - e));
      }
    }
    closest_search::NearestTriangle nearest;
    nearest.Clear(nearestCorner);
    // In two groups, as a mesh of two groups gives them.
    MESHGROUP first = group, second = group;
    first.nIdx = 120;
    second.Idx = group.Idx + 120;
    second.nIdx = group.nIdx - 120;
    nearest.OfferGroup(first, e);
    nearest.OfferGroup(second, e);
    ASSERT_TRUE(nearest.Found()) << mesh;
    EXPECT_NEAR(nearest.Distance(), want, 1e-9) << mesh;
    EXPECT_NEAR(length(nearest.Point() - e), want, 1e-9) << mesh;
  }
}

TEST(NearestTriangle, NothingWithinTheBoundOrNoTrianglesAtAll) {
  NTVERTEX v[3] = {{0, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0}, {0, 1, 0, 0, 1, 0, 0, 0}};
  WORD idx[3] = {0, 1, 2};
  MESHGROUP withFaces{};
  withFaces.Vtx = v;
  withFaces.nVtx = 3;
  withFaces.Idx = idx;
  withFaces.nIdx = 3;
  MESHGROUP pointsOnly = withFaces;
  pointsOnly.Idx = nullptr;
  pointsOnly.nIdx = 0;

  closest_search::NearestTriangle nearest;
  nearest.Clear(0.5);
  nearest.OfferGroup(pointsOnly, {0.2, 0.2, 3});
  EXPECT_FALSE(nearest.HasTriangles());
  EXPECT_FALSE(nearest.Found());
  nearest.OfferGroup(withFaces, {0.2, 0.2, 3});
  EXPECT_TRUE(nearest.HasTriangles());
  EXPECT_FALSE(nearest.Found()) << "3 m away, beyond the bound";
  nearest.Clear(std::numeric_limits<double>::infinity());
  nearest.OfferGroup(withFaces, {0.2, 0.2, 3});
  ASSERT_TRUE(nearest.Found());
  EXPECT_DOUBLE_EQ(nearest.Distance(), 3.0);
}

}  // namespace

namespace {

// Triangles of a group, three corners each, as offered to the scan.
struct TriangleGroup {
  std::vector<NTVERTEX> vertices;
  std::vector<WORD> indices;
  MESHGROUP View() {
    MESHGROUP g{};
    g.Vtx = vertices.data();
    g.nVtx = static_cast<DWORD>(vertices.size());
    g.Idx = indices.data();
    g.nIdx = static_cast<DWORD>(indices.size());
    return g;
  }
};

TriangleGroup Triangles(std::initializer_list<std::array<VECTOR3, 3>> corners) {
  TriangleGroup g;
  for (const auto& t : corners) {
    for (const VECTOR3& p : t) {
      g.indices.push_back(static_cast<WORD>(g.vertices.size()));
      g.vertices.push_back({static_cast<float>(p.x), static_cast<float>(p.y),
                            static_cast<float>(p.z), 0, 1, 0, 0, 0});
    }
  }
  return g;
}

struct PassOverCase {
  const char* what;
  std::vector<TriangleGroup> groups;
  VECTOR3 e;
  double bound;
  bool found;
  double distance;        // when found
  VECTOR3 point;          // when found
  uint32_t group, index;  // the place, when found
};

class PassOver : public ::testing::TestWithParam<PassOverCase> {};

// Triangles and groups the scan passes over without measuring them must not hide the
// nearest one; the distances and points are worked out by hand.
TEST_P(PassOver, NeverHidesTheNearestTriangle) {
  PassOverCase c = GetParam();
  closest_search::NearestTriangle nearest;
  nearest.Clear(c.bound);
  for (size_t g = 0; g < c.groups.size(); ++g)
    nearest.OfferGroup(c.groups[g].View(), c.e, static_cast<uint32_t>(g));
  EXPECT_TRUE(nearest.HasTriangles());
  ASSERT_EQ(nearest.Found(), c.found);
  if (!c.found) return;
  EXPECT_DOUBLE_EQ(nearest.Distance(), c.distance);
  EXPECT_NEAR(nearest.Point().x, c.point.x, 1e-12);
  EXPECT_NEAR(nearest.Point().y, c.point.y, 1e-12);
  EXPECT_NEAR(nearest.Point().z, c.point.z, 1e-12);
  EXPECT_EQ(nearest.Place().group, c.group);
  EXPECT_EQ(nearest.Place().index, c.index);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PassOver,
    ::testing::Values(
        // Inside the box of half-width 1.5 about E, but its corners' box lies 2.08 m away.
        PassOverCase{"a triangle off the box corner, then a large face whose corners lie far",
                     {Triangles({{{{1.25, 1.25, 1.25}, {1.5, 1.25, 1.25}, {1.25, 1.5, 1.25}}}}),
                      Triangles({{{{-10, -10, 1}, {10, -10, 1}, {0, 10, 1}}}})},
                     {0, 0, 0},
                     1.5,
                     true,
                     1.0,
                     {0, 0, 1},
                     1,
                     0},
        // The first group lies wholly beyond the face z = E.z + 1.5; the second's first
        // triangle lies beyond the bound only across the box corner, its second is nearest.
        PassOverCase{"a group wholly beyond one face, then the nearest among two",
                     {Triangles({{{{-1, -1, 2}, {1, -1, 2}, {0, 1, 2}}},
                                 {{{-1, -1, 3}, {1, -1, 3}, {0, 1, 3}}}}),
                      Triangles({{{{1, 1, 1}, {1.4, 1, 1}, {1, 1.4, 1}}},
                                 {{{-2, 0.5, -2}, {2, 0.5, -2}, {0, 0.5, 2}}}})},
                     {0, 0, 0},
                     1.5,
                     true,
                     0.5,
                     {0, 0.5, 0},
                     1,
                     1},
        // Corners 1.04 m from E on every axis's diagonal: the box reaches within the bound of 1
        // only across the cube's corner, and the triangle is farther.
        PassOverCase{"only beyond the bound, across the box corner",
                     {Triangles({{{{0.6, 0.6, 0.6}, {0.9, 0.6, 0.6}, {0.6, 0.9, 0.6}}}})},
                     {0, 0, 0},
                     1.0,
                     false,
                     0,
                     {0, 0, 0},
                     0,
                     0},
        // Every corner on the face x = E.x + bound: the triangle reaches the bound exactly.
        PassOverCase{"just within the bound off a face",
                     {Triangles({{{{0.75, -1, -1}, {0.75, 1, -1}, {0.75, 0, 1}}}})},
                     {0, 0, 0},
                     0.75,
                     true,
                     0.75,
                     {0.75, 0, 0},
                     0,
                     0}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// The scan keeps what it works out per vertex from one frame to the next: a group passed
// over as wholly beyond a face whose vertices then come near is measured, and one that
// goes away again is passed over, with the same scan object.
TEST(NearestTriangle, AGroupWhoseVerticesMoveBetweenFrames) {
  TriangleGroup far = Triangles({{{{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}}}});
  TriangleGroup near = Triangles({{{{-1, -1, 2}, {1, -1, 2}, {0, 1, 2}}}});
  closest_search::NearestTriangle nearest;
  const VECTOR3 e{0, 0, 0};

  nearest.Clear(3.0);
  nearest.OfferGroup(far.View(), e, 0);
  nearest.OfferGroup(near.View(), e, 1);
  ASSERT_TRUE(nearest.Found());
  EXPECT_DOUBLE_EQ(nearest.Distance(), 2.0);
  EXPECT_EQ(nearest.Place().group, 1u);

  // Next frame: the far group has come to z = 0.5, the near one gone to z = 9.
  for (NTVERTEX& v : far.vertices) v.z = 0.5f;
  for (NTVERTEX& v : near.vertices) v.z = 9.0f;
  nearest.Clear(3.0);
  nearest.OfferGroup(far.View(), e, 0);
  nearest.OfferGroup(near.View(), e, 1);
  ASSERT_TRUE(nearest.Found());
  EXPECT_DOUBLE_EQ(nearest.Distance(), 0.5);
  EXPECT_EQ(nearest.Place().group, 0u);
  EXPECT_EQ(nearest.Place().index, 0u);
  EXPECT_DOUBLE_EQ(nearest.Point().z, 0.5);

  // And both beyond the bound: nothing.
  for (NTVERTEX& v : far.vertices) v.z = 7.0f;
  nearest.Clear(3.0);
  nearest.OfferGroup(far.View(), e, 0);
  nearest.OfferGroup(near.View(), e, 1);
  EXPECT_TRUE(nearest.HasTriangles());
  EXPECT_FALSE(nearest.Found());
}

}  // namespace
