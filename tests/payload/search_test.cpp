// The closest-object search through the stand-in, against a brute-force reference written
// here from the rules: every vessel, every vertex, sorted rather than kept incrementally.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sim/visual/vessel_visual.h"
#include "sim/world/dynamics_math.h"
#include "tests/support/payload_scene.h"

namespace {

using payloadtest::PayloadScene;
using payloadtest::ShipSpec;

constexpr double kRange = 100.0;    // m, at scale 1
constexpr double kTolerance = 0.5;  // m, at scale 1

struct Found {
  std::string name;
  double distance;
  VECTOR3 pointOwn;  // own frame
};

VECTOR3 ToLocal(const sim::Vessel& v, const VECTOR3& global) {
  return tmul(v.Rotation(), global - v.GlobalPos());
}

bool BeginsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The reference: the rules applied to everything at once.
struct RefSurface {
  double distance;
  VECTOR3 point;  // vessel frame
};

// The nearest of the plane's foot (inside, by barycentric coordinates) and the three edges'
// nearest points, each on its own.
VECTOR3 ReferenceNearestOnTriangle(const VECTOR3& p, const VECTOR3& a, const VECTOR3& b,
                                   const VECTOR3& c) {
  auto onEdge = [&](const VECTOR3& from, const VECTOR3& to) {
    const VECTOR3 d = to - from;
    const double len2 = dotp(d, d);
    const double t = len2 > 0 ? std::clamp(dotp(p - from, d) / len2, 0.0, 1.0) : 0.0;
    return from + d * t;
  };
  std::vector<VECTOR3> candidates = {onEdge(a, b), onEdge(b, c), onEdge(c, a)};
  const VECTOR3 u = b - a, w = c - a, n = crossp(u, w);
  if (length(n) > 1e-12) {
    const VECTOR3 foot = p - n * (dotp(p - a, n) / dotp(n, n));
    // Inside when the foot is on the inner side of all three edges.
    const bool inside = dotp(crossp(b - a, foot - a), n) >= 0 &&
                        dotp(crossp(c - b, foot - b), n) >= 0 &&
                        dotp(crossp(a - c, foot - c), n) >= 0;
    if (inside) candidates.push_back(foot);
  }
  VECTOR3 best = candidates[0];
  for (const VECTOR3& q : candidates) {
    if (length(q - p) < length(best - p)) best = q;
  }
  return best;
}

RefSurface ReferenceSurface(sim::Vessel& v, const VECTOR3& eLocal, double originDistance) {
  const RefSurface fallback{originDistance, {0, 0, 0}};
  if (!v.Visual().IsRendered()) return fallback;
  struct Vertex {
    VECTOR3 p;
    double d2;
    int order;
  };
  std::vector<Vertex> all;
  for (UINT m = 0; const sim::MeshModel* mesh = v.Visual().CurrentMesh(m); ++m) {
    for (const sim::MeshGroup& g : mesh->groups) {
      for (const NTVERTEX& nv : g.vertices) {
        const VECTOR3 p{nv.x, nv.y, nv.z};
        const VECTOR3 d = p - eLocal;
        const double d2 = dotp(d, d);
        if (d2 <= kRange * kRange) all.push_back({p, d2, static_cast<int>(all.size())});
      }
    }
  }
  // Nearest first; of equal distances the vertex met last; each point once.
  std::sort(all.begin(), all.end(), [](const Vertex& a, const Vertex& b) {
    return a.d2 != b.d2 ? a.d2 < b.d2 : a.order > b.order;
  });
  std::vector<VECTOR3> three;
  for (const Vertex& x : all) {
    const bool seen = std::any_of(three.begin(), three.end(), [&](const VECTOR3& q) {
      return q.x == x.p.x && q.y == x.p.y && q.z == x.p.z;
    });
    if (!seen) three.push_back(x.p);
    if (three.size() == 3) break;
  }
  if (three.size() < 3) return fallback;
  const VECTOR3 n = crossp(three[1] - three[0], three[2] - three[0]);
  if (length(n) == 0.0) return fallback;
  const VECTOR3 un = n / length(n);
  const double signedDistance = dotp(un, eLocal - three[0]);
  const VECTOR3 foot = eLocal - un * signedDistance;
  VECTOR3 farthest = three[0];
  for (const VECTOR3& q : three) {
    if (length(q) > length(farthest)) farthest = q;
  }
  if (length(foot) > length(farthest) && length(foot - farthest) > kTolerance) {
    // Outside: the nearest point of any triangle, if the meshes have one.
    std::optional<RefSurface> nearest;
    for (UINT m = 0; const sim::MeshModel* mesh = v.Visual().CurrentMesh(m); ++m) {
      for (const sim::MeshGroup& g : mesh->groups) {
        for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
          auto at = [&](int k) {
            const NTVERTEX& nv = g.vertices[g.indices[i + k]];
            return VECTOR3{nv.x, nv.y, nv.z};
          };
          const VECTOR3 q = ReferenceNearestOnTriangle(eLocal, at(0), at(1), at(2));
          if (!nearest || length(q - eLocal) < nearest->distance) {
            nearest = RefSurface{length(q - eLocal), q};
          }
        }
      }
    }
    return nearest ? *nearest : fallback;
  }
  return {std::fabs(signedDistance), foot};
}

