// One vessel of the stand-in world: identity, its VESSEL interface (the module's object or
// a plain VESSEL4), rigid-body state, mass and shape, thrusters, attachment points, dock
// ports, beacons, the cockpit camera record and the scenario lines it keeps.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/orbiter_types.h"
#include "sim/attachment.h"
#include "sim/thruster.h"
#include "sim/vessel_class.h"

class VESSEL;
class VESSEL2;
struct BEACONLIGHTSPEC;

namespace sim {

class VesselVisual;
struct LoadedModule;

struct PropellantTank {
  double capacity = 0;  // kg
  double level = 1;     // 0..1 of the capacity
  double Mass() const { return capacity * level; }
};

struct DockPort {
  DockDef def;
  OBJHANDLE docked = nullptr;  // the vessel docked here (checked on use), or null
  int remotePort = -1;         // its port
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
};

// Generic scenario state that the stand-in does not simulate but writes back.
struct GenericState {
  std::optional<int> rcsMode, afcMode;    // RCSMODE, AFCMODE when read or set
  std::vector<std::string> keptLines;     // lines of a generic vessel not understood
};

class Vessel {
 public:
  Vessel(std::string name, std::string className, OBJHANDLE handle);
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
  bool IsModuleVessel() const { return module_ != nullptr; }
  const LoadedModule* Module() const { return module_; }
  VesselVisual& Visual() { return *visual_; }

  // Interface ownership: a module's object (freed by its ovcExit) or our own VESSEL4.
  void SetModuleInterface(VESSEL* object, const LoadedModule* module);
  void SetOwnInterface(std::unique_ptr<VESSEL> object);
  // Takes the interface away for destruction: returns the module object (to hand to the
  // module's ovcExit) and forgets it; our own object is destroyed here.
  VESSEL* ReleaseInterface();

  // ---- state in space (global frame; angular velocity in the vessel frame)
  VECTOR3 GlobalPos() const { return pos_; }
  VECTOR3 GlobalVel() const { return vel_; }
  MATRIX3 Rotation() const { return rot_; }     // vessel frame -> global frame
  VECTOR3 AngularVel() const { return avel_; }  // rad/s
  void SetGlobalPos(const VECTOR3& p) { pos_ = p; }
  void SetGlobalVel(const VECTOR3& v) { vel_ = v; }
  void SetRotation(const MATRIX3& r) { rot_ = r; }
  void SetAngularVel(const VECTOR3& w) { avel_ = w; }
  Pose GetPose() const { return {pos_, rot_}; }
  const FlightStatus& Status() const { return status_; }
  void SetStatus(FlightStatus s) { status_ = std::move(s); }

  // ---- definition and mass
  VesselShape& Shape() { return shape_; }
  const VesselShape& Shape() const { return shape_; }
  std::vector<PropellantTank>& Propellant() { return propellant_; }
  const std::vector<PropellantTank>& Propellant() const { return propellant_; }
  double Mass() const;  // empty mass plus propellant, kg

  // ---- thrusters, creation order
  Thruster& AddThruster(const ThrusterDef& def);
  size_t ThrusterCount() const { return thrusters_.size(); }
  Thruster* ThrusterAt(size_t index) const;
  Thruster* FindThruster(THRUSTER_HANDLE th) const;  // null unless one of this vessel's
  void SetGroupLevel(THGROUP_TYPE group, double level);

  // ---- forces for the coming integration, vessel frame
  void AddForce(const VECTOR3& force, const VECTOR3& at);
  VECTOR3 Force() const { return force_; }    // N
  VECTOR3 Torque() const { return torque_; }  // N m about the centre of mass
  void ClearForces();

  // ---- attachment points, each list in creation order (managed by AttachmentGraph)
  std::vector<std::unique_ptr<Attachment>>& Points(bool toParent) {
    return toParent ? toParent_ : toChild_;
  }
  const std::vector<std::unique_ptr<Attachment>>& Points(bool toParent) const {
    return toParent ? toParent_ : toChild_;
  }
  Attachment* ParentLink() const;  // the to-parent point that is attached, if any
  Vessel* Parent() const;          // parent vessel, or null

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
  std::unique_ptr<VESSEL> ownInterface_;
  const LoadedModule* module_ = nullptr;
  std::unique_ptr<VesselVisual> visual_;

  VECTOR3 pos_{0, 0, 0}, vel_{0, 0, 0}, avel_{0, 0, 0};
  MATRIX3 rot_{1, 0, 0, 0, 1, 0, 0, 0, 1};
  FlightStatus status_;
  VesselShape shape_;
  std::vector<PropellantTank> propellant_;
  std::vector<std::unique_ptr<Thruster>> thrusters_;
  VECTOR3 force_{0, 0, 0}, torque_{0, 0, 0};
  std::vector<std::unique_ptr<Attachment>> toParent_, toChild_;
  std::vector<DockPort> docks_;
  std::vector<BEACONLIGHTSPEC*> beacons_;
  CameraRecord camera_;
  GenericState generic_;
};

}  // namespace sim
