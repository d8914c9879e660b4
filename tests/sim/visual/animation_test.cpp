// The animation engine: rotation sense, parent chains, the (state - initial state) rule,
// state ranges, translate and scale, eager points and lazy meshes, bad input.
#include "sim/visual/animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "sim/visual/vessel_visual.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTol = 1e-9;

void ExpectNear(const VECTOR3& got, const VECTOR3& want, double tol = kTol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// The rotation written out component by component, independently of the engine:
// v cos phi + (a x v) sin phi + a (a.v)(1 - cos phi) about the pivot p.
VECTOR3 Reference(VECTOR3 v, VECTOR3 p, VECTOR3 a, double phi) {
  const double n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  a = {a.x / n, a.y / n, a.z / n};
  v = {v.x - p.x, v.y - p.y, v.z - p.z};
  const double c = std::cos(phi), s = std::sin(phi), d = a.x * v.x + a.y * v.y + a.z * v.z;
  const VECTOR3 axv{a.y * v.z - a.z * v.y, a.z * v.x - a.x * v.z, a.x * v.y - a.y * v.x};
  return {p.x + v.x * c + axv.x * s + a.x * d * (1 - c),
          p.y + v.y * c + axv.y * s + a.y * d * (1 - c),
          p.z + v.z * c + axv.z * s + a.z * d * (1 - c)};
}

struct Rotation {
  VECTOR3 pivot, axis;
  double degrees;
  VECTOR3 point;
};

TEST(Animation, RotationSenseIsTheDocumentedOne) {
  // The plain case by hand: +90 degrees about +z takes +x to +y.
  sim::Animator engine;
  const UINT anim = engine.CreateAnimation(0);
  VECTOR3 pts[1] = {{1, 0, 0}};
  MGROUP_ROTATE quarter(LOCALVERTEXLIST, MAKEGROUPARRAY(pts), 1, {0, 0, 0}, {0, 0, 1},
                        float(kPi / 2));
  ASSERT_NE(engine.AddComponent(anim, 0, 1, &quarter, nullptr), nullptr);
  ASSERT_TRUE(engine.SetState(anim, 1));
  ExpectNear(pts[0], {0, 1, 0}, 1e-7);

  for (const Rotation& r : {Rotation{{0, 0.0271, 0}, {1, 0, 0}, -208 * 0.3, {0, 0.0135, 0.65}},
                            Rotation{{0, 0, 0}, {0, -1, 0}, -360 * 0.1, {0.3, 0.2, 1}},
                            Rotation{{0.1, -0.2, 0.3}, {1, 2, -2}, 77, {-0.5, 0.4, 0.9}}}) {
    sim::Animator e;
    const UINT a = e.CreateAnimation(0);
    VECTOR3 p[1] = {r.point};
    MGROUP_ROTATE rot(LOCALVERTEXLIST, MAKEGROUPARRAY(p), 1, r.pivot, r.axis,
                      float(r.degrees * kPi / 180));
    ASSERT_NE(e.AddComponent(a, 0, 1, &rot, nullptr), nullptr);
    e.SetState(a, 0.75);
    ExpectNear(p[0], Reference(r.point, r.pivot, r.axis, 0.75 * double(rot.angle)), 1e-12);
  }
}

// Three joints like the arm's root, shoulder and elbow, checked against forward kinematics
// composed by hand: p = Rroot(Rshoulder(Relbow(x))).
TEST(Animation, ChildrenTransformFirstThenTheirParents) {
  const VECTOR3 shoulderPivot{0, 0.0271, 0}, elbowPivot{0, 0.0135, 0.65};
  const double rootAngle = -2 * kPi, shoulderAngle = -208 * kPi / 180,
               elbowAngle = -195 * kPi / 180;
  const double shoulderInitial = 0.06731;
  const VECTOR3 wrist{0, 0, 0.145};

  sim::Animator e;
  const UINT root = e.CreateAnimation(0), shoulder = e.CreateAnimation(shoulderInitial),
             elbow = e.CreateAnimation(0);
  VECTOR3 pts[1] = {wrist};
  MGROUP_ROTATE rootT(0, nullptr, 0, {0, 0, 0}, {0, -1, 0}, float(rootAngle));
  MGROUP_ROTATE shoulderT(0, nullptr, 0, shoulderPivot, {1, 0, 0}, float(shoulderAngle));
  MGROUP_ROTATE elbowT(LOCALVERTEXLIST, MAKEGROUPARRAY(pts), 1, elbowPivot, {1, 0, 0},
                       float(elbowAngle));
  auto* hRoot = e.AddComponent(root, 0, 1, &rootT, nullptr);
  auto* hShoulder = e.AddComponent(shoulder, 0, 1, &shoulderT, hRoot);
  ASSERT_NE(e.AddComponent(elbow, 0, 1, &elbowT, hShoulder), nullptr);

  struct States {
    double root, shoulder, elbow;
  };
  // Rows where only a parent moves (its children keep their own maps) and where only a
  // child moves under parents that stay.
  for (const States& s :
       {States{0.1, 0.3, 0.5}, States{0.9, 0.3, 0.5}, States{0.9, 0.7, 0.5}, States{0.9, 0.7, 0.25},
        States{0.9, 0.06731, 0.2}, States{0.5, 1.0, 0.0}}) {
    e.SetState(root, s.root);
    e.SetState(shoulder, s.shoulder);
    e.SetState(elbow, s.elbow);
    VECTOR3 want = Reference(wrist, elbowPivot, {1, 0, 0}, s.elbow * double(elbowT.angle));
    want = Reference(want, shoulderPivot, {1, 0, 0},
                     (s.shoulder - shoulderInitial) * double(shoulderT.angle));
    want = Reference(want, {0, 0, 0}, {0, -1, 0}, s.root * double(rootT.angle));
    ExpectNear(pts[0], want, 1e-12);
  }
}

// A child driven by the same animation as its parent (and a sibling chain on another one):
// one state change moves the child once for its own map and once through its parent's.
TEST(Animation, OneAnimationThatDrivesAParentAndItsChildMovesBoth) {
  sim::Animator e;
  const UINT turn = e.CreateAnimation(0), other = e.CreateAnimation(0);
  VECTOR3 child[1] = {{2, 0, 0}};
  VECTOR3 sibling[1] = {{0, 3, 0}};
  MGROUP_ROTATE parentT(0, nullptr, 0, {0, 0, 0}, {0, 0, 1}, float(kPi / 2));
  MGROUP_ROTATE childT(LOCALVERTEXLIST, MAKEGROUPARRAY(child), 1, {1, 0, 0}, {0, 0, 1},
                       float(kPi / 2));
  MGROUP_ROTATE siblingT(LOCALVERTEXLIST, MAKEGROUPARRAY(sibling), 1, {0, 0, 0}, {1, 0, 0},
                         float(kPi));
  auto* parent = e.AddComponent(turn, 0, 1, &parentT, nullptr);
  ASSERT_NE(e.AddComponent(turn, 0, 1, &childT, parent), nullptr);
  ASSERT_NE(e.AddComponent(other, 0, 1, &siblingT, parent), nullptr);
  ASSERT_TRUE(e.SetState(turn, 1));  // the angles are floats: within 1e-6
  // About (1, 0, 0): (2, 0, 0) to (1, 1, 0); then about the origin: to (-1, 1, 0).
  ExpectNear(child[0], {-1, 1, 0}, 1e-6);
  ExpectNear(sibling[0], {-3, 0, 0}, 1e-6);  // its parent turned it
  ASSERT_TRUE(e.SetState(other, 1));         // half a turn about x, then the parent's
  ExpectNear(sibling[0], {3, 0, 0}, 1e-6);
  ExpectNear(child[0], {-1, 1, 0}, 1e-6);  // not moved by the other animation
  ASSERT_TRUE(e.SetState(turn, 0));
  ExpectNear(child[0], {2, 0, 0}, 1e-6);
  ExpectNear(sibling[0], {0, -3, 0}, 1e-6);
}

TEST(Animation, MovesByStateMinusInitialStateWithinTheComponentRange) {
  sim::Animator e;
  const UINT turn = e.CreateAnimation(0.5);  // modelled half way
  const UINT slide = e.CreateAnimation(0);
  VECTOR3 turned[1] = {{1, 0, 0}};
  VECTOR3 slid[1] = {{0, 0, 0}};
  MGROUP_ROTATE half(LOCALVERTEXLIST, MAKEGROUPARRAY(turned), 1, {0, 0, 0}, {0, 0, 1}, float(kPi));
  MGROUP_TRANSLATE shift(LOCALVERTEXLIST, MAKEGROUPARRAY(slid), 1, {0, 0, 2});
  ASSERT_NE(e.AddComponent(turn, 0, 1, &half, nullptr), nullptr);
  ASSERT_NE(e.AddComponent(slide, 0.5, 1, &shift, nullptr), nullptr);  // only the upper half

  struct Case {
    UINT anim;
    double state;
    VECTOR3* point;
    VECTOR3 want;
  };
  for (const Case& c : {Case{turn, 0.5, turned, {1, 0, 0}}, Case{turn, 1.0, turned, {0, 1, 0}},
                        Case{turn, 0.0, turned, {0, -1, 0}}, Case{slide, 0.25, slid, {0, 0, 0}},
                        Case{slide, 0.75, slid, {0, 0, 1}}, Case{slide, 1.0, slid, {0, 0, 2}},
                        Case{slide, 7.0, slid, {0, 0, 2}}}) {
    ASSERT_TRUE(e.SetState(c.anim, c.state));
    ExpectNear(*c.point, c.want, 1e-7);
  }
  EXPECT_EQ(e.State(slide), 1.0) << "states are clamped to 0..1";
}

TEST(Animation, ScaleIsTheRatioOfTheScalesAtTheTwoFractions) {
  struct Case {
    double initial, state;
    VECTOR3 want;  // of the point (0, 2, 0) scaled by 10 at state 1 about (0, 1, 0)
  };
  for (const Case& c : {Case{0, 0, {0, 2, 0}}, Case{0, 1.0 / 9, {0, 3, 0}}, Case{0, 1, {0, 11, 0}},
                        Case{1, 0, {0, 1.1, 0}}, Case{1, 1, {0, 2, 0}}}) {
    sim::Animator e;
    const UINT a = e.CreateAnimation(c.initial);
    VECTOR3 p[1] = {{0, 2, 0}};
    MGROUP_SCALE grow(LOCALVERTEXLIST, MAKEGROUPARRAY(p), 1, {0, 1, 0}, {10, 10, 10});
    ASSERT_NE(e.AddComponent(a, 0, 1, &grow, nullptr), nullptr);
    e.SetState(a, c.state == 0 ? 1e-3 : 0);  // force a rewrite whatever the state
    e.SetState(a, c.state);
    ExpectNear(p[0], c.want, 1e-12);
  }
}

// A one-group mesh: a triangle, modelled at x = 1..2.
sim::MeshModel TriangleMesh() {
  sim::MeshModel m;
  sim::MeshGroup g;
  g.vertices = {{1, 0, 0, 0, 0, -1, 0, 0}, {1, 1, 0, 0, 0, -1, 0, 0}, {2, 0, 0, 0, 0, -1, 0, 0}};
  g.indices = {0, 1, 2};
  m.groups.push_back(g);
  return m;
}

// The engine's poses must be the plain arithmetic to the bit (the tracked points, traces and
// the viewer's page print them in full): composition is held against the triple loop and
// Apply written out here, signed zeros included, for a table of maps.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

sim::Affine3 PlainCompose(const sim::Affine3& s, const sim::Affine3& f) {
  sim::Affine3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i][j] = s.m[i][0] * f.m[0][j] + s.m[i][1] * f.m[1][j] + s.m[i][2] * f.m[2][j];
  const VECTOR3 o = f.offset;
  r.offset = {s.m[0][0] * o.x + s.m[0][1] * o.y + s.m[0][2] * o.z + s.offset.x,
              s.m[1][0] * o.x + s.m[1][1] * o.y + s.m[1][2] * o.z + s.offset.y,
              s.m[2][0] * o.x + s.m[2][1] * o.y + s.m[2][2] * o.z + s.offset.z};
  return r;
}

