// The animation engine of a vessel: animations with states 0..1, components that
// rotate, shift or scale mesh groups or the vessel's own point lists, and parent
// components that carry their children.
//
// The rule: a mesh and a point list are modelled with every animation at its initial
// state s0. A component of an animation at state s moves by
//   delta = f(s) - f(s0),  f(x) = clamp((x - state0) / (state1 - state0), 0, 1),
// that is by delta x its angle (about its pivot) or delta x its shift; a scale factor
// k becomes (1 + f(s)(k - 1)) / (1 + f(s0)(k - 1)) per axis. Children transform first,
// then their parents, each about its own pivot as modelled, so the present pose of a
// component's points is  W(c) = L(root) ... L(parent) L(c)  applied to the modelled ones.
//
// Rotation sense: unit axis a, angle phi moves v (relative to the pivot) to
//   v cos phi + (a x v) sin phi + a (a.v)(1 - cos phi)
// with the ordinary cross product a x v = (a.y v.z - a.z v.y, a.z v.x - a.x v.z, a.x v.y - a.y
// v.x).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "host/orbiter_types.h"

// ANIMATIONCOMPONENT_HANDLE points to this tag; every handle the engine hands out is one
// of its components.
struct AnimCompTag {};

// A function also compiled for AVX, the copy chosen by the dynamic loader where the
// processor has it (an indirect function). With GCC only: clang's builds here are the
// instrumented fuzzing ones, where the loader would run the chooser before the
// sanitizer's runtime is up.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define VEXA_WITH_AVX_COPY [[gnu::target_clones("avx", "default")]]
#else
#define VEXA_WITH_AVX_COPY
#endif

namespace sim {

// v -> linear v + offset, in the mesh frame (mesh units).
struct Affine3 {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  VECTOR3 offset{0, 0, 0};

  VECTOR3 Apply(const VECTOR3& v) const { return Linear(v) + offset; }
  VECTOR3 Linear(const VECTOR3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  // The map for normals: the inverse transpose of the linear part, up to a positive factor
  // (normals are normalised after it).
  Affine3 NormalMap() const;
};

// a then b would be Compose(b, a): the result applies `second` after `first`.
Affine3 Compose(const Affine3& second, const Affine3& first);

// The rotation of v about the unit axis a through the origin by phi (radians), in the sense above.
VECTOR3 RotateAboutAxis(const VECTOR3& v, const VECTOR3& a, double phi);
Affine3 RotationAbout(const VECTOR3& pivot, const VECTOR3& unitAxis, double phi);
Affine3 Translation(const VECTOR3& shift);
Affine3 ScalingAbout(const VECTOR3& centre, const VECTOR3& factors);

class AnimationComponent;

// What a component was defined as, for tools that replay the engine elsewhere (the 3-D
// viewer): its parameters as the engine holds them, mesh frame, mesh units.
struct ComponentDefinition {
  UINT animation = 0;
  double state0 = 0, state1 = 1;
  MGROUP_TRANSFORM::TYPE kind = MGROUP_TRANSFORM::NULLTRANSFORM;
  VECTOR3 pivot{0, 0, 0};  // rotation pivot or scale centre
  VECTOR3 axis{0, 0, 1};   // unit rotation axis
  double angle = 0;        // rad at fraction 1
  VECTOR3 shift{0, 0, 0};  // translation at fraction 1
  VECTOR3 scale{1, 1, 1};  // factors at fraction 1
  bool pointList = false;  // moves a point list (LOCALVERTEXLIST), not mesh groups
  UINT mesh = 0;           // for mesh groups
  std::vector<UINT> groups;
  std::vector<VECTOR3> modelledPoints;  // for a point list: the points as modelled
  int parent = -1;                      // index in creation order; -1: none
};

class Animator {
 public:
  Animator();
  ~Animator();
  Animator(const Animator&) = delete;
  Animator& operator=(const Animator&) = delete;

  // Numbered in creation order from 0. The initial state is clamped to 0..1.
  UINT CreateAnimation(double initialState);
  size_t AnimationCount() const { return animations_.size(); }

  // Reads the transform's parameters now (the caller keeps and later deletes it). For
  // mesh LOCALVERTEXLIST, grp is the caller's VECTOR3 array and ngrp its length: the
  // points as they are now are the modelled copy, and the engine rewrites the array in
  // place from then on. Null for a bad animation index, a missing transform or point
  // array, a non-finite state range, or a parent that is not one of this engine's.
  ANIMATIONCOMPONENT_HANDLE AddComponent(UINT anim, double state0, double state1,
                                         const MGROUP_TRANSFORM* transform,
                                         ANIMATIONCOMPONENT_HANDLE parent);
  bool Owns(ANIMATIONCOMPONENT_HANDLE h) const;
  size_t ComponentCount() const { return components_.size(); }

  // Clamps to 0..1; false (and no change) for a bad index or a state that is not a number.
  // Rewrites the point lists of every component at or below a component of this
  // animation at once; mesh groups follow when asked (GroupTransform).
  bool SetState(UINT anim, double state);
  std::optional<double> State(UINT anim) const;
  std::vector<double> States() const;
  std::vector<double> InitialStates() const;
  // Every component in creation order (parents come before their children).
  std::vector<ComponentDefinition> Definitions() const;

  // Changes whenever a mesh group's transform may have changed.
  uint64_t MeshRevision() const { return meshRevision_; }
  // The map from the modelled to the present pose of group `group` of mesh `mesh`: the
  // chains of every component that lists the group, in component creation order;
  // nullopt when no component lists it.
  std::optional<Affine3> GroupTransform(UINT mesh, UINT group) const;

 private:
  struct Animation {
    double initial;
    double state;
  };
  // Works out again every component the animation moves, after its state changed. Made
  // for AVX too, where the processor has it (the loader picks): the poses and points go
  // four numbers at a time, to the same bits.
  VEXA_WITH_AVX_COPY void MovePass(UINT anim);
  void UpdateWorld(AnimationComponent& c);
  void RewritePoints(const AnimationComponent& c) const;
  static uint64_t GroupKey(UINT mesh, UINT group) { return (uint64_t(mesh) << 32) | group; }

  std::vector<Animation> animations_;
  std::vector<std::unique_ptr<AnimationComponent>> components_;  // creation order
  // For each animation, the components it moves (its own and their descendants'), in
  // creation order: what SetState works out again.
  std::vector<std::vector<AnimationComponent*>> movedBy_;
  std::unordered_map<uint64_t, std::vector<const AnimationComponent*>> groupComponents_;
  uint64_t meshRevision_ = 0;
};

}  // namespace sim
