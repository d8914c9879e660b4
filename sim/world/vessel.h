// One vessel of the stand-in world: identity, its VESSEL interface (the module's object or
// a plain VESSEL4), rigid-body state, mass and shape, thrusters, attachment points, dock
// ports, beacons, the cockpit camera record and the scenario lines it keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/orbiter_types.h"
#include "sim/files/vessel_class.h"
#include "sim/visual/vessel_visual.h"
#include "sim/world/attachment.h"
#include "sim/world/rigid_body.h"
#include "sim/world/thruster.h"

class VESSEL;
class VESSEL2;
class VESSEL3;
struct BEACONLIGHTSPEC;

namespace sim {

class AttachmentGraph;
struct LoadedModule;

struct PropellantTank {
  double capacity = 0;  // kg
  double level = 1;     // 0..1 of the capacity
  double Mass() const { return capacity * level; }
};

struct DockPort {
  const DockDef* def = nullptr;  // the vessel class's, which outlives the vessel
  OBJHANDLE docked = nullptr;    // the vessel docked here (checked on use), or null
  int remotePort = -1;           // its port
};

// What the vessel asked of the cockpit camera.
struct CameraRecord {
  VECTOR3 offset{0, 0, 0};     // vessel frame, m
  VECTOR3 direction{0, 0, 1};  // default view direction, vessel frame, unit
  double tilt = 0;             // rad about the view direction
  int offsetCalls = 0;         // SetCameraOffset calls so far
  int directionCalls = 0;      // SetCameraDefaultDirection calls so far
};

// Physical definition, as set by the class and by the vessel's own calls.
struct VesselShape {
  double emptyMass = 1000;         // kg
  double size = 10;                // mean radius, m
  double clipRadius = 0;           // m; 0: none set
  VECTOR3 pmi{10, 10, 10};         // principal moments of inertia / mass, m^2
  double cw[4] = {0, 0, 0, 0};     // drag coefficients z+, z-, x, y
  VECTOR3 crossSections{0, 0, 0};  // m^2
  VECTOR3 rotDrag{0, 0, 0};
  VECTOR3 touchdown[3] = {{0, -1, 1}, {-1, -1, -1}, {1, -1, -1}};  // vessel frame, m
  bool transponder = false;
};

// Where the vessel flies (its STATUS): about a body, in whose gravity it moves while free,
// or landed on it, held where it is.
struct FlightStatus {
  bool landed = false;
  std::string body = "Earth";  // the reference body, as the body table spells it when looked up
  double gm = 0;               // that body's G M, m^3/s^2; 0 while gravity is off
  double radius = 0;           // that body's mean radius, m; 0 while gravity is off
};

// Generic scenario state that the stand-in does not simulate but writes back.
struct GenericState {
  std::optional<int> rcsMode, afcMode;  // RCSMODE, AFCMODE when read or set
  std::vector<std::string> keptLines;   // lines of a generic vessel not understood
};

class Vessel {
 public:
  // The vessel's state in space lives in `body` and `detail` (the world's pool), which it
  // marks live until it is destroyed.
  Vessel(std::string name, std::string className, OBJHANDLE handle, RigidBody& body,
         BodyDetail& detail);
  ~Vessel();
  Vessel(const Vessel&) = delete;
  Vessel& operator=(const Vessel&) = delete;

  // ---- identity
  const std::string& Name() const { return name_; }
  const std::string& ClassName() const { return className_; }
  OBJHANDLE Handle() const { return handle_; }
  // Null only while the vessel is being created or destroyed.
  VESSEL* Interface() const { return interface_; }
  // The callbacks of the interface; null while there is none (or for a bare VESSEL).
  VESSEL2* Callbacks() const { return callbacks_; }
  // Its head-up display callback; null for an interface below VESSEL3. Cast once, when the
  // interface is set: the focus vessel's is called every frame.
  VESSEL3* HudCallbacks() const { return hudCallbacks_; }
  bool IsModuleVessel() const { return module_ != nullptr; }
  const LoadedModule* Module() const { return module_; }
  VesselVisual& Visual() { return visual_; }

