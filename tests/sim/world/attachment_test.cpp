// The attach rule: the child's point direction anti-parallel to the parent's, rotation
// vectors parallel, points coincident; at once and every frame after; and the refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "host/host.h"
#include "sim/world/attachment_graph.h"
#include "sim/world/dynamics_math.h"
#include "tests/support/sim_fixture.h"

namespace {

constexpr double kTol = 1e-9;

void ExpectNear(const VECTOR3& a, const VECTOR3& b, double tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Checks the rule from the two vessels' present poses.
void ExpectAttachedByRule(VESSEL* parent, ATTACHMENTHANDLE pp, VESSEL* child, ATTACHMENTHANDLE cp) {
  VECTOR3 ppos, pdir, prot, cpos, cdir, crot;
  parent->GetAttachmentParams(pp, ppos, pdir, prot);
  child->GetAttachmentParams(cp, cpos, cdir, crot);
  VECTOR3 pointP, pointC, dirP, dirC, rotP, rotC;
  parent->Local2Global(ppos, pointP);
  child->Local2Global(cpos, pointC);
  MATRIX3 rotParent, rotChild;  // vessel frame -> global frame
  parent->GetRotationMatrix(rotParent);
  child->GetRotationMatrix(rotChild);
  dirP = mul(rotParent, unit(pdir));
  dirC = mul(rotChild, unit(cdir));
  rotP = mul(rotParent, unit(prot));
  rotC = mul(rotChild, unit(crot));
  ExpectNear(pointC, pointP);
  ExpectNear(dirC, -dirP);
  // Rotation vectors that are not normal to their direction align by their normal parts.
  ExpectNear(unit(rotC - dirC * dotp(dirC, rotC)), unit(rotP - dirP * dotp(dirP, rotP)));
}

struct PointCase {
  VECTOR3 parentDir, parentRot, childDir, childRot;
  VECTOR3 parentEuler;  // rad
};

void PrintTo(const PointCase& c, std::ostream* os) {
  *os << "parent dir (" << c.parentDir.x << ", " << c.parentDir.y << ", " << c.parentDir.z
      << "), child dir (" << c.childDir.x << ", " << c.childDir.y << ", " << c.childDir.z << ")";
}

class SimAttachRule : public ::testing::TestWithParam<PointCase> {};

TEST_P(SimAttachRule, ChildIsPlacedAtOnceAndFollowsItsParent) {
  const PointCase& c = GetParam();
  simtest::SimHarness h(simtest::FreeSpaceWorldDef());  // the parent drifts near the origin
  sim::Vessel& parent = h.World().CreateVessel("Parent", "Tug");
  sim::Vessel& child = h.World().CreateVessel("Child", "Cargo");
  parent.SetRotation(sim::EulerToMatrix(c.parentEuler));
  parent.SetGlobalPos({10, -5, 3});
  VESSEL* p = parent.Interface();
  VESSEL* ch = child.Interface();
  ATTACHMENTHANDLE pp = p->CreateAttachment(false, _V(1, 2, 3), c.parentDir, c.parentRot, "T");
  ATTACHMENTHANDLE cp = ch->CreateAttachment(true, _V(-0.5, 0.25, 2), c.childDir, c.childRot, "T");

  ASSERT_TRUE(p->AttachChild(child.Handle(), pp, cp));
  EXPECT_EQ(p->GetAttachmentStatus(pp), child.Handle());
  EXPECT_EQ(ch->GetAttachmentStatus(cp), parent.Handle());
  ExpectAttachedByRule(p, pp, ch, cp);

  // The parent moves and turns; the child keeps to the rule and moves with it.
  parent.SetGlobalVel({1, 2, 3});
  parent.SetAngularVel({0.3, -0.2, 0.5});
  h.Step(30, 0.05);
  ExpectAttachedByRule(p, pp, ch, cp);
  VECTOR3 arm = child.GlobalPos() - parent.GlobalPos();
  VECTOR3 spin = mul(parent.Rotation(), parent.AngularVel());
  ExpectNear(child.GlobalVel(), parent.GlobalVel() + crossp(spin, arm), 1e-9);

  // Moving the point moves the child at once.
  p->SetAttachmentParams(pp, _V(0, 0, 9), c.parentDir, c.parentRot);
  ExpectAttachedByRule(p, pp, ch, cp);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, SimAttachRule,
    ::testing::Values(PointCase{{0, 0, 1}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 0}},
                      PointCase{{0, 1, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}},
                      PointCase{{0, -1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0.4, -1.1, 2.0}},
                      PointCase{{1, 1, 0}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {-2.5, 0.7, 0.1}},
                      // rotation vectors not normal to the direction, not of unit length
                      PointCase{{0, 0, 2}, {0, 3, 1}, {0, -1, 0}, {2, 0, 1}, {1.0, 0.5, -0.5}}));

TEST(SimAttach, KnownPose) {
  // Tug nose point (0,0,3.2) along +z, rotation +y; cargo's GS point (0,1.1,0) along +y,
  // rotation +z: the cargo turns +90 deg about x and sits 1.1 m ahead of the nose.
  simtest::SimHarness h;
  sim::Vessel& tug = h.World().CreateVessel("Tug1", "Tug");
  sim::Vessel& box = h.World().CreateVessel("Box", "Cargo");
  ASSERT_TRUE(h.World().Attachments().Attach(tug, box, tug.Points(false)[0]->handle,
                                             box.Points(true)[0]->handle));
  ExpectNear(box.GlobalPos(), {0, 0, 4.3});
  MATRIX3 r = box.Rotation();
  ExpectNear({r.m11, r.m21, r.m31}, {1, 0, 0});
  ExpectNear({r.m12, r.m22, r.m32}, {0, 0, -1});
  ExpectNear({r.m13, r.m23, r.m33}, {0, 1, 0});
}

// Two points per vessel for the refusal cases: A, B, C each with a child point and a
// parent point.
class SimAttachRefusal : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : {"A", "B", "C"}) {
      sim::Vessel& v = h.World().CreateVessel(n, "Cargo");
      VESSEL* i = v.Interface();
      toChild[n[0] - 'A'] =
          i->CreateAttachment(false, _V(0, -2, 0), _V(0, -1, 0), _V(0, 0, 1), "C");
      toParent[n[0] - 'A'] = i->GetAttachmentHandle(true, 0);
      vessel[n[0] - 'A'] = &v;
    }
  }
  bool Attach(int parent, int child, ATTACHMENTHANDLE pp = nullptr, ATTACHMENTHANDLE cp = nullptr) {
    return vessel[parent]->Interface()->AttachChild(
        vessel[child]->Handle(), pp ? pp : toChild[parent], cp ? cp : toParent[child]);
  }
  simtest::SimHarness h{simtest::FreeSpaceWorldDef()};  // vessels at rest at the origin
  sim::Vessel* vessel[3];
  ATTACHMENTHANDLE toChild[3], toParent[3];
};

