/*
 * Turns boxes, cylinders and cones into the vertices and triangles of a mesh. A caller adds
 * materials, opens a group, draws shapes into it and finally takes the mesh out. Boxes pass
 * through BoxAlong and Quad, cylinders through Frustum, and both routes end in Vertex and
 * Triangle, which append to the group opened last. Drawing before any group is open throws.
 */
#include "meshes/generator/mesh_builder.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace meshgen {

namespace {

// Coordinates to 1e-5 and normals to 1e-4 of their unit: small, stable files.
float Rounded(double v, double step) {
  // A tiny negative such as -0.000004 rounds to negative zero; the comparison also matches that
  // and returns plain 0, so no stray minus sign reaches the file.
  const double r = std::round(v / step) * step;
  return static_cast<float>(r == 0 ? 0.0 : r);
}

VECTOR3 AnySquareTo(const VECTOR3& d) {
  // Expects a unit vector. The trial axis switches to x when d is nearly along y, since the cross
  // product of near-parallel vectors has almost no length to normalise.
  const VECTOR3 trial = std::abs(d.y) < 0.9 ? VECTOR3{0, 1, 0} : VECTOR3{1, 0, 0};
  return unit(crossp(d, trial));
}

}  // namespace

int MeshBuilder::AddMaterial(const std::string& name, Rgb diffuse, float specular, float power) {
  sim::MeshMaterial m;
  m.name = name;
  m.colours.diffuse = {diffuse.r, diffuse.g, diffuse.b, 1};
  m.colours.ambient = {diffuse.r, diffuse.g, diffuse.b, 1};
  m.colours.specular = {specular, specular, specular, 1};
  m.colours.emissive = {0, 0, 0, 1};
  m.colours.power = power;
  mesh_.materials.push_back(m);
  // The size after the push is the one-based index: the first material gets 1.
  return static_cast<int>(mesh_.materials.size());
}

void MeshBuilder::BeginGroup(const std::string& label, int material) {
  sim::MeshGroup g;
  g.label = label;  // one word, as the format's readers expect
  for (char& c : g.label)
    if (c == ' ') c = '_';
  g.materialIndex = material;
  mesh_.groups.push_back(std::move(g));
}

sim::MeshGroup& MeshBuilder::Current() {
  if (mesh_.groups.empty()) throw std::logic_error("a shape before the first group");
  return mesh_.groups.back();
}

WORD MeshBuilder::Vertex(const VECTOR3& p, const VECTOR3& n) {
  sim::MeshGroup& g = Current();
  // Indices are 16-bit. The last vertex accepted gets index 65534.
  if (g.vertices.size() >= 0xFFFF) throw std::logic_error("group too large");
  const VECTOR3 u = unit(n);
  g.vertices.push_back(NTVERTEX{Rounded(p.x, 1e-5), Rounded(p.y, 1e-5), Rounded(p.z, 1e-5),
                                Rounded(u.x, 1e-4), Rounded(u.y, 1e-4), Rounded(u.z, 1e-4), 0, 0});
  return static_cast<WORD>(g.vertices.size() - 1);
}

void MeshBuilder::Triangle(WORD i0, WORD i1, WORD i2, const VECTOR3& out) {
  sim::MeshGroup& g = Current();
  auto at = [&](WORD i) { return VECTOR3{g.vertices[i].x, g.vertices[i].y, g.vertices[i].z}; };
  // Only the sign against out matters, so out need not be a unit vector. Swapping two corners
  // reverses the winding.
  const VECTOR3 facing = crossp(at(i1) - at(i0), at(i2) - at(i0));
  if (dotp(facing, out) < 0) std::swap(i1, i2);
  g.indices.insert(g.indices.end(), {i0, i1, i2});
}

void MeshBuilder::Quad(const VECTOR3 (&p)[4], const VECTOR3& n) {
  // The corners must go round the edge in order, as the split runs along p[0] to p[2]. Each face
  // has its own four vertices, which keeps box edges sharp: 24 vertices per box.
  const WORD a = Vertex(p[0], n), b = Vertex(p[1], n), c = Vertex(p[2], n), d = Vertex(p[3], n);
  Triangle(a, b, c, n);
  Triangle(a, c, d, n);
}