sim::Affine3 Map(std::initializer_list<double> v) {
  sim::Affine3 a;
  auto it = v.begin();
  for (auto& row : a.m)
    for (double& x : row) x = *it++;
  a.offset = {it[0], it[1], it[2]};
  return a;
}

void ExpectSameBits(const sim::Affine3& got, const sim::Affine3& want, const char* what) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_TRUE(SameBits(got.m[i][j], want.m[i][j]))
          << what << " m" << i << j << ": " << got.m[i][j] << " against " << want.m[i][j];
  EXPECT_TRUE(SameBits(got.offset.x, want.offset.x)) << what << " offset x";
  EXPECT_TRUE(SameBits(got.offset.y, want.offset.y)) << what << " offset y";
  EXPECT_TRUE(SameBits(got.offset.z, want.offset.z)) << what << " offset z";
}

TEST(Animation, CompositionIsThePlainArithmeticToTheBit) {
  const sim::Affine3 maps[] = {
      sim::Affine3{},
      Map({-0.0, 0.0, -0.0, 0.0, -0.0, -0.0, -0.0, -0.0, 0.0, -0.0, -0.0, 0.0}),
      Map({1, -0.0, 0.0, -0.0, 1, -0.0, 0.0, -0.0, 1, -0.0, 0.0, -0.0}),
      Map({0.1, 0.2, 0.3, -1e-17, 1e300, -3.5, 7, 1.0 / 3, -0.0, 2.5, -1e-300, 4}),
      Map({0.99999999, -1e-8, 3e-9, 1e-8, 0.99999999, -0.0, -3e-9, 0.0, 1, 12.25, -0.0, 0.5}),
      sim::RotationAbout({1, 2, 3}, {0, 0.6, 0.8}, 0.7),
      sim::RotationAbout({0, 0, 0}, {-1, 0, 0}, -2.1),
      sim::ScalingAbout({0.5, -0.25, 0}, {10000, 1e-4, -1}),
      sim::Translation({-0.0, 3, -1e-12}),
  };
  for (const sim::Affine3& a : maps)
    for (const sim::Affine3& b : maps)
      ExpectSameBits(sim::Compose(a, b), PlainCompose(a, b), "compose");
}