std::optional<Found> ReferenceSearch(PayloadScene& scene, const VECTOR3& eOwn) {
  sim::World& w = scene.World();
  const sim::Vessel& own = scene.Vessel("Own");
  const sim::Vessel& core = scene.Vessel("Core");
  const VECTOR3 eGlobal = mul(own.Rotation(), eOwn) + own.GlobalPos();
  std::vector<const sim::Vessel*> carriers;
  for (const sim::Vessel* p = core.Parent(); p; p = p->Parent()) carriers.push_back(p);

  struct Candidate {
    sim::Vessel* v;
    double d;
  };
  std::vector<Candidate> candidates;
  for (size_t i = 0; i < w.VesselCount(); ++i) {
    sim::Vessel* v = w.VesselAt(i);
    if (v == &own || v == &core) continue;
    if (BeginsWith(v->ClassName(), "VEXA") || BeginsWith(v->ClassName(), "Dravnet")) continue;
    if (std::find(carriers.begin(), carriers.end(), v) != carriers.end()) continue;
    const double d = length(ToLocal(*v, eGlobal));
    if (d < kRange) candidates.push_back({v, d});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.d < b.d; });
  if (candidates.size() > 3) candidates.resize(3);

  std::optional<Found> best;
  double bestDistance = kRange;
  for (const Candidate& c : candidates) {
    const RefSurface s = ReferenceSurface(*c.v, ToLocal(*c.v, eGlobal), c.d);
    if (s.distance < bestDistance) {
      bestDistance = s.distance;
      const VECTOR3 pointGlobal = mul(c.v->Rotation(), s.point) + c.v->GlobalPos();
      best = Found{c.v->Name(), s.distance, ToLocal(own, pointGlobal)};
    }
  }
  return best;
}

std::optional<Found> HandlerSearch(PayloadScene& scene, const VECTOR3& eOwn) {
  scene.SetEndEffector(eOwn);
  PayloadHandler& h = scene.Handler();
  h.FindClosestObject(true);
  VECTOR3 point;
  if (!h.GetClosestPoint(point)) {
    EXPECT_STREQ(h.ClosestName(), "");
    return std::nullopt;
  }
  return Found{h.ClosestName(), h.ClosestDistance(), point};
}