  // Interface ownership: a module's object (freed by its ovcExit) or our own VESSEL4.
  void SetModuleInterface(VESSEL* object, const LoadedModule* module);
  void SetOwnInterface(std::unique_ptr<VESSEL> object);
  // Takes the interface away for destruction: returns the module object (to hand to the
  // module's ovcExit) and forgets it; our own object is destroyed here.
  VESSEL* ReleaseInterface();

  // ---- state in space (global frame; angular velocity in the vessel frame)
  VECTOR3 GlobalPos() const { return body_.pos; }
  VECTOR3 GlobalVel() const { return body_.vel; }
  MATRIX3 Rotation() const { return detail_.rot; }     // vessel frame -> global frame
  VECTOR3 AngularVel() const { return detail_.avel; }  // rad/s
  void SetGlobalPos(const VECTOR3& p) { body_.pos = p; }
  void SetGlobalVel(const VECTOR3& v) { body_.vel = v; }
  void SetRotation(const MATRIX3& r) { detail_.rot = r; }
  void SetAngularVel(const VECTOR3& w) {
    detail_.avel = w;
    body_.Set(RigidBody::kSpinning, w.x != 0 || w.y != 0 || w.z != 0);
  }
  Pose GetPose() const { return {body_.pos, detail_.rot}; }
  const FlightStatus& Status() const { return status_; }
  void SetStatus(FlightStatus s);
  // The state itself, for the integrator; angular velocity and forces change through the
  // setters above, which keep its flags.
  RigidBody& Body() { return body_; }
  const RigidBody& Body() const { return body_; }

  // ---- definition and mass
  VesselShape& Shape() { return shape_; }
  const VesselShape& Shape() const { return shape_; }
  std::vector<PropellantTank>& Propellant() { return propellant_; }
  const std::vector<PropellantTank>& Propellant() const { return propellant_; }
  double Mass() const;  // empty mass plus propellant, kg

  // ---- thrusters, creation order, stored one after the other
  // Once, when the class is applied: thruster handles are addresses into this list. The
  // definitions are the class's and must outlive the vessel. The list itself is made when
  // a thruster is first asked for or set: most vessels of a big scene never fire one.
  void DefineThrusters(const std::vector<ThrusterDef>& defs);
  size_t ThrusterCount() const { return thrusterDefs_ ? thrusterDefs_->size() : 0; }
  // Inline, as FindThruster: modules ask for every thruster of a vessel every frame.
  const Thruster* ThrusterAt(size_t index) const;
  // Its definition (index below ThrusterCount()), without making the list: readers of
  // every vessel each frame leave a vessel that never fires without one.
  const ThrusterDef& ThrusterDefAt(size_t index) const { return (*thrusterDefs_)[index]; }
  // Its level (0 for a bad index), without making the list.
  double ThrusterLevel(size_t index) const;
  // Its index, or -1 unless th is one of this vessel's thrusters (th is not dereferenced).
  int ThrusterIndex(THRUSTER_HANDLE th) const;
  const Thruster* FindThruster(THRUSTER_HANDLE th) const;  // null unless one of this vessel's
  // As given; ignored for a bad index.
  void SetThrusterLevel(size_t index, double level);
  void SetGroupLevel(THGROUP_TYPE group, double level);
  // Whether some thruster has a level other than 0 (the others push nothing).
  bool Thrusting() const { return activeThrusters_ > 0; }

  // ---- forces for the coming integration, vessel frame
  void AddForce(const VECTOR3& force, const VECTOR3& at);
  VECTOR3 Force() const { return detail_.force; }    // N
  VECTOR3 Torque() const { return detail_.torque; }  // N m about the centre of mass
  void ClearForces();

