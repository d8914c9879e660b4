// Vessels that show the same mesh share one copy of it until one of them asks for a mesh it
// may write: a change to one vessel's mesh never shows on another's, nor on the global one.
#include <gtest/gtest.h>

#include "host/host.h"
#include "module/VEXA.h"
#include "sim/host_api/host_extras.h"
#include "sim/visual/vessel_visual.h"
#include "tests/support/arm_fixture.h"
#include "tests/support/sim_fixture.h"

namespace {

using simtest::SimHarness;

MESHHANDLE MeshOf(sim::Vessel& v, UINT idx) {
  return v.Interface()->GetMesh(*oapiObjectVisualPtr(v.Handle()), idx);
}

TEST(MeshSharing, VesselsShareTheirClassMeshUntilOneAsksToWriteIt) {
  SimHarness h;
  sim::World& w = h.World();
  sim::Vessel& a = w.CreateVessel("A", "Cargo");
  sim::Vessel& b = w.CreateVessel("B", "Cargo");
  ASSERT_NE(a.Visual().View(0), nullptr);
  EXPECT_EQ(a.Visual().View(0), b.Visual().View(0)) << "one copy for both";

  // Counting and handing out handles reads; it copies nothing.
  const MESHHANDLE ma = MeshOf(a, 0), mb = MeshOf(b, 0);
  ASSERT_NE(ma, nullptr);
  EXPECT_NE(ma, mb);
  EXPECT_EQ(MeshOf(a, 0), ma) << "the same handle each time";
  EXPECT_GT(oapiMeshMaterialCount(ma), 0u);
  EXPECT_GT(oapiMeshGroupCount(ma), 0u);
  EXPECT_TRUE(a.Visual().Shares(0));

  // A material handed out for writing is A's own from then on.
  const float red = oapiMeshMaterial(mb, 0)->emissive.r;
  EXPECT_FALSE(b.Visual().Shares(0));
  oapiMeshMaterial(ma, 0)->emissive.r = red + 0.5f;
  EXPECT_FALSE(a.Visual().Shares(0));
  EXPECT_EQ(oapiMeshMaterial(ma, 0)->emissive.r, red + 0.5f);
  EXPECT_EQ(oapiMeshMaterial(mb, 0)->emissive.r, red);
  EXPECT_EQ(a.Visual().View(0)->materials[0].colours.emissive.r, red + 0.5f);

  // A vessel made afterwards shares the class mesh as loaded, not A's copy.
  sim::Vessel& c = w.CreateVessel("C", "Cargo");
  EXPECT_TRUE(c.Visual().Shares(0));
  EXPECT_EQ(c.Visual().View(0)->materials[0].colours.emissive.r, red);
  EXPECT_EQ(oapiMeshMaterial(MeshOf(c, 0), 99), nullptr) << "past the list";
  EXPECT_TRUE(c.Visual().Shares(0)) << "a refused request copies nothing";
}

TEST(MeshSharing, AGlobalMeshChangedThroughItsHandleShowsOnVesselsThatAddItLater) {
  SimHarness h;
  sim::World& w = h.World();
  sim::Vessel& before = w.CreateVessel("Before", "Cargo");
  const MESHHANDLE global = oapiLoadMeshGlobal("Cargo");
  ASSERT_NE(global, nullptr);
  const float diffuse = oapiMeshMaterial(global, 0)->diffuse.g;
  oapiMeshMaterial(global, 0)->diffuse.g = diffuse / 2;

  sim::Vessel& after = w.CreateVessel("After", "Cargo");
  EXPECT_EQ(oapiMeshMaterial(MeshOf(before, 0), 0)->diffuse.g, diffuse);
  EXPECT_EQ(oapiMeshMaterial(MeshOf(after, 0), 0)->diffuse.g, diffuse / 2);
  EXPECT_EQ(oapiMeshMaterial(global, 0)->diffuse.g, diffuse / 2);
}

// Vertex z of the first vertex of every group of a visual's mesh 0, as now shown.
std::vector<float> FirstVertexZ(sim::Vessel& v) {
  std::vector<float> z;
  const sim::MeshModel* mesh = v.Visual().CurrentMesh(0);
  for (UINT g = 0; mesh && g < mesh->groups.size(); ++g) {
    const std::vector<NTVERTEX>* vertices = v.Visual().GroupVertices(0, g);
    z.push_back(vertices->empty() ? 0.0f : vertices->front().z);
  }
  return z;
}

TEST(MeshSharing, AnArmsAnimatedMeshIsItsOwnAndMovesAlone) {
  armtest::ArmWorld world(
      armtest::ArmScenario({{"Arm", "CORE_NAME Core\nMAIN_STATUS 2\nJOYSTICK_STATUS 1\n"},
                            {"Other", "CORE_NAME Core\n"}}));
  world.Step(1);
  sim::Vessel& arm = *world.World().FindByName("Arm");
  sim::Vessel& other = *world.World().FindByName("Other");
  EXPECT_EQ(arm.Visual().View(0), other.Visual().View(0)) << "nothing has read the vertices";

  const std::vector<float> stowed = FirstVertexZ(arm);
  EXPECT_FALSE(arm.Visual().Shares(0)) << "the arm's pose needs vertices of its own";
  EXPECT_TRUE(other.Visual().Shares(0));

  world.Arm("Arm").DriveJoint(J_ROOT, +1);
  world.Step(60);
  const std::vector<float> turned = FirstVertexZ(arm);
  EXPECT_NE(turned, stowed) << "the root turned";
  EXPECT_EQ(FirstVertexZ(other), stowed) << "the other arm did not move";
  EXPECT_EQ(FirstVertexZ(arm), turned);
}

}  // namespace
