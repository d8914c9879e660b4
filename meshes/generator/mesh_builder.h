// Builds meshes from boxes, cylinders and cones, one group at a time. Every triangle is
// wound clockwise seen from outside (the platform's left-handed rule), checked against
// the face's outward direction, and every vertex carries the outward unit normal.
#pragma once

#include <string>

#include "host/orbiter_types.h"
#include "sim/visual/mesh_model.h"

namespace meshgen {

struct Rgb {
  float r, g, b;
};

class MeshBuilder {
 public:
  // Returns the material's 1-based index, as groups refer to it.
  int AddMaterial(const std::string& name, Rgb diffuse, float specular = 0.2f, float power = 10);

  // Starts a new group; the shapes that follow go into it.
  void BeginGroup(const std::string& label, int material);
  size_t GroupCount() const { return mesh_.groups.size(); }

  // Axis-aligned box: centre and half extents, in the mesh's units.
  void Box(const VECTOR3& centre, const VECTOR3& half);
  // Box whose local z runs from a to b (half widths hx, hy across it); the local x axis is
  // the direction `side` made square to the a-b line.
  void BoxAlong(const VECTOR3& a, const VECTOR3& b, double hx, double hy, const VECTOR3& side);
  // Capped cylinder (a cone frustum when the radii differ) from a to b.
  void Cylinder(const VECTOR3& a, const VECTOR3& b, double radius, int segments);
  void Frustum(const VECTOR3& a, const VECTOR3& b, double radiusA, double radiusB, int segments);

  sim::MeshModel Take();

 private:
  // Adds a triangle, wound so that (p1 - p0) x (p2 - p0) points along `out`.
  void Triangle(WORD i0, WORD i1, WORD i2, const VECTOR3& out);
  WORD Vertex(const VECTOR3& p, const VECTOR3& n);
  void Quad(const VECTOR3 (&p)[4], const VECTOR3& n);
  sim::MeshGroup& Current();

  sim::MeshModel mesh_;
};

}  // namespace meshgen
