// The search's core over plain inputs: the short list and the vertex triple with their tie
// rules, and the surface estimate against the plane worked out by hand.
#include "payload/closest_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using closest_search::EstimateSurface;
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
};

TEST(SurfaceEstimate, NoEstimateWhereThePlaneCannotBeFormedOrLiesOutside) {
  VertexTriple two;
  two.Clear(100.0);
  two.Offer({1, 0, 0}, 1.0);
  two.Offer({0, 1, 0}, 2.0);
  const NoEstimateCase cases[] = {
      {"fewer than three vertices", two, {0, 0, 5}},
      {"three on a line", Triple({0, 0, 1}, {0, 0, 2}, {0, 0, 3}), {1, 0, 0}},
      // Foot at (6, 0, 0): 6 from the origin, the farthest vertex 1 from it and 5 away.
      {"the foot outside the vessel", Triple({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), {6, 2.5, 2.5}},
  };
  for (const NoEstimateCase& c : cases) {
    EXPECT_FALSE(EstimateSurface(c.triple, c.e, 0.5).found) << c.what;
  }
}

TEST(SurfaceEstimate, AFootJustBeyondTheFarthestVertexWithinTheToleranceCounts) {
  // The plane z = 1 through three vertices 1.0 to 1.73 from the origin; E's foot at
  // (1.2, 1.2, 1): 1.97 from the origin, past the farthest vertex (1, 1, 1), 0.28 from it.
  const VertexTriple t = Triple({0, 0, 1}, {1, 0, 1}, {1, 1, 1});
  EXPECT_TRUE(EstimateSurface(t, {1.2, 1.2, 4}, 0.3).found);
  EXPECT_FALSE(EstimateSurface(t, {1.2, 1.2, 4}, 0.25).found);
}

}  // namespace
