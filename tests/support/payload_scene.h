// Scenes for the payload handler without an arm: a data root of its own with small vessel
// classes and meshes given inline, vessels placed by the test, and a PayloadHandler bound
// to one of them ("Own") as its arm, with an end effector the test moves at will.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "payload/payload_handler.h"
#include "sim/engine/world.h"
#include "sim/world/vessel.h"
#include "tests/support/sim_fixture.h"

namespace payloadtest {

// A mesh of one group with these vertices (mesh frame) and no faces, and one material.
std::string PointMesh(const std::vector<VECTOR3>& vertices);
// The 24 vertices (each corner once per face) of a box centred on the origin.
std::vector<VECTOR3> BoxVertices(double halfX, double halfY, double halfZ);

struct ClassSpec {
  std::string name;
  std::vector<VECTOR3> vertices;  // empty: no mesh at all
  std::string extraLines;         // more lines of the class file (mass, attachments...)
  std::vector<int> triangles;     // index triples; empty: the mesh has no faces
};

// Holder has a point to hang from a parent and one to carry a child (0.5 m along +x), so
// that chains of any depth can be built; Block is a 2 x 2 x 3 m box of 800 kg with a dock
// port and a point to hang by; Slab a 20 x 20 x 0.2 m plate, Dot one vertex, Rod four
// vertices on a line; VEXA_Mockup and DravnetProbe are boxes with those class names (the
// probe can hang from a point); Pusher a Block-like box with a 2000 N main engine along +z
// at (0.3, 0.2, -1.5). Only Hull has faces: the twelve-sided prism of long triangles of
// hull_mesh.h, 9.1 m long and 4.2 m across, along x.
std::vector<ClassSpec> StandardClasses();

struct ShipSpec {
  std::string name, className;
  VECTOR3 pos{0, 0, 0};   // global, m
  VECTOR3 arot{0, 0, 0};  // deg
  std::string lines;      // more block lines (ATTACHED, VROT, ...)
};

class PayloadScene {
 public:
  explicit PayloadScene(const std::vector<ShipSpec>& ships,
                        const std::vector<ClassSpec>& classes = StandardClasses());

  sim::World& World() { return *world_; }
  sim::Vessel& Vessel(const std::string& name);
  OBJHANDLE Handle(const std::string& name) { return Vessel(name).Handle(); }

  // A handler bound to "Own" as its arm and "Core" as its core ship, at scale 1, with the
  // end effector at pos in Own's frame (GR_PNT's direction +y, rotation +z there).
  PayloadHandler& Handler() { return *handler_; }
  void SetEndEffector(const VECTOR3& pos);
  const VECTOR3* ArmPoint() const { return armPoint_; }
  ATTACHMENTHANDLE GrapplePoint() const { return grapplePoint_; }

 private:
  simtest::TempDir root_;
  std::unique_ptr<sim::World> world_;
  VECTOR3 armPoint_[3] = {};
  ATTACHMENTHANDLE grapplePoint_ = nullptr;
  std::unique_ptr<PayloadHandler> handler_;
};

}  // namespace payloadtest