// Two components of one animation with the same parameters (a joint and a camera turned
// with it) and a third of another animation at the same state: every list is rewritten
// to the bits of the plain chain, the second's own map taken from the first's.
TEST(Animation, PointsAreThePlainChainToTheBitAndTwinsAgree) {
  sim::Animator e;
  const UINT parentAnim = e.CreateAnimation(0.25), joint = e.CreateAnimation(0.5),
             other = e.CreateAnimation(0.5);
  const VECTOR3 modelled[2] = {{0.3, -1.7, 2.9}, {-0.0, 1e-3, -4}};
  VECTOR3 first[2] = {modelled[0], modelled[1]}, second[2] = {modelled[0], modelled[1]},
          third[2] = {modelled[0], modelled[1]};
  const VECTOR3 parentPivot{0, 0.4, 0}, pivot{0.1, 0.7, -0.2}, parentAxis{0, -1, 0}, axis{1, 0, 0};
  MGROUP_ROTATE parentTurn(LOCALVERTEXLIST, nullptr, 0, parentPivot, parentAxis, 2.0f);
  MGROUP_ROTATE turnA(LOCALVERTEXLIST, MAKEGROUPARRAY(first), 2, pivot, axis, -3.0f);
  MGROUP_ROTATE turnB(LOCALVERTEXLIST, MAKEGROUPARRAY(second), 2, pivot, axis, -3.0f);
  MGROUP_ROTATE turnC(LOCALVERTEXLIST, MAKEGROUPARRAY(third), 2, pivot, axis, -3.0f);
  ANIMATIONCOMPONENT_HANDLE parent = e.AddComponent(parentAnim, 0, 1, &parentTurn, nullptr);
  ASSERT_NE(e.AddComponent(joint, 0.2, 0.9, &turnA, parent), nullptr);
  ASSERT_NE(e.AddComponent(joint, 0.2, 0.9, &turnB, parent), nullptr);
  ASSERT_NE(e.AddComponent(other, 0.2, 0.9, &turnC, parent), nullptr);

  for (const double s : {0.8, 0.1, 0.37, 0.9}) {
    ASSERT_TRUE(e.SetState(parentAnim, s / 2));
    ASSERT_TRUE(e.SetState(joint, s));
    ASSERT_TRUE(e.SetState(other, s));
    const double f = std::clamp((s - 0.2) / 0.7, 0.0, 1.0), f0 = (0.5 - 0.2) / 0.7;
    const sim::Affine3 world =
        PlainCompose(sim::RotationAbout(parentPivot, parentAxis, 2.0 * (s / 2 - 0.25)),
                     sim::RotationAbout(pivot, axis, double(-3.0f) * (f - f0)));
    for (int i = 0; i < 2; ++i) {
      const VECTOR3 p = modelled[i];
      const VECTOR3 want{
          world.m[0][0] * p.x + world.m[0][1] * p.y + world.m[0][2] * p.z + world.offset.x,
          world.m[1][0] * p.x + world.m[1][1] * p.y + world.m[1][2] * p.z + world.offset.y,
          world.m[2][0] * p.x + world.m[2][1] * p.y + world.m[2][2] * p.z + world.offset.z};
      for (const VECTOR3* list : {first, second, third}) {
        EXPECT_TRUE(SameBits(list[i].x, want.x) && SameBits(list[i].y, want.y) &&
                    SameBits(list[i].z, want.z))
            << "state " << s << " point " << i << ": " << list[i].x << " " << list[i].y << " "
            << list[i].z << " against " << want.x << " " << want.y << " " << want.z;
      }
    }
  }
}