void ExpectSame(const std::optional<Found>& got, const std::optional<Found>& want,
                const std::string& scene) {
  ASSERT_EQ(got.has_value(), want.has_value()) << scene;
  if (!want) return;
  EXPECT_EQ(got->name, want->name) << scene;
  EXPECT_NEAR(got->distance, want->distance, 1e-9) << scene;
  EXPECT_NEAR(got->pointOwn.x, want->pointOwn.x, 1e-9) << scene;
  EXPECT_NEAR(got->pointOwn.y, want->pointOwn.y, 1e-9) << scene;
  EXPECT_NEAR(got->pointOwn.z, want->pointOwn.z, 1e-9) << scene;
}

// ---- scenes -------------------------------------------------------------------------

struct Scene {
  std::string what;
  std::vector<ShipSpec> ships;          // Own and Core included
  VECTOR3 endEffector;                  // Own's frame
  std::vector<std::string> hidden;      // vessels without a visual
  std::optional<std::string> expected;  // when the scene is built to give one answer;
                                        // "" for none
};

// The own vessel and its core ship, away from everything else unless a scene says so.
std::vector<ShipSpec> OwnAndCore(VECTOR3 ownPos = {0, 0, 0}, VECTOR3 ownRot = {0, 0, 0}) {
  return {{"Core", "Holder", {-60, 0, 0}, {0, 0, 0}, ""}, {"Own", "Holder", ownPos, ownRot, ""}};
}

Scene RandomScene(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> near(-9.0, 9.0), angle(-180.0, 180.0);
  Scene s{"random scene " + std::to_string(seed),
          OwnAndCore({near(rng), near(rng), near(rng)}, {angle(rng), angle(rng) / 2, angle(rng)}),
          {near(rng) / 3, near(rng) / 3, near(rng) / 3},
          {},
          std::nullopt};
  const char* classes[] = {"Block", "Block", "Block", "Block", "Slab", "Dot", "Rod", "Block"};
  int i = 0;
  for (const char* c : classes) {
    s.ships.push_back({std::string("V") + std::to_string(i++),
                       c,
                       {near(rng), near(rng), near(rng)},
                       {angle(rng), angle(rng) / 2, angle(rng)},
                       ""});
  }
  return s;
}