void MeshBuilder::Box(const VECTOR3& centre, const VECTOR3& half) {
  BoxAlong(centre - VECTOR3{0, 0, half.z}, centre + VECTOR3{0, 0, half.z}, half.x, half.y,
           {1, 0, 0});
}

void MeshBuilder::BoxAlong(const VECTOR3& a, const VECTOR3& b, double hx, double hy,
                           const VECTOR3& side) {
  const VECTOR3 ez = unit(b - a);
  // Removes the part of side that lies along the box; a side parallel to a-b would leave nothing
  // to normalise.
  const VECTOR3 ex = unit(side - ez * dotp(side, ez));
  const VECTOR3 ey = crossp(ez, ex);  // left-handed: x right, y up, z forward
  const VECTOR3 centre = (a + b) * 0.5;
  const double hz = length(b - a) * 0.5;
  const VECTOR3 axes[3] = {ex * hx, ey * hy, ez * hz};
  for (int axis = 0; axis < 3; ++axis) {
    const VECTOR3& u = axes[(axis + 1) % 3];
    const VECTOR3& v = axes[(axis + 2) % 3];
    for (double sign : {1.0, -1.0}) {
      const VECTOR3 n = axes[axis] * sign;
      const VECTOR3 c = centre + n;
      const VECTOR3 corners[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
      Quad(corners, n);
    }
  }
}

void MeshBuilder::Cylinder(const VECTOR3& a, const VECTOR3& b, double radius, int segments) {
  Frustum(a, b, radius, radius, segments);
}

void MeshBuilder::Frustum(const VECTOR3& a, const VECTOR3& b, double radiusA, double radiusB,
                          int segments) {
  const VECTOR3 axis = unit(b - a);
  const VECTOR3 u = AnySquareTo(axis);
  const VECTOR3 w = crossp(axis, u);
  const double len = length(b - a);
  // Radii 2 and 1 over a length of 1 give a slope of 1, a normal tilted 45 degrees towards b;
  // equal radii give 0.
  const double slope = (radiusA - radiusB) / len;  // the side normal leans along +axis by it
  auto radial = [&](int i) {
    const double t = 2 * std::numbers::pi * i / segments;
    return u * std::cos(t) + w * std::sin(t);
  };
  // Side: smooth normals, a ring of vertices at each end.
  std::vector<WORD> ringA, ringB;
  for (int i = 0; i < segments; ++i) {
    const VECTOR3 r = radial(i);
    const VECTOR3 n = r + axis * slope;
    ringA.push_back(Vertex(a + r * radiusA, n));
    ringB.push_back(Vertex(b + r * radiusB, n));
  }
  for (int i = 0; i < segments; ++i) {
    // Wraps round, so the last strip joins the first: with 12 segments, 11 pairs with 0.
    const int j = (i + 1) % segments;
    const VECTOR3 out = radial(i) + radial(j);
    Triangle(ringA[i], ringA[j], ringB[j], out);
    Triangle(ringA[i], ringB[j], ringB[i], out);
  }
  // Caps: flat, facing away along the axis.
  for (const auto& [centre, radius, n] :
       {std::tuple{a, radiusA, -axis}, std::tuple{b, radiusB, axis}}) {
    // A cone's tip has no area to close.
    if (radius <= 0) continue;
    // Caps need their own vertices because their normals differ from the side's. A 10-sided
    // cylinder thus has 20 + 22 = 42.
    const WORD mid = Vertex(centre, n);
    std::vector<WORD> ring;
    for (int i = 0; i < segments; ++i) ring.push_back(Vertex(centre + radial(i) * radius, n));
    for (int i = 0; i < segments; ++i) Triangle(mid, ring[i], ring[(i + 1) % segments], n);
  }
}

sim::MeshModel MeshBuilder::Take() { return std::move(mesh_); }

}  // namespace meshgen