// A chain of three joints, each with tracked points, and a camera turned with the middle
// joint twice: once hung from the middle joint's own parent (its pose is then the joint's,
// copied) and once from the chain's root (composed on its own). Two joints of the chain are
// set in one frame, states go by one ulp and through -0; every list must stay the plain
// chain to the bit after each call, as a reader may look at once.
TEST(Animation, CopiedAndSkippedWorkKeepsThePlainChainAfterEveryCall) {
  sim::Animator e;
  const UINT rootAnim = e.CreateAnimation(0.0), midAnim = e.CreateAnimation(0.5),
             tipAnim = e.CreateAnimation(1.0);
  const VECTOR3 modelled[2] = {{0.3, -1.7, 2.9}, {-0.0, 1e-3, -4}};
  VECTOR3 rootPts[2], midPts[2], camSame[2], camRoot[2], tipPts[2];
  for (VECTOR3* list : {rootPts, midPts, camSame, camRoot, tipPts}) {
    list[0] = modelled[0];
    list[1] = modelled[1];
  }
  const VECTOR3 rootPivot{0, 0, 0}, rootAxis{0, -1, 0}, midPivot{0.1, 0.7, -0.2}, midAxis{1, 0, 0},
      tipPivot{-0.0, 2.5, 0.25}, tipAxis{0, 0, 1};
  MGROUP_ROTATE rootTurn(LOCALVERTEXLIST, MAKEGROUPARRAY(rootPts), 2, rootPivot, rootAxis, -6.0f);
  MGROUP_ROTATE midTurn(LOCALVERTEXLIST, MAKEGROUPARRAY(midPts), 2, midPivot, midAxis, -3.5f);
  MGROUP_ROTATE camTurnSame(LOCALVERTEXLIST, MAKEGROUPARRAY(camSame), 2, midPivot, midAxis, -3.5f);
  MGROUP_ROTATE camTurnRoot(LOCALVERTEXLIST, MAKEGROUPARRAY(camRoot), 2, midPivot, midAxis, -3.5f);
  MGROUP_ROTATE tipTurn(LOCALVERTEXLIST, MAKEGROUPARRAY(tipPts), 2, tipPivot, tipAxis, 2.0f);
  ANIMATIONCOMPONENT_HANDLE root = e.AddComponent(rootAnim, 0, 1, &rootTurn, nullptr);
  MGROUP_ROTATE hubTurn(LOCALVERTEXLIST, nullptr, 0, rootPivot, rootAxis, -6.0f);
  ANIMATIONCOMPONENT_HANDLE hub = e.AddComponent(rootAnim, 0, 1, &hubTurn, root);
  ANIMATIONCOMPONENT_HANDLE mid = e.AddComponent(midAnim, 0, 1, &midTurn, hub);
  ASSERT_NE(e.AddComponent(midAnim, 0, 1, &camTurnSame, hub), nullptr);
  ASSERT_NE(e.AddComponent(midAnim, 0, 1, &camTurnRoot, root), nullptr);
  ASSERT_NE(e.AddComponent(tipAnim, 0, 1, &tipTurn, mid), nullptr);

  double states[3] = {0.0, 0.5, 1.0};
  const auto check = [&](const char* what) {
    const auto turn = [](VECTOR3 pivot, VECTOR3 axis, float angle, double s, double s0) {
      return sim::RotationAbout(pivot, axis, double(angle) * (s - s0));
    };
    const sim::Affine3 rootW = turn(rootPivot, rootAxis, -6.0f, states[0], 0.0);
    const sim::Affine3 hubW = PlainCompose(rootW, rootW);
    const sim::Affine3 midLocal = turn(midPivot, midAxis, -3.5f, states[1], 0.5);
    const sim::Affine3 midW = PlainCompose(hubW, midLocal);
    const sim::Affine3 camRootW = PlainCompose(rootW, midLocal);
    const sim::Affine3 tipW = PlainCompose(midW, turn(tipPivot, tipAxis, 2.0f, states[2], 1.0));
    const std::pair<const VECTOR3*, const sim::Affine3*> lists[] = {{rootPts, &rootW},
                                                                    {midPts, &midW},
                                                                    {camSame, &midW},
                                                                    {camRoot, &camRootW},
                                                                    {tipPts, &tipW}};
    for (const auto& [list, w] : lists) {
      for (int i = 0; i < 2; ++i) {
        const VECTOR3 p = modelled[i];
        const VECTOR3 want{w->m[0][0] * p.x + w->m[0][1] * p.y + w->m[0][2] * p.z + w->offset.x,
                           w->m[1][0] * p.x + w->m[1][1] * p.y + w->m[1][2] * p.z + w->offset.y,
                           w->m[2][0] * p.x + w->m[2][1] * p.y + w->m[2][2] * p.z + w->offset.z};
        EXPECT_TRUE(SameBits(list[i].x, want.x) && SameBits(list[i].y, want.y) &&
                    SameBits(list[i].z, want.z))
            << what << ", list " << (list - rootPts) / 2 << " point " << i << ": " << list[i].x
            << " " << list[i].y << " " << list[i].z << " against " << want.x << " " << want.y << " "
            << want.z;
      }
    }
  };
  const double tiny = std::nextafter(0.0, 1.0);
  // {animation, state}: each call is checked at once.
  const std::pair<int, double> calls[] = {
      {0, 0.3},
      {1, 0.8},
      {2, 0.1},                       // three joints of one chain, one frame
      {1, std::nextafter(0.8, 1.0)},  // one ulp up
      {1, 0.8},                       // and back
      {0, std::nextafter(0.3, 0.0)},  // the root by one ulp under a moved chain
      {1, 0.5},
      {1, -0.0},
      {1, 0.0},
      {1, tiny},  // the initial state, -0, +0, the least step
      {2, 0.6},
      {0, 0.9},
      {1, 0.25},
      {2, 0.6},  // child before parent, a state it holds
  };
  for (const auto& [anim, state] : calls) {
    ASSERT_TRUE(e.SetState(anim, state));
    states[anim] = state;
    check(("animation " + std::to_string(anim) + " at " + std::to_string(state)).c_str());
  }
}