std::vector<Scene> Scenes() {
  std::vector<Scene> scenes;
  for (unsigned seed = 1; seed <= 24; ++seed) scenes.push_back(RandomScene(seed));

  {  // Equal origin distances and equal surfaces: the lower index wins.
    Scene s{"ties in origin distance", OwnAndCore(), {0, 0, 5}, {}, "TIE_A"};
    s.ships.push_back({"TIE_A", "Block", {5, 0, 5}, {0, 0, 0}, ""});
    s.ships.push_back({"TIE_B", "Block", {-5, 0, 5}, {0, 0, 0}, ""});
    scenes.push_back(s);
    Scene r = s;
    r.what = "ties in origin distance, listed the other way";
    std::swap(r.ships[2], r.ships[3]);
    r.expected = "TIE_B";
    scenes.push_back(r);
  }
  {  // Three dots short-listed; the slab is nearer by surface but farther by origin.
    Scene s{"a fourth nearer by surface is never found", OwnAndCore(), {0, 0, 0}, {}, "DOT1"};
    s.ships.push_back({"DOT1", "Dot", {3, 0, 0}, {0, 0, 0}, ""});
    s.ships.push_back({"DOT2", "Dot", {0, 3.5, 0}, {0, 0, 0}, ""});
    s.ships.push_back({"DOT3", "Dot", {0, 0, 4}, {0, 0, 0}, ""});
    s.ships.push_back({"SLAB", "Slab", {0, -6, 0}, {0, 0, 0}, ""});  // surface 5.9 m away...
    scenes.push_back(s);
    Scene near = s;  // ... and here 0.4 m, with its origin still the farthest
    near.what = "a fourth far nearer by surface is never found";
    near.ships.back().pos = {0, -4.5, 0};
    near.ships.back().arot = {90, 0, 0};  // the plate stands on edge, its face 0.1 m from E
    scenes.push_back(near);
  }
  {  // Everything nearest the end effector is excluded; only the far block counts.
    Scene s{"exclusions", {}, {0, 0, 0}, {}, "FAR"};
    // Core hangs below H1, H1 below H2, ... H7: carriers one to seven levels up.
    s.ships.push_back({"H7", "Holder", {1.5, 0.4, 0}, {0, 0, 0}, ""});
    for (int level = 6; level >= 1; --level) {
      s.ships.push_back({"H" + std::to_string(level),
                         "Holder",
                         {0, 0, 0},
                         {0, 0, 0},
                         "  ATTACHED 0:0,H" + std::to_string(level + 1) + "\n"});
    }
    s.ships.push_back({"Core", "Holder", {0, 0, 0}, {0, 0, 0}, "  ATTACHED 0:0,H1\n"});
    s.ships.push_back({"Own", "Holder", {0, 0, 0}, {0, 0, 0}, "  ATTACHED 0:0,Core\n"});
    s.ships.push_back({"MOCKUP", "VEXA_Mockup", {0, 0, 1.2}, {0, 0, 0}, ""});
    s.ships.push_back({"PROBE", "DravnetProbe", {0, 1.2, 0}, {0, 0, 0}, ""});
    s.ships.push_back({"FAR", "Block", {0, 0, -20}, {0, 0, 0}, ""});
    scenes.push_back(s);
  }
  {
    Scene s{"single vertex: measured from its origin", OwnAndCore(), {0, 0, 0}, {}, "DOT"};
    s.ships.push_back({"DOT", "Dot", {0, 2, 0}, {30, 0, 0}, ""});
    s.ships.push_back({"BLOCK", "Block", {0, 0, 9}, {0, 0, 0}, ""});
    scenes.push_back(s);
    Scene rod = s;
    rod.what = "collinear vertices: measured from the origin";
    rod.ships[2] = {"ROD", "Rod", {0, 2, 0}, {0, 40, 10}, ""};
    rod.expected = "ROD";
    scenes.push_back(rod);
  }
  {
    Scene s{"exactly at the search range: not short-listed", OwnAndCore(), {0, 0, 0}, {}, ""};
    s.ships.push_back({"EDGE", "Dot", {0, 0, 100}, {0, 0, 0}, ""});
    scenes.push_back(s);
    Scene inside = s;
    inside.what = "just inside the search range";
    inside.ships.back().pos = {0, 0, 99.99};
    inside.expected = "EDGE";
    scenes.push_back(inside);
  }
  {  // Below the middle of a hull's long face: its corners are 3.6 m off, the face 0.29 m.
    Scene s{"a long face 0.29 m away", OwnAndCore(), {0, 0, 0}, {}, "HULL"};
    s.ships.push_back({"HULL", "Hull", {-1, 2.39, 0}, {0, 0, 0}, ""});
    s.ships.push_back({"BLOCK", "Block", {0, -3, 0}, {0, 0, 0}, ""});  // 1.5 m away
    scenes.push_back(s);
    Scene turned = s;
    turned.what = "a long face 0.29 m away, the hull turned about its axis and tilted";
    turned.ships[2].arot = {15, 0, 0};
    scenes.push_back(turned);
    for (unsigned seed = 1; seed <= 12; ++seed) {  // hulls anywhere near, turned any way
      std::mt19937 rng(100 + seed);
      std::uniform_real_distribution<double> near(-6.0, 6.0), angle(-180.0, 180.0);
      Scene r{"random hulls " + std::to_string(seed), OwnAndCore(), {0, 0, 0}, {}, std::nullopt};
      for (int i = 0; i < 3; ++i) {
        r.ships.push_back({"H" + std::to_string(i),
                           i == 2 ? "Block" : "Hull",
                           {near(rng), near(rng), near(rng)},
                           {angle(rng), angle(rng) / 2, angle(rng)},
                           ""});
      }
      scenes.push_back(r);
    }
  }
  {
    Scene s{"no visual: measured from the origin", OwnAndCore(), {0, 0, 0}, {"UNSEEN"}, "UNSEEN"};
    s.ships.push_back({"UNSEEN", "Block", {0, 0, 4}, {0, 0, 0}, ""});
    s.ships.push_back({"SEEN", "Block", {0, 0, -6}, {0, 0, 0}, ""});  // surface 4.5 m away
    scenes.push_back(s);
  }
  return scenes;
}

