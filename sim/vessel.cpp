/*
 * Manages a vessel's interface object, thrusters, mass and force sums. Both setters replace
 * interface, callbacks and module together and drop any object the vessel owned before. Forces and
 * torques add up until ClearForces zeroes them.
 */
#include "sim/vessel.h"

#include <algorithm>

#include "host/vessel.h"
#include "sim/vessel_visual.h"

namespace sim {

Vessel::Vessel(std::string name, std::string className, OBJHANDLE handle)
    : name_(std::move(name)),
      className_(std::move(className)),
      handle_(handle),
      visual_(std::make_unique<VesselVisual>()) {}

Vessel::~Vessel() = default;

void Vessel::SetModuleInterface(VESSEL* object, const LoadedModule* module) {
  ownInterface_.reset();
  interface_ = object;
  callbacks_ = dynamic_cast<VESSEL2*>(object);
  module_ = module;
}

void Vessel::SetOwnInterface(std::unique_ptr<VESSEL> object) {
  ownInterface_ = std::move(object);
  interface_ = ownInterface_.get();
  callbacks_ = dynamic_cast<VESSEL2*>(interface_);
  module_ = nullptr;
}

VESSEL* Vessel::ReleaseInterface() {
  // Must come before ownInterface_ is reset, as that pointer alone tells the vessel's own object
  // from a module's.
  VESSEL* moduleObject = ownInterface_ ? nullptr : interface_;
  interface_ = nullptr;
  callbacks_ = nullptr;
  ownInterface_.reset();
  return moduleObject;
}

double Vessel::Mass() const {
  double m = shape_.emptyMass;
  for (const PropellantTank& t : propellant_) m += t.Mass();
  return m;
}

Thruster& Vessel::AddThruster(const ThrusterDef& def) {
  // Each thruster has its own allocation because its address is its handle, which must survive
  // growth of the list.
  thrusters_.push_back(std::make_unique<Thruster>(Thruster{def, 0.0}));
  return *thrusters_.back();
}

Thruster* Vessel::ThrusterAt(size_t index) const {
  return index < thrusters_.size() ? thrusters_[index].get() : nullptr;
}

Thruster* Vessel::FindThruster(THRUSTER_HANDLE th) const {
  if (th == nullptr) return nullptr;
  // Only addresses are compared, so th is never dereferenced and a foreign handle gives null.
  for (const auto& t : thrusters_) {
    if (t->Handle() == th) return t.get();
  }
  return nullptr;
}

void Vessel::SetGroupLevel(THGROUP_TYPE group, double level) {
  for (const auto& t : thrusters_) {
    if (t->def.group == group) t->level = level;
  }
}

void Vessel::AddForce(const VECTOR3& force, const VECTOR3& at) {
  force_ += force;
  // The lever arm crossed with the force: 10 N along z at x = 2 m adds -20 N m about y.
  torque_ += crossp(at, force);
}

void Vessel::ClearForces() {
  force_ = {0, 0, 0};
  torque_ = {0, 0, 0};
}

Attachment* Vessel::ParentLink() const {
  for (const auto& a : toParent_) {
    if (a->peer != nullptr) return a.get();
  }
  return nullptr;
}

Vessel* Vessel::Parent() const {
  Attachment* link = ParentLink();
  return link ? link->peer->owner : nullptr;
}

}  // namespace sim