TEST(Animation, PointsMoveAtOnceMeshVerticesWhenRead) {
  const sim::MeshModel global = TriangleMesh();
  sim::VesselVisual vis;
  const UINT mesh = vis.AddMesh(&global);
  sim::Animator& e = vis.Animations();
  const UINT a = e.CreateAnimation(0), other = e.CreateAnimation(0);
  UINT groups[] = {0};
  VECTOR3 carried[1] = {{1, 0, 0}};
  VECTOR3 elsewhere[1] = {{5, 5, 5}};
  MGROUP_ROTATE meshTurn(mesh, groups, 1, {0, 0, 0}, {0, 0, 1}, float(kPi / 2));
  MGROUP_ROTATE pointTurn(LOCALVERTEXLIST, MAKEGROUPARRAY(carried), 1, {0, 0, 0}, {0, 0, 1},
                          float(kPi / 2));
  MGROUP_TRANSLATE otherShift(LOCALVERTEXLIST, MAKEGROUPARRAY(elsewhere), 1, {1, 0, 0});
  ASSERT_NE(e.AddComponent(a, 0, 1, &meshTurn, nullptr), nullptr);
  ASSERT_NE(e.AddComponent(a, 0, 1, &pointTurn, nullptr), nullptr);
  ASSERT_NE(e.AddComponent(other, 0, 1, &otherShift, nullptr), nullptr);
  elsewhere[0] = {7, 7, 7};  // the module's own write to a list no changed animation moves

  ASSERT_TRUE(e.SetState(a, 1));
  ExpectNear(carried[0], {0, 1, 0}, 1e-7);
  ExpectNear(elsewhere[0], {7, 7, 7});
  EXPECT_FLOAT_EQ(vis.Mesh(mesh)->groups[0].vertices[0].x, 1) << "not yet read";

  const std::vector<NTVERTEX>& v = *vis.GroupVertices(mesh, 0);
  EXPECT_NEAR(v[2].x, 0, 1e-6);
  EXPECT_NEAR(v[2].y, 2, 1e-6);
  EXPECT_NEAR(v[2].nz, -1, 1e-6) << "a normal along the axis stays";
  EXPECT_EQ(vis.Mesh(mesh)->HostGroup(0)->Vtx, v.data());

  e.SetState(a, 0);
  EXPECT_NEAR((*vis.GroupVertices(mesh, 0))[2].x, 2, 1e-6) << "back to the modelled pose";
  EXPECT_EQ(vis.AnimationStates(), (std::vector<double>{0, 0}));
}