TEST(ClosestObjectSearch, AgreesWithTheBruteForceReferenceOverEveryScene) {
  for (const Scene& s : Scenes()) {
    PayloadScene scene(s.ships);
    for (const std::string& name : s.hidden) scene.Vessel(name).Visual().SetRendered(false);
    const std::optional<Found> want = ReferenceSearch(scene, s.endEffector);
    const std::optional<Found> got = HandlerSearch(scene, s.endEffector);
    ExpectSame(got, want, s.what);
    if (s.expected) {
      EXPECT_EQ(got ? got->name : "", *s.expected) << s.what;
    }
  }
}

// A search remembers where it found each vessel's nearest vertices and triangle and starts
// the next from there. Whatever has moved since, it must give what a handler that never
// searched before gives, to the bit: one handler follows a run of steps (the objects move
// and turn under an end effector that stands still, then the end effector moves, a block
// comes nearer than the hull and leaves again), and at each step a fresh scene placed the
// same is searched once, and the brute-force reference is worked out.
TEST(ClosestObjectSearch, ASearchThatRemembersGivesWhatAFreshOneGives) {
  struct Step {
    const char* what;
    VECTOR3 endEffector;  // Own's frame
    VECTOR3 hullPos, hullRot, blockPos, blockRot;
  };
  const Step steps[] = {
      {"start: under the hull's long face",
       {0, 0, 0},
       {-1, 2.39, 0},
       {0, 0, 0},
       {0, -6, 0},
       {0, 0, 0}},
      {"the hull drifts a little", {0, 0, 0}, {-1.01, 2.4, 0.02}, {0, 0, 0}, {0, -6, 0}, {0, 0, 0}},
      {"the hull turns", {0, 0, 0}, {-1.01, 2.4, 0.02}, {20, 5, 0}, {0, -6, 0}, {0, 0, 0}},
      {"the hull slides along its axis",
       {0, 0, 0},
       {3.5, 2.3, 0},
       {20, 5, 0},
       {0, -6, 0},
       {0, 0, 0}},
      {"the hull turns end on", {0, 0, 0}, {3.5, 2.3, 0}, {0, 90, 0}, {0, -6, 0}, {0, 0, 0}},
      {"the block comes nearer than the hull",
       {0, 0, 0},
       {3.5, 2.3, 0},
       {0, 90, 0},
       {0, -1.8, 0.5},
       {10, 0, 30}},
      {"the block turns under a still end effector",
       {0, 0, 0},
       {3.5, 2.3, 0},
       {0, 90, 0},
       {0, -1.8, 0.5},
       {80, 40, -30}},
      {"the end effector moves",
       {0.4, 0.9, -0.3},
       {3.5, 2.3, 0},
       {0, 90, 0},
       {0, -1.8, 0.5},
       {80, 40, -30}},
      {"the block leaves", {0.4, 0.9, -0.3}, {3.5, 2.3, 0}, {0, 90, 0}, {0, -40, 0}, {0, 0, 0}},
      {"the hull comes back under a still end effector",
       {0.4, 0.9, -0.3},
       {-1, 2.39, 0},
       {0, 0, 0},
       {0, -40, 0},
       {0, 0, 0}},
      {"and both again as they started",
       {0, 0, 0},
       {-1, 2.39, 0},
       {0, 0, 0},
       {0, -6, 0},
       {0, 0, 0}},
  };
  auto ships = [](const Step& step) {
    std::vector<ShipSpec> s = OwnAndCore({0.3, -0.2, 0.1}, {10, 20, 30});
    s.push_back({"HULL", "Hull", step.hullPos, step.hullRot, ""});
    s.push_back({"BLOCK", "Block", step.blockPos, step.blockRot, ""});
    return s;
  };
  PayloadScene remembering(ships(steps[0]));
  std::vector<std::string> found;
  for (const Step& step : steps) {
    PayloadScene fresh(ships(step));
    for (const char* name : {"Own", "Core", "HULL", "BLOCK"}) {
      remembering.Vessel(name).SetGlobalPos(fresh.Vessel(name).GlobalPos());
      remembering.Vessel(name).SetRotation(fresh.Vessel(name).Rotation());
    }
    const std::optional<Found> want = HandlerSearch(fresh, step.endEffector);
    const std::optional<Found> reference = ReferenceSearch(fresh, step.endEffector);
    remembering.World().MakeCurrent();  // the host serves the world made current last
    const std::optional<Found> got = HandlerSearch(remembering, step.endEffector);
    ASSERT_TRUE(got.has_value()) << step.what;
    ASSERT_TRUE(want.has_value()) << step.what;
    EXPECT_EQ(got->name, want->name) << step.what;
    EXPECT_EQ(std::memcmp(&got->distance, &want->distance, sizeof(double)), 0) << step.what;
    EXPECT_EQ(std::memcmp(&got->pointOwn, &want->pointOwn, sizeof(VECTOR3)), 0) << step.what;
    ExpectSame(got, reference, step.what);
    found.push_back(got->name);
  }
  // The steps do what they say: the block is the closest while it is near and the end
  // effector stands by it.
  const std::vector<std::string> expected = {"HULL",  "HULL", "HULL", "HULL", "HULL", "BLOCK",
                                             "BLOCK", "HULL", "HULL", "HULL", "HULL"};
  EXPECT_EQ(found, expected);
}

