#include "sim/visual/animation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace sim {

namespace {

double Fraction(double state, double state0, double state1) {
  if (state1 == state0) return state >= state0 ? 1.0 : 0.0;
  return std::clamp((state - state0) / (state1 - state0), 0.0, 1.0);
}

// Scale factor k at fraction f of the component's range: 1 at f = 0, k at f = 1.
double ScaleAt(double k, double f) { return 1.0 + f * (k - 1.0); }

// The factor that takes a point modelled at fraction f0 to fraction f. A mesh modelled
// at a fraction where the factor is 0 has no size to recover; it is then taken as
// modelled at factor 1.
double ScaleRatio(double k, double f, double f0) {
  const double from = ScaleAt(k, f0);
  return std::abs(from) < 1e-300 ? ScaleAt(k, f) : ScaleAt(k, f) / from;
}

}  // namespace

// ---- affine maps -------------------------------------------------------------------

namespace {

// Four doubles side by side. Each lane is rounded as the same scalar operation would be (no
// fused multiply-add), so sums formed lane by lane in the plain order give the plain bits.
using Quad = double __attribute__((vector_size(32)));

// A pose kept as three rows of four numbers: a row of the matrix and its offset.
struct PoseRows {
  Quad row[3];
};

inline PoseRows RowsOf(const Affine3& a) {
  PoseRows p;
  p.row[0] = Quad{a.m[0][0], a.m[0][1], a.m[0][2], a.offset.x};
  p.row[1] = Quad{a.m[1][0], a.m[1][1], a.m[1][2], a.offset.y};
  p.row[2] = Quad{a.m[2][0], a.m[2][1], a.m[2][2], a.offset.z};
  return p;
}

inline Affine3 Affine3Of(const PoseRows& p) {
  Affine3 a;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a.m[i][j] = p.row[i][j];
  a.offset = {p.row[0][3], p.row[1][3], p.row[2][3]};
  return a;
}

// Row by row: row i of `second` meets each row of `first` (its offset the fourth number),
// every sum formed in the order of the plain triple loop and Apply ((a f0 + b f1) + c f2,
// then the offset), so each lane holds the plain bits. The three matrix lanes take -0 for
// the offset they have not, which leaves every number as it is. Compiled for AVX a row is
// one operation wide; otherwise the same arithmetic goes two lanes at a time. Written into
// r in place (r is neither input): a component's pose is made where it is kept.
[[gnu::always_inline]] inline void ComposeInto(PoseRows& r, const PoseRows& second,
                                               const PoseRows& first) {
  for (int i = 0; i < 3; ++i) {
    const Quad s = second.row[i];
    const Quad offsetOnly{-0.0, -0.0, -0.0, s[3]};
    r.row[i] = s[0] * first.row[0] + s[1] * first.row[1] + s[2] * first.row[2] + offsetOnly;
  }
}

}  // namespace

Affine3 Compose(const Affine3& second, const Affine3& first) {
  PoseRows r;
  ComposeInto(r, RowsOf(second), RowsOf(first));
  return Affine3Of(r);
}

