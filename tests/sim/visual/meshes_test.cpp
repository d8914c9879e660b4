// The committed meshes: the arm's 112 groups in the joint assignment, its size and pose,
// outward faces everywhere, and the platforms below the arm.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/visual/msh_reader.h"

namespace {

const std::filesystem::path kMeshDir = std::filesystem::path(VEXA_DEFAULT_DATA_ROOT) / "meshes";

struct Box {
  VECTOR3 lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
  void Add(const NTVERTEX& v) {
    lo = {std::min<double>(lo.x, v.x), std::min<double>(lo.y, v.y), std::min<double>(lo.z, v.z)};
    hi = {std::max<double>(hi.x, v.x), std::max<double>(hi.y, v.y), std::max<double>(hi.z, v.z)};
  }
};

Box Bounds(const sim::MeshModel& m) {
  Box b;
  for (const auto& g : m.groups)
    for (const auto& v : g.vertices) b.Add(v);
  return b;
}

// Every triangle faces where its vertices' normals point: clockwise seen from outside
// in the left-handed frame, that is (b - a) x (c - a) along the normals.
int InwardTriangles(const sim::MeshModel& m) {
  int inward = 0;
  for (const auto& g : m.groups)
    for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
      const NTVERTEX& a = g.vertices[g.indices[t]];
      const NTVERTEX& b = g.vertices[g.indices[t + 1]];
      const NTVERTEX& c = g.vertices[g.indices[t + 2]];
      const VECTOR3 face = crossp(VECTOR3{b.x - a.x, b.y - a.y, b.z - a.z},
                                  VECTOR3{c.x - a.x, c.y - a.y, c.z - a.z});
      const VECTOR3 n{a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz};
      if (dotp(face, n) <= 0) ++inward;
    }
  return inward;
}

// The joints' group lists, as the module hands them to the animation engine.
struct Assignment {
  const char* joint;
  std::vector<std::pair<int, int>> ranges;
  size_t count;
};
const Assignment kAssignment[] = {
    {"scale", {{54, 63}, {110, 110}}, 11},      {"root", {{40, 49}}, 10},
    {"shoulder", {{50, 52}, {64, 83}}, 23},     {"elbow", {{53, 53}, {84, 108}, {111, 111}}, 27},
    {"horizontal wrist", {{0, 18}}, 19},        {"vertical wrist", {{19, 27}}, 9},
    {"wrist roll", {{28, 39}, {109, 109}}, 13},
};

TEST(ArmMesh, HasTheJointGroupsAndTheArmsShape) {
  const sim::MeshModel arm = sim::ReadMeshFile(kMeshDir / "VEXA" / "VEXA.msh");
  ASSERT_EQ(arm.groups.size(), 112u);
  std::array<int, 112> listed{};
  for (const Assignment& a : kAssignment) {
    size_t n = 0;
    for (auto [first, last] : a.ranges)
      for (int g = first; g <= last; ++g, ++n) ++listed[g];
    EXPECT_EQ(n, a.count) << a.joint;
  }
  for (int g = 0; g < 112; ++g) {
    EXPECT_EQ(listed[g], 1) << "group " << g;
    EXPECT_FALSE(arm.groups[g].vertices.empty()) << "group " << g;
    EXPECT_GE(arm.groups[g].TriangleCount(), 1u) << "group " << g;
    const int mtrl = arm.groups[g].materialIndex;
    EXPECT_TRUE(mtrl >= 1 && mtrl <= static_cast<int>(arm.materials.size())) << "group " << g;
  }
  EXPECT_EQ(InwardTriangles(arm), 0);

  // Along +z from the base to just past the elbow pivot at z 0.65; slim across.
  const Box b = Bounds(arm);
  EXPECT_GT(b.hi.z - b.lo.z, 0.65);
  EXPECT_LT(b.hi.z - b.lo.z, 0.72);
  EXPECT_NEAR(b.hi.z, 0.66, 0.01);
  EXPECT_LT(b.hi.x - b.lo.x, 0.08);
  EXPECT_LT(b.hi.y - b.lo.y, 0.06);
  // The end effector's face reaches the end-effector point (z 0.0274) and no further.
  Box wristRoll;
  for (int g : {28, 29, 30, 31, 32, 33, 34, 35, 109})
    for (const auto& v : arm.groups[g].vertices) wristRoll.Add(v);
  EXPECT_NEAR(wristRoll.lo.z, 0.0274, 1e-4);
}

TEST(PlatformAndVesselMeshes, ReadOutwardAndSitWhereTheyShould) {
  struct Case {
    const char* file;
    double maxTopY;  // platforms lie below the arm's base
  };
  for (const Case& c :
       {Case{"VEXA/platform_1.msh", -0.1}, Case{"VEXA/platform_2.msh", -0.1},
        Case{"VEXA/platform_custom_1.msh", -0.1}, Case{"VEXA/platform_custom_2.msh", -0.1},
        Case{"VEXA/platform_custom_3.msh", -0.1}, Case{"Station.msh", 1e9}, Case{"Cargo.msh", 1e9},
        Case{"Tug.msh", 1e9}}) {
    const sim::MeshModel m = sim::ReadMeshFile(kMeshDir / c.file);
    EXPECT_GE(m.groups.size(), 1u) << c.file;
    EXPECT_LE(m.groups.size(), 500u) << c.file << ": the module scales at most 500 groups";
    EXPECT_EQ(InwardTriangles(m), 0) << c.file;
    EXPECT_LE(Bounds(m).hi.y, c.maxTopY + 1e-6) << c.file;
  }
}

}  // namespace