TEST(ClosestObjectSearch, AFallBackPointIsTheVesselsOrigin) {
  for (const char* cls : {"Dot", "Rod"}) {
    PayloadScene scene({{"Core", "Holder", {-60, 0, 0}, {0, 0, 0}, ""},
                        {"Own", "Holder", {0, 0, 0}, {0, 0, 0}, ""},
                        {"ODD", cls, {1, 2, 3}, {20, 30, 40}, ""}});
    const auto got = HandlerSearch(scene, {0, 0, 0});
    ASSERT_TRUE(got) << cls;
    EXPECT_NEAR(got->distance, std::sqrt(14.0), 1e-12) << cls;
    EXPECT_NEAR(got->pointOwn.x, 1, 1e-12);
    EXPECT_NEAR(got->pointOwn.y, 2, 1e-12);
    EXPECT_NEAR(got->pointOwn.z, 3, 1e-12);
  }
}

TEST(ClosestObjectSearch, StowedArmKnowsNoClosestObjectAndNoCheckMessage) {
  PayloadScene scene({{"Core", "Holder", {-60, 0, 0}, {0, 0, 0}, ""},
                      {"Own", "Holder", {0, 0, 0}, {0, 0, 0}, ""},
                      {"BLOCK", "Block", {0, 0, 5}, {0, 0, 0}, ""}});
  PayloadHandler& h = scene.Handler();
  h.FindClosestObject(true);
  ASSERT_STREQ(h.ClosestName(), "BLOCK");
  ASSERT_STREQ(h.StatusLine(4), "too far");
  h.FindClosestObject(false);
  VECTOR3 point;
  EXPECT_FALSE(h.GetClosestPoint(point));
  EXPECT_STREQ(h.ClosestName(), "");
  EXPECT_STREQ(h.StatusLine(4), "");
}

}  // namespace
