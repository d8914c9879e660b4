// Meshes, visuals and animations through the host functions, on vessels of a stand-in
// world: one global copy per file, one copy per vessel, stale and foreign handles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>

#include "host/host.h"
#include "sim/host_api/host_extras.h"
#include "sim/visual/vessel_visual.h"
#include "tests/support/sim_fixture.h"

namespace {

using simtest::SimHarness;
using ::testing::HasSubstr;

// Gets a vessel's own copy of the mesh at an index by way of the vessel's visual. The vessel must
// be live, since the visual pointer is dereferenced unchecked and is null for a deleted one. A
// mesh that failed to load gives null.
MESHHANDLE OwnMesh(sim::Vessel& v, UINT idx) {
  return v.Interface()->GetMesh(*oapiObjectVisualPtr(v.Handle()), idx);
}

TEST(VisualHostApi, GlobalMeshOnceVesselCopiesApart) {
  SimHarness h;
  sim::World& w = h.World();
  sim::Vessel& a = w.CreateVessel("A", "Cargo");
  sim::Vessel& b = w.CreateVessel("B", "Cargo");

  MESHHANDLE arm = oapiLoadMeshGlobal("VEXA\\VEXA");
  ASSERT_NE(arm, nullptr);
  // Case and kind of slash do not matter: the second load gives back the first handle instead of
  // another copy.
  EXPECT_EQ(oapiLoadMeshGlobal("vexa/vexa"), arm);
  EXPECT_EQ(oapiMeshGroupCount(arm), 112u);
  const UINT ia = a.Interface()->AddMesh(arm);
  const UINT ib = b.Interface()->AddMesh(arm);
  EXPECT_EQ(ia, 1u) << "the class mesh came first";
  EXPECT_EQ(a.Visual().MeshCount(), 2u);
  EXPECT_TRUE(a.Interface()->SetMeshVisibilityMode(ia, MESHVIS_ALWAYS));
  // The vessel has two meshes, so index 7 names none.
  EXPECT_FALSE(a.Interface()->SetMeshVisibilityMode(7, MESHVIS_ALWAYS));
  EXPECT_EQ(a.Visual().Visibility(ia), MESHVIS_ALWAYS);

  MESHHANDLE ma = OwnMesh(a, ia), mb = OwnMesh(b, ib);
  ASSERT_NE(ma, nullptr);
  ASSERT_NE(mb, nullptr);
  EXPECT_NE(ma, mb);
  EXPECT_NE(ma, arm);
  // Index 1 is valid on both vessels, so only the visual's owner can be the reason for null.
  EXPECT_EQ(a.Interface()->GetMesh(*oapiObjectVisualPtr(b.Handle()), ia), nullptr)
      << "another's visual";
  EXPECT_EQ(a.Interface()->GetMesh(*oapiObjectVisualPtr(a.Handle()), 9), nullptr);

  // Materials are each vessel's own.
  ASSERT_EQ(oapiMeshMaterialCount(ma), oapiMeshMaterialCount(arm));
  // Read before A's copy is changed, to have a value to hold the other two against.
  const float white = oapiMeshMaterial(arm, 0)->diffuse.r;
  oapiMeshMaterial(ma, 0)->diffuse.r = 0;
  EXPECT_EQ(oapiMeshMaterial(mb, 0)->diffuse.r, white);
  EXPECT_EQ(oapiMeshMaterial(arm, 0)->diffuse.r, white);
  EXPECT_EQ(oapiMeshMaterial(ma, 99), nullptr);

  // Turning the root group of A's copy half a turn about -y moves its vertices when read.
  VESSEL* va = a.Interface();
  const UINT root = va->CreateAnimation(0);
  UINT rootGroups[] = {40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
  // State 1 is a full turn of 2 pi, so the state 0.5 set below is half a turn, which takes (x, y,
  // z) to (-x, y, -z).
  MGROUP_ROTATE turn(ia, rootGroups, 10, _V(0, 0, 0), _V(0, -1, 0), float(2 * std::numbers::pi));
  ASSERT_NE(va->AddAnimationComponent(root, 0, 1, &turn), nullptr);
  // Copied by value, so it keeps the position from before the animation. Group 49 is the last of
  // the groups that turn.
  const NTVERTEX before = oapiMeshGroup(ma, 49)->Vtx[0];
  ASSERT_TRUE(va->SetAnimation(root, 0.5));
  EXPECT_EQ(a.Visual().Animations().State(root), std::optional<double>(0.5));
  const NTVERTEX after = oapiMeshGroup(ma, 49)->Vtx[0];
  EXPECT_NEAR(after.x, -before.x, 1e-6);
  EXPECT_NEAR(after.z, -before.z, 1e-6);
  EXPECT_EQ(oapiMeshGroup(mb, 49)->Vtx[0].z, before.z) << "B's copy does not move";
  EXPECT_EQ(oapiMeshGroup(arm, 49)->Vtx[0].z, before.z) << "nor the global one";
  EXPECT_EQ(a.Visual().AnimationStates(), (std::vector<double>{0.5}));

  // A parent from another vessel, a bad index: refused.
  VESSEL* vb = b.Interface();
  const UINT banim = vb->CreateAnimation(0);
  MGROUP_TRANSLATE none(0, nullptr, 0, _V(1, 0, 0));
  ANIMATIONCOMPONENT_HANDLE foreign = vb->AddAnimationComponent(banim, 0, 1, &none);
  ASSERT_NE(foreign, nullptr);
  // The animation is valid and belongs to A, so the refusal is due to the parent component alone.
  EXPECT_EQ(va->AddAnimationComponent(root, 0, 1, &none, foreign), nullptr);
  // A has one animation, so root + 5 was never created.
  EXPECT_EQ(va->AddAnimationComponent(root + 5, 0, 1, &none), nullptr);
  EXPECT_FALSE(va->SetAnimation(root + 5, 0.5));
  EXPECT_EQ(a.Visual().Animations().State(root + 5), std::nullopt);

  // Once B is gone its handles lead nowhere.
  const OBJHANDLE gone = b.Handle();
  // The handle was saved first because the reference b is dead after this call. The mesh handle mb
  // is kept on purpose, to be used when stale.
  ASSERT_TRUE(w.DeleteVessel(gone));
  EXPECT_EQ(oapiObjectVisualPtr(gone), nullptr);
  EXPECT_EQ(oapiMeshGroup(mb, 0), nullptr);
  EXPECT_EQ(oapiMeshGroupCount(mb), 0u);
  EXPECT_EQ(oapiMeshMaterial(mb, 0), nullptr);
  // An interface can still be made on the dead handle, but its calls must fail by their return
  // value rather than crash.
  VESSEL4 ghost(gone);
  EXPECT_FALSE(ghost.SetMeshVisibilityMode(0, MESHVIS_ALWAYS));
  EXPECT_FALSE(ghost.SetAnimation(0, 1));
  EXPECT_EQ(ghost.AddAnimationComponent(0, 0, 1, &none), nullptr);
}

// Points held by the caller, not mesh groups, are turned in place as soon as the state is set,
// with no frame stepped in between.
TEST(VisualHostApi, TrackedPointsFollowAtOnce) {
  SimHarness h;
  sim::Vessel& v = h.World().CreateVessel("A", "Cargo");
  VESSEL* vi = v.Interface();
  VECTOR3 points[2] = {_V(0, 0, 1), _V(0, 1, 0)};
  const UINT anim = vi->CreateAnimation(0);
  // LOCALVERTEXLIST stands where a mesh index would, and the macro passes the point array as the
  // group list, so 2 counts points. The array has to outlive the animation's use of it.
  MGROUP_ROTATE yaw(LOCALVERTEXLIST, MAKEGROUPARRAY(points), 2, _V(0, 0, 0), _V(0, 1, 0),
                    float(std::numbers::pi / 2));
  ASSERT_NE(vi->AddAnimationComponent(anim, 0, 1, &yaw), nullptr);
  vi->SetAnimation(anim, 1);
  // +90 degrees about +y takes +z to +x: (a x v) = (0,1,0) x (0,0,1) = (1,0,0).
  EXPECT_NEAR(points[0].x, 1, 1e-7);
  EXPECT_NEAR(points[0].z, 0, 1e-7);
  // This point lies on the axis of rotation and stays where it is.
  EXPECT_NEAR(points[1].y, 1, 1e-7);
}

TEST(VisualHostApi, MissingOrBrokenMeshIsNullWithAWarning) {
  SimHarness h;
  sim::World& w = h.World();
  // Drops whatever was warned while the world was set up, so that the exact count below covers
  // just the loads of this test.
  w.Warnings().Clear();
  EXPECT_EQ(oapiLoadMeshGlobal("VEXA\\no_such_mesh"), nullptr);
  EXPECT_EQ(oapiLoadMeshGlobal(nullptr), nullptr);
  // Two loads failed but one warning was made: a null name is refused silently.
  ASSERT_EQ(w.Warnings().Items().size(), 1u);
  EXPECT_THAT(w.Warnings().Items()[0].Text(), HasSubstr("no_such_mesh.msh: mesh file not found"));

  sim::Vessel& v = w.CreateVessel("A", "Cargo");
  const UINT idx = v.Interface()->AddMesh("VEXA\\no_such_mesh");
  // The class mesh has index 0. Because the failed one keeps index 1, the indices of meshes added
  // later do not shift.
  EXPECT_EQ(idx, 1u) << "a failed mesh still takes its index";
  EXPECT_EQ(OwnMesh(v, idx), nullptr);
  // A null handle, such as a failed load returns, may be passed on: it counts no groups and yields
  // none.
  EXPECT_EQ(oapiMeshGroupCount(nullptr), 0u);
  EXPECT_EQ(oapiMeshGroup(nullptr, 0), nullptr);
}

}  // namespace