Affine3 Affine3::NormalMap() const {
  // Cofactor matrix = det x inverse transpose; dividing by |det| keeps the sign right
  // for a mirroring map and does not matter otherwise.
  Affine3 r;
  r.m[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  r.m[0][1] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  r.m[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  r.m[1][0] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  r.m[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  r.m[1][2] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  r.m[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  r.m[2][1] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  r.m[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  const double det = m[0][0] * r.m[0][0] + m[0][1] * r.m[0][1] + m[0][2] * r.m[0][2];
  if (det < 0)
    for (auto& row : r.m)
      for (double& x : row) x = -x;
  return r;
}

namespace {

// The rotation by the angle whose cosine and sine are c and s.
inline VECTOR3 RotateAboutAxisBy(const VECTOR3& v, const VECTOR3& a, double c, double s) {
  return v * c + crossp(a, v) * s + a * (dotp(a, v) * (1.0 - c));
}

}  // namespace

VECTOR3 RotateAboutAxis(const VECTOR3& v, const VECTOR3& a, double phi) {
  return RotateAboutAxisBy(v, a, std::cos(phi), std::sin(phi));
}

Affine3 RotationAbout(const VECTOR3& pivot, const VECTOR3& unitAxis, double phi) {
  Affine3 r;
  // Columns are the images of the unit vectors; one cosine and sine serve all three.
  const double c = std::cos(phi), s = std::sin(phi);
  const VECTOR3 cols[3] = {RotateAboutAxisBy({1, 0, 0}, unitAxis, c, s),
                           RotateAboutAxisBy({0, 1, 0}, unitAxis, c, s),
                           RotateAboutAxisBy({0, 0, 1}, unitAxis, c, s)};
  for (int j = 0; j < 3; ++j) {
    r.m[0][j] = cols[j].x;
    r.m[1][j] = cols[j].y;
    r.m[2][j] = cols[j].z;
  }
  r.offset = pivot - r.Linear(pivot);
  return r;
}

Affine3 Translation(const VECTOR3& shift) {
  Affine3 r;
  r.offset = shift;
  return r;
}

Affine3 ScalingAbout(const VECTOR3& centre, const VECTOR3& factors) {
  Affine3 r;
  r.m[0][0] = factors.x;
  r.m[1][1] = factors.y;
  r.m[2][2] = factors.z;
  r.offset = centre - r.Linear(centre);
  return r;
}

// ---- components --------------------------------------------------------------------

class AnimationComponent : public ::AnimCompTag {
 public:
  UINT animation = 0;
  double state0 = 0, state1 = 1;
  MGROUP_TRANSFORM::TYPE kind = MGROUP_TRANSFORM::NULLTRANSFORM;
  VECTOR3 pivot{0, 0, 0};  // rotation pivot or scale centre, mesh frame
  VECTOR3 axis{0, 0, 1};   // unit rotation axis, mesh frame
  double angle = 0;        // rad at fraction 1
  VECTOR3 shift{0, 0, 0};  // translation at fraction 1, mesh frame
  VECTOR3 scale{1, 1, 1};  // factors at fraction 1

  // Either mesh groups or the caller's point list.
  UINT mesh = 0;
  std::vector<UINT> groups;
  VECTOR3* points = nullptr;
  std::vector<VECTOR3> modelledPoints;

  AnimationComponent* parent = nullptr;
  std::vector<UINT> chainAnimations;  // its own animation and its ancestors'
  PoseRows world;                     // modelled -> present pose, parents included
  // Its own map at its animation's state localState (a function of that state alone, as
  // the component's parameters and the initial state never change): a parent's motion
  // moves its children without their own maps being worked out again.
  PoseRows local;
  double localState = 0;
  bool localValid = false;
  // An earlier component of the same animation whose own map is always this one's (the
  // same kind, parameters and state range, bit for bit): a camera turned with its joint.
  // Its map, worked out first in the same pass, is copied rather than worked out again.
  const AnimationComponent* twin = nullptr;
  // The twin hangs from the same parent as well (a camera hung where its joint hangs): its
  // pose, composed from the same two maps earlier in the same pass, is this one's too.
  bool twinPose = false;

  bool SameMapAs(const AnimationComponent& o) const {
    const auto same = [](double a, double b) {
      return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    };
    const auto sameV = [&](const VECTOR3& a, const VECTOR3& b) {
      return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
    };
    return animation == o.animation && kind == o.kind && same(state0, o.state0) &&
           same(state1, o.state1) && sameV(pivot, o.pivot) && sameV(axis, o.axis) &&
           same(angle, o.angle) && sameV(shift, o.shift) && sameV(scale, o.scale);
  }

  Affine3 Local(double fraction, double initialFraction) const {
    const double delta = fraction - initialFraction;
    switch (kind) {
      case MGROUP_TRANSFORM::ROTATE:
        return RotationAbout(pivot, axis, angle * delta);
      case MGROUP_TRANSFORM::TRANSLATE:
        return Translation(shift * delta);
      case MGROUP_TRANSFORM::SCALE:
        return ScalingAbout(pivot, {ScaleRatio(scale.x, fraction, initialFraction),
                                    ScaleRatio(scale.y, fraction, initialFraction),
                                    ScaleRatio(scale.z, fraction, initialFraction)});
      default:
        return Affine3{};
    }
  }
};

namespace {

bool Finite(const VECTOR3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Copies the transform's parameters; false for one the engine cannot use.
bool ReadTransform(const MGROUP_TRANSFORM& t, AnimationComponent& c) {
  c.kind = t.Type();
  switch (c.kind) {
    case MGROUP_TRANSFORM::ROTATE: {
      const auto& r = static_cast<const MGROUP_ROTATE&>(t);
      const double len = length(r.axis);
      if (!Finite(r.ref) || !Finite(r.axis) || !std::isfinite(r.angle)) return false;
      c.pivot = r.ref;
      // A zero axis turns nothing.
      c.axis = len > 0 ? r.axis / len : VECTOR3{0, 0, 1};
      c.angle = len > 0 ? r.angle : 0.0;
      return true;
    }
    case MGROUP_TRANSFORM::TRANSLATE: {
      const auto& s = static_cast<const MGROUP_TRANSLATE&>(t);
      c.shift = s.shift;
      return Finite(s.shift);
    }
    case MGROUP_TRANSFORM::SCALE: {
      const auto& s = static_cast<const MGROUP_SCALE&>(t);
      c.pivot = s.ref;
      c.scale = s.scale;
      return Finite(s.ref) && Finite(s.scale);
    }
    default:
      return true;  // a null transform moves nothing but may carry children
  }
}

}  // namespace

// ---- the engine --------------------------------------------------------------------

Animator::Animator() = default;
Animator::~Animator() = default;

UINT Animator::CreateAnimation(double initialState) {
  const double s = std::isfinite(initialState) ? std::clamp(initialState, 0.0, 1.0) : 0.0;
  animations_.push_back({s, s});
  return static_cast<UINT>(animations_.size() - 1);
}

bool Animator::Owns(ANIMATIONCOMPONENT_HANDLE h) const {
  if (!h) return false;
  for (const auto& c : components_)
    if (static_cast<ANIMATIONCOMPONENT_HANDLE>(c.get()) == h) return true;
  return false;
}

ANIMATIONCOMPONENT_HANDLE Animator::AddComponent(UINT anim, double state0, double state1,
                                                 const MGROUP_TRANSFORM* transform,
                                                 ANIMATIONCOMPONENT_HANDLE parent) {
  if (anim >= animations_.size() || !transform) return nullptr;
  if (!std::isfinite(state0) || !std::isfinite(state1)) return nullptr;
  if (parent && !Owns(parent)) return nullptr;
  if (transform->ngrp > 0 && !transform->grp) return nullptr;

  auto c = std::make_unique<AnimationComponent>();
  c->animation = anim;
  c->state0 = state0;
  c->state1 = state1;
  if (!ReadTransform(*transform, *c)) return nullptr;
  c->mesh = transform->mesh;
  if (transform->mesh == LOCALVERTEXLIST) {
    c->points = reinterpret_cast<VECTOR3*>(transform->grp);
    c->modelledPoints.assign(c->points, c->points + transform->ngrp);
  } else {
    c->groups.assign(transform->grp, transform->grp + transform->ngrp);
  }
  c->parent = static_cast<AnimationComponent*>(parent);
  c->chainAnimations.push_back(anim);
  if (c->parent)
    c->chainAnimations.insert(c->chainAnimations.end(), c->parent->chainAnimations.begin(),
                              c->parent->chainAnimations.end());
  for (const auto& earlier : components_) {
    if (earlier->twin == nullptr && c->SameMapAs(*earlier)) {
      c->twin = earlier.get();
      c->twinPose = earlier->parent == c->parent;
      break;
    }
  }
  UpdateWorld(*c);

  AnimationComponent* added = c.get();
  components_.push_back(std::move(c));
  if (movedBy_.size() < animations_.size()) movedBy_.resize(animations_.size());
  for (UINT a : added->chainAnimations) {
    std::vector<AnimationComponent*>& moved = movedBy_[a];
    if (moved.empty() || moved.back() != added) moved.push_back(added);  // once per chain
  }
  if (added->mesh != LOCALVERTEXLIST && !added->groups.empty()) {
    for (UINT g : added->groups) {
      auto& list = groupComponents_[GroupKey(added->mesh, g)];
      if (std::find(list.begin(), list.end(), added) == list.end()) list.push_back(added);
    }
    ++meshRevision_;
  }
  return added;
}

[[gnu::always_inline]] inline void Animator::UpdateWorld(AnimationComponent& c) {
  const Animation& a = animations_[c.animation];
  // Compared bit for bit: 0 and -0 are worked out apart, as each gives its own map.
  if (!c.localValid || std::bit_cast<uint64_t>(c.localState) != std::bit_cast<uint64_t>(a.state)) {
    const AnimationComponent* twin = c.twin;
    if (twin && twin->localValid &&
        std::bit_cast<uint64_t>(twin->localState) == std::bit_cast<uint64_t>(a.state))
      c.local = twin->local;
    else
      c.local = RowsOf(
          c.Local(Fraction(a.state, c.state0, c.state1), Fraction(a.initial, c.state0, c.state1)));
    c.localState = a.state;
    c.localValid = true;
  }
  // Every pass that reaches this component reaches its twin first (the same animation, the
  // same parent), and that twin's own map is then this one's: the same pose, bit for bit.
  if (c.twinPose && c.twin->localValid &&
      std::bit_cast<uint64_t>(c.twin->localState) == std::bit_cast<uint64_t>(c.localState))
    c.world = c.twin->world;
  else if (c.parent)
    ComposeInto(c.world, c.parent->world, c.local);
  else
    c.world = c.local;
}

// A list is one to three points: each is worked out with x', y' and z' side by side, each
// lane summed in the order of Apply (so the same bits).
[[gnu::always_inline]] inline void Animator::RewritePoints(const AnimationComponent& c) const {
  const Quad* w = c.world.row;
  const Quad col0{w[0][0], w[1][0], w[2][0], 0.0};
  const Quad col1{w[0][1], w[1][1], w[2][1], 0.0};
  const Quad col2{w[0][2], w[1][2], w[2][2], 0.0};
  const Quad off{w[0][3], w[1][3], w[2][3], 0.0};
  VECTOR3* out = c.points;
  for (const VECTOR3& p : c.modelledPoints) {
    const Quad q = col0 * p.x + col1 * p.y + col2 * p.z + off;
    *out++ = {q[0], q[1], q[2]};
  }
}

bool Animator::SetState(UINT anim, double state) {
  if (anim >= animations_.size() || std::isnan(state)) return false;
  state = std::clamp(state, 0.0, 1.0);
  if (animations_[anim].state == state) return true;
  animations_[anim].state = state;
  if (anim < movedBy_.size()) MovePass(anim);  // else no component yet
  return true;
}

// Creation order puts every parent before its children, so one pass in that order sees
// each parent's new pose before its children use it.
VEXA_WITH_AVX_COPY void Animator::MovePass(UINT anim) {
  bool meshMoved = false;
  for (AnimationComponent* c : movedBy_[anim]) {
    UpdateWorld(*c);
    if (c->points) RewritePoints(*c);
    meshMoved = meshMoved || !c->groups.empty();
  }
  if (meshMoved) ++meshRevision_;
}

std::optional<double> Animator::State(UINT anim) const {
  if (anim >= animations_.size()) return std::nullopt;
  return animations_[anim].state;
}

std::vector<double> Animator::States() const {
  std::vector<double> out;
  out.reserve(animations_.size());
  for (const Animation& a : animations_) out.push_back(a.state);
  return out;
}

std::vector<double> Animator::InitialStates() const {
  std::vector<double> out;
  out.reserve(animations_.size());
  for (const Animation& a : animations_) out.push_back(a.initial);
  return out;
}

std::vector<ComponentDefinition> Animator::Definitions() const {
  std::vector<ComponentDefinition> out;
  out.reserve(components_.size());
  for (const auto& c : components_) {
    ComponentDefinition d;
    d.animation = c->animation;
    d.state0 = c->state0;
    d.state1 = c->state1;
    d.kind = c->kind;
    d.pivot = c->pivot;
    d.axis = c->axis;
    d.angle = c->angle;
    d.shift = c->shift;
    d.scale = c->scale;
    d.pointList = c->mesh == LOCALVERTEXLIST;
    d.mesh = d.pointList ? 0 : c->mesh;
    d.groups = c->groups;
    d.modelledPoints = c->modelledPoints;
    for (size_t i = 0; i < components_.size() && c->parent; ++i) {
      if (components_[i].get() == c->parent) d.parent = static_cast<int>(i);
    }
    out.push_back(std::move(d));
  }
  return out;
}

std::optional<Affine3> Animator::GroupTransform(UINT mesh, UINT group) const {
  const auto it = groupComponents_.find(GroupKey(mesh, group));
  if (it == groupComponents_.end()) return std::nullopt;
  Affine3 total;
  for (const AnimationComponent* c : it->second) total = Compose(Affine3Of(c->world), total);
  return total;
}

}  // namespace sim
