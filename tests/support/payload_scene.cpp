/*
 * Writes a small data root and a scenario to a temporary directory, loads them into a world and
 * binds a payload handler to the ship Own. The constructor does this in a fixed order: class files
 * and meshes, the scenario, the world, then the handler and its grapple point. From then on
 * armPoint_ and the attachment on Own describe one end effector, and SetEndEffector moves both
 * together.
 */
#include "tests/support/payload_scene.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "host/host.h"
#include "tests/support/hull_mesh.h"

namespace payloadtest {

std::string PointMesh(const std::vector<VECTOR3>& vertices) {
  std::ostringstream m;
  // 17 significant digits are enough to tell any double from its neighbours in the text.
  m.precision(17);
  m << "MSHX1\nGROUPS 1\nMATERIAL 1\nGEOM " << vertices.size() << " 0\n";
  for (const VECTOR3& v : vertices) m << v.x << " " << v.y << " " << v.z << " 0 1 0 0 0\n";
  m << "MATERIALS 1\nhull\nMATERIAL hull\n0.8 0.8 0.8 1\n0.8 0.8 0.8 1\n0.2 0.2 0.2 1 10\n"
       "0.1 0.2 0.3 1\nTEXTURES 0\n";
  return m.str();
}

std::vector<VECTOR3> BoxVertices(double hx, double hy, double hz) {
  std::vector<VECTOR3> out;
  for (int face = 0; face < 6; ++face) {
    // Faces come in pairs along x, y and z, the even one on the positive side. Face 3, corner 1:
    // axis 1, side -1, a = -1, b = 1, which gives (hx, -hy, -hz).
    const int axis = face / 2;
    const double side = face % 2 ? -1.0 : 1.0;
    for (int corner = 0; corner < 4; ++corner) {
      const double a = (corner & 1) ? -1.0 : 1.0;
      const double b = (corner & 2) ? -1.0 : 1.0;
      double c[3];
      c[axis] = side;
      c[(axis + 1) % 3] = a;
      c[(axis + 2) % 3] = b;
      out.push_back({c[0] * hx, c[1] * hy, c[2] * hz});
    }
  }
  return out;
}

std::vector<ClassSpec> StandardClasses() {
  const std::string holder =
      "Mass = 2000\nBEGIN_ATTACHMENT\nP 0 0 0   0 1 0   0 0 1   HANG\n"
      "C 0.5 0 0   0 -1 0   0 0 1   CARRY\nEND_ATTACHMENT\n";
  const std::string hangs =
      "Mass = 800\nBEGIN_DOCKLIST\n0 0 1.6   0 0 1   0 1 0\nEND_DOCKLIST\n"
      "BEGIN_ATTACHMENT\nP 0 1 0   0 1 0   0 0 1   HANG\nEND_ATTACHMENT\n";
  const std::string probe =
      "Mass = 600\nBEGIN_ATTACHMENT\nP 0 0 0   0 1 0   0 0 1   HANG\nEND_ATTACHMENT\n";
  const std::string pusher =
      "Mass = 1000\nMaxMainThrust = 2000\nMEngineRef1 = 0.3 0.2 -1.5\n"
      "BEGIN_ATTACHMENT\nP 0 1 0   0 1 0   0 0 1   HANG\nEND_ATTACHMENT\n";
  const hulltest::TriangleMesh hull = hulltest::PrismHull(9.1, 2.1);
  return {
      {"Holder", BoxVertices(0.2, 0.2, 0.2), holder, {}},
      {"Block", BoxVertices(1, 1, 1.5), hangs, {}},
      {"Slab", BoxVertices(10, 0.1, 10), "Mass = 5000\n", {}},
      {"Dot", {{0, 0, 0}}, "Mass = 100\n", {}},
      {"Rod", {{0, 0, -1}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, "Mass = 100\n", {}},
      {"VEXA_Mockup", BoxVertices(1, 1, 1.5), "Mass = 500\n", {}},
      {"DravnetProbe", BoxVertices(1, 1, 1.5), probe, {}},
      {"Pusher", BoxVertices(1, 1, 1.5), pusher, {}},
      {"Hull", hull.vertices, "Mass = 9700\n", hull.triangles},
  };
}

PayloadScene::PayloadScene(const std::vector<ShipSpec>& ships,
                           const std::vector<ClassSpec>& classes) {
  for (const ClassSpec& c : classes) {
    std::string cfg = "ClassName = " + c.name + "\n";
    // Without vertices the class file gets no MeshName line and no mesh file is written.
    if (!c.vertices.empty()) {
      cfg += "MeshName = " + c.name + "\n";
      simtest::WriteFile(root_ / "meshes" / (c.name + ".msh"),
                         c.triangles.empty() ? PointMesh(c.vertices)
                                             : hulltest::MeshText({c.vertices, c.triangles}));
    }
    simtest::WriteFile(root_ / "config" / "vessels" / (c.name + ".cfg"), cfg + c.extraLines);
  }
  std::ostringstream scn;
  scn.precision(17);
  scn << "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51983.5\nEND_ENVIRONMENT\nBEGIN_SHIPS\n";
  // END follows s.lines directly, so lines that are not empty must close with a newline.
  for (const ShipSpec& s : ships) {
    scn << s.name << ":" << s.className << "\n  STATUS Orbiting Earth\n  RPOS " << s.pos.x << " "
        << s.pos.y << " " << s.pos.z << "\n  RVEL 0 0 0\n  AROT " << s.arot.x << " " << s.arot.y
        << " " << s.arot.z << "\n"
        << s.lines << "END\n";
  }
  scn << "END_SHIPS\n";
  simtest::WriteFile(root_ / "scene.scn", scn.str());

  sim::WorldDef def;
  def.dataRoot = root_.Path();
  def.moduleDir = root_.Path();
  def.gravity = false;  // free space: the scenes are about geometry, not orbits
  world_ = std::make_unique<sim::World>(def);
  world_->LoadScenario(root_ / "scene.scn");

  handler_ = std::make_unique<PayloadHandler>();
  // Own must be among the ships, or Vessel throws here and no scene is built.
  const VESSEL* own = Vessel("Own").Interface();
  handler_->AttachVessel(own->GetHandle());
  grapplePoint_ = own->CreateAttachment(false, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, "GR_PNT", false);
  handler_->SetGrapplePoint(grapplePoint_);
  // The array is bound once, before it holds a pose; SetEndEffector at the end fills it, and later
  // moves rewrite it without binding again.
  handler_->BindArm(EndEffectorView(armPoint_));
  handler_->SetScale(1.0);
  // Core is optional: in a scene without that ship the handler gets no core ship.
  if (sim::Vessel* core = world_->FindByName("Core")) handler_->BindCoreShip(core->Handle());
  SetEndEffector({0, 0, 0});
}

sim::Vessel& PayloadScene::Vessel(const std::string& name) {
  sim::Vessel* v = world_->FindByName(name);
  if (!v) throw std::runtime_error("no vessel " + name);
  return *v;
}

void PayloadScene::SetEndEffector(const VECTOR3& pos) {
  armPoint_[0] = pos;
  // These are points, not directions: the tips of unit vectors set at pos. For pos (1, 2, 3) they
  // are (1, 3, 3) and (1, 2, 4).
  armPoint_[1] = pos + VECTOR3{0, 1, 0};
  armPoint_[2] = pos + VECTOR3{0, 0, 1};
  const VESSEL* own = Vessel("Own").Interface();
  own->SetAttachmentParams(grapplePoint_, pos, {0, 1, 0}, {0, 0, 1});
}

}  // namespace payloadtest