// The platform meshes: a prescale by 0.1 held at state 1 and the arm's scale animation,
// both without parent, list the same groups; at scale factor s the mesh shows s times
// its modelled size.
TEST(Animation, GroupInTwoIndependentComponentsGetsBothChains) {
  const sim::MeshModel global = TriangleMesh();
  sim::VesselVisual vis;
  vis.AddMesh(&global);  // mesh 0 stands for the arm
  const UINT platform = vis.AddMesh(&global);
  sim::Animator& e = vis.Animations();
  UINT groups[500];
  for (UINT i = 0; i < 500; ++i) groups[i] = i;
  const UINT scale = e.CreateAnimation(0);
  MGROUP_SCALE up(platform, groups, 1, {0, 0, 0}, {10000, 10000, 10000});
  const UINT prescale = e.CreateAnimation(0);
  MGROUP_SCALE down(platform, groups, 1, {0, 0, 0}, {0.1, 0.1, 0.1});
  ASSERT_NE(e.AddComponent(prescale, 0, 1, &down, nullptr), nullptr);
  ASSERT_NE(e.AddComponent(scale, 0, 1, &up, nullptr), nullptr);
  e.SetState(prescale, 1);
  for (double s : {1.0, 5.0, 0.1}) {
    e.SetState(scale, (s / 0.1 - 1) / 9999);
    EXPECT_NEAR((*vis.GroupVertices(platform, 0))[2].x, 2 * s, 1e-6 * s) << s;
  }
  EXPECT_FLOAT_EQ((*vis.GroupVertices(0, 0))[2].x, 2) << "the other mesh is not listed";
}