TEST_F(SimAttachRefusal, RefusesWhatBreaksTheTree) {
  ASSERT_TRUE(Attach(0, 1));  // A holds B
  EXPECT_FALSE(Attach(2, 1)) << "B already has a parent";
  EXPECT_FALSE(Attach(0, 2)) << "A's point is taken";
  EXPECT_FALSE(Attach(1, 0)) << "B holding A closes a loop";
  EXPECT_FALSE(Attach(2, 2)) << "a vessel cannot hold itself";
  EXPECT_FALSE(Attach(2, 0, toParent[2], toParent[0])) << "parent side must be a to-child point";
  EXPECT_FALSE(Attach(2, 0, toChild[2], toChild[0])) << "child side must be a to-parent point";
  EXPECT_FALSE(Attach(2, 0, toChild[1], toParent[0])) << "the point must be the parent's own";
  ASSERT_TRUE(Attach(1, 2));  // a chain A -> B -> C
  EXPECT_FALSE(Attach(2, 0)) << "C holding A closes a longer loop";
}

TEST_F(SimAttachRefusal, DetachGivesParentVelocityPlusSeparation) {
  ASSERT_TRUE(Attach(0, 1));
  vessel[0]->SetGlobalVel({1, 0, 0});
  EXPECT_TRUE(vessel[0]->Interface()->DetachChild(toChild[0], 0.5));
  ExpectNear(vessel[1]->GlobalVel(), {1, -0.5, 0});  // along the point direction (0,-1,0)
  EXPECT_EQ(vessel[1]->Parent(), nullptr);
  EXPECT_FALSE(vessel[0]->Interface()->DetachChild(toChild[0], 0.5)) << "nothing attached any more";
}