  // ---- attachment points, each list in creation order (managed by AttachmentGraph)
  std::vector<std::unique_ptr<Attachment>>& Points(bool toParent) {
    return toParent ? toParent_ : toChild_;
  }
  const std::vector<std::unique_ptr<Attachment>>& Points(bool toParent) const {
    return toParent ? toParent_ : toChild_;
  }
  // The to-parent point that is attached, if any (kept by AttachmentGraph).
  Attachment* ParentLink() const { return parentLink_; }
  Vessel* Parent() const { return parentLink_ ? parentLink_->peer->owner : nullptr; }
  // Whether something hangs from one of its to-child points.
  bool HasChildren() const { return attachedChildren_ > 0; }

  // ---- dock ports, 0-based
  std::vector<DockPort>& Docks() { return docks_; }
  const std::vector<DockPort>& Docks() const { return docks_; }

  // ---- beacons: the specs stay the caller's
  std::vector<BEACONLIGHTSPEC*>& Beacons() { return beacons_; }
  const std::vector<BEACONLIGHTSPEC*>& Beacons() const { return beacons_; }

  CameraRecord& Camera() { return camera_; }
  const CameraRecord& Camera() const { return camera_; }

  GenericState& Generic() { return generic_; }
  const GenericState& Generic() const { return generic_; }

 private:
  std::string name_, className_;
  OBJHANDLE handle_;
  VESSEL* interface_ = nullptr;
  VESSEL2* callbacks_ = nullptr;
  VESSEL3* hudCallbacks_ = nullptr;
  std::unique_ptr<VESSEL> ownInterface_;
  const LoadedModule* module_ = nullptr;
  VesselVisual visual_;  // in the vessel itself: one heap block less for each

  RigidBody& body_;
  BodyDetail& detail_;
  FlightStatus status_;
  VesselShape shape_;
  std::vector<PropellantTank> propellant_;
  const std::vector<ThrusterDef>* thrusterDefs_ = nullptr;  // the class's; null: none defined
  // Empty until first needed, then one per definition, never resized (handles point in).
  mutable std::vector<Thruster> thrusters_;
  size_t activeThrusters_ = 0;  // thrusters with a level other than 0
  void MakeThrusters() const;
  std::vector<std::unique_ptr<Attachment>> toParent_, toChild_;
  friend class AttachmentGraph;  // keeps the two below as links come and go
  Attachment* parentLink_ = nullptr;
  size_t attachedChildren_ = 0;
  std::vector<DockPort> docks_;
  std::vector<BEACONLIGHTSPEC*> beacons_;
  CameraRecord camera_;
  GenericState generic_;
};

// Once made, the list holds every thruster of the class: its own length answers.
inline const Thruster* Vessel::ThrusterAt(size_t index) const {
  if (index < thrusters_.size()) return &thrusters_[index];
  if (index >= ThrusterCount()) return nullptr;
  MakeThrusters();
  return &thrusters_[index];
}

inline int Vessel::ThrusterIndex(THRUSTER_HANDLE th) const {
  if (th == nullptr || thrusters_.empty()) return -1;
  const auto at = reinterpret_cast<std::uintptr_t>(th);
  const auto first = reinterpret_cast<std::uintptr_t>(thrusters_.data());
  if (at < first) return -1;
  const std::uintptr_t offset = at - first;
  if (offset % sizeof(Thruster) != 0) return -1;
  const std::uintptr_t index = offset / sizeof(Thruster);
  return index < thrusters_.size() ? static_cast<int>(index) : -1;
}

// One unsigned comparison covers a handle below the list, past it and null alike (the
// difference wraps round to a large number); th is not dereferenced.
inline const Thruster* Vessel::FindThruster(THRUSTER_HANDLE th) const {
  const std::uintptr_t offset =
      reinterpret_cast<std::uintptr_t>(th) - reinterpret_cast<std::uintptr_t>(thrusters_.data());
  if (offset >= thrusters_.size() * sizeof(Thruster) || offset % sizeof(Thruster) != 0)
    return nullptr;
  return &thrusters_[offset / sizeof(Thruster)];
}

}  // namespace sim