TEST(Animation, BadInputIsRefusedWithoutHarm) {
  sim::Animator e, stranger;
  const UINT a = e.CreateAnimation(0);
  stranger.CreateAnimation(0);
  MGROUP_TRANSLATE t(0, nullptr, 0, {1, 0, 0});
  auto* foreign = stranger.AddComponent(0, 0, 1, &t, nullptr);
  ASSERT_NE(foreign, nullptr);
  MGROUP_TRANSLATE missingPoints(LOCALVERTEXLIST, nullptr, 3, {1, 0, 0});

  EXPECT_EQ(e.AddComponent(a + 1, 0, 1, &t, nullptr), nullptr) << "bad animation index";
  EXPECT_EQ(e.AddComponent(a, 0, 1, &t, foreign), nullptr) << "parent from another vessel";
  EXPECT_EQ(e.AddComponent(a, 0, 1, nullptr, nullptr), nullptr) << "no transform";
  EXPECT_EQ(e.AddComponent(a, 0, 1, &missingPoints, nullptr), nullptr) << "points missing";
  EXPECT_EQ(e.AddComponent(a, NAN, 1, &t, nullptr), nullptr) << "state range not a number";
  EXPECT_EQ(e.ComponentCount(), 0u);

  EXPECT_FALSE(e.SetState(a + 1, 0.5));
  EXPECT_FALSE(e.SetState(a, NAN));
  EXPECT_EQ(e.State(a), 0.0);
  EXPECT_FALSE(e.State(a + 1).has_value());
  EXPECT_TRUE(e.SetState(a, -3));
  EXPECT_EQ(e.State(a), 0.0);

  sim::VesselVisual vis;
  EXPECT_EQ(vis.Mesh(0), nullptr);
  EXPECT_EQ(vis.GroupVertices(0, 0), nullptr);
  EXPECT_FALSE(vis.SetVisibility(0, MESHVIS_ALWAYS));
  const UINT empty = vis.AddMesh(nullptr);
  EXPECT_EQ(vis.Mesh(empty), nullptr) << "a failed load takes an index and shows nothing";
  EXPECT_TRUE(vis.SetVisibility(empty, MESHVIS_VC));
  EXPECT_EQ(vis.Visibility(empty), MESHVIS_VC);
}

}  // namespace