// Once the world has placed every child, a point set again to the values it holds moves
// nothing; anything else must still move the children at once.
TEST_F(SimAttachRefusal, PointsSetAgainAfterAFrameStillMoveWhatTheyMust) {
  ASSERT_TRUE(Attach(0, 1));  // A -> B -> C
  ASSERT_TRUE(Attach(1, 2));
  vessel[0]->SetGlobalVel({1, 0, 0});
  h.World().Step(0.5);
  ExpectNear(vessel[2]->GlobalVel(), {1, 0, 0});
  ExpectNear(vessel[2]->GlobalPos(), {0.5, -6.2, 0});

  // A detach gives B a new velocity and leaves C as it was: B's point set to its own values
  // must still bring C along.
  VESSEL* b = vessel[1]->Interface();
  ASSERT_TRUE(vessel[0]->Interface()->DetachChild(toChild[0], 0.5));
  ExpectNear(vessel[2]->GlobalVel(), {1, 0, 0});
  VECTOR3 pos, dir, rot;
  b->GetAttachmentParams(toChild[1], pos, dir, rot);
  b->SetAttachmentParams(toChild[1], pos, dir, rot);
  ExpectNear(vessel[2]->GlobalVel(), {1, -0.5, 0});

  // The smallest step there is moves the child by it; a turned point turns the child (its
  // rotation vector, +z of its frame, onto the point's), and back again.
  h.World().Step(0.5);
  ASSERT_EQ(vessel[2]->GlobalPos().z, 0.0);
  b->SetAttachmentParams(toChild[1], {0, -2, 4.9406564584124654e-324}, dir, rot);
  EXPECT_EQ(vessel[2]->GlobalPos().z, 4.9406564584124654e-324);
  for (const VECTOR3& turned : {VECTOR3{1, 0, 0}, VECTOR3{0, 0, 1}}) {
    b->SetAttachmentParams(toChild[1], {0, -2, 0}, dir, turned);
    const MATRIX3 r = vessel[2]->Rotation();
    ExpectNear({r.m13, r.m23, r.m33}, turned);
    ExpectAttachedByRule(vessel[1]->Interface(), toChild[1], vessel[2]->Interface(), toParent[2]);
  }
}

TEST_F(SimAttachRefusal, DeletingAVesselFreesItsChildrenAndItsParentPoint) {
  ASSERT_TRUE(Attach(0, 1));
  ASSERT_TRUE(Attach(1, 2));
  ASSERT_TRUE(h.World().DeleteVessel(vessel[1]->Handle()));
  EXPECT_EQ(vessel[2]->Parent(), nullptr);
  EXPECT_EQ(vessel[0]->Interface()->GetAttachmentStatus(toChild[0]), nullptr);
  EXPECT_TRUE(Attach(0, 2)) << "A's point is free again";
}

TEST_F(SimAttachRefusal, DeletingAPointDetachesAndStalesIt) {
  ASSERT_TRUE(Attach(0, 1));
  EXPECT_TRUE(vessel[0]->Interface()->DelAttachment(toChild[0]));
  EXPECT_EQ(vessel[1]->Parent(), nullptr);
  EXPECT_FALSE(vessel[0]->Interface()->DelAttachment(toChild[0]));
  EXPECT_EQ(vessel[0]->Interface()->AttachmentCount(false), 0u);
}

TEST_F(SimAttachRefusal, ForcesOnAChildAreIgnored) {
  ASSERT_TRUE(Attach(0, 1));
  VECTOR3 before = vessel[1]->GlobalPos();
  vessel[1]->Interface()->AddForce(_V(0, 0, 1e6), _V(0, 0, 0));
  h.Step(1, 1.0);
  ExpectNear(vessel[1]->GlobalPos(), before);
  ExpectNear(vessel[0]->GlobalVel(), {0, 0, 0});
}

}  // namespace
