/*
 * Changes a vessel's state and keeps the flags of its pool entry in step, since the frame loop
 * decides from those flags alone whether gravity is all that acts. AddForce and SetThrusterLevel
 * can take a vessel off the coasting path; ClearForces and setting the last active thruster to 0
 * undo their flags. The code also switches the vessel between a module's interface and its own,
 * and builds the thruster list on first use.
 */
#include "sim/world/vessel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "host/vessel.h"
#include "sim/base/assert.h"
#include "sim/visual/vessel_visual.h"

namespace sim {

Vessel::Vessel(std::string name, std::string className, OBJHANDLE handle, RigidBody& body,
               BodyDetail& detail)
    : name_(std::move(name)),
      className_(std::move(className)),
      handle_(handle),
      body_(body),
      detail_(detail) {
  body_ = RigidBody{};
  body_.flags = RigidBody::kLive;
  detail_ = BodyDetail{};
  detail_.owner = this;
}

Vessel::~Vessel() {
  // Without kLive, ForEachLive passes over the slot, so the cleared owner pointer is not followed.
  body_ = RigidBody{};
  detail_ = BodyDetail{};
}

void Vessel::SetStatus(FlightStatus s) {
  status_ = std::move(s);
  body_.gm = status_.gm;
  // Rounded up: the frame's quick test must not miss a vessel below the exact radius.
  body_.surface =
      status_.radius > 0 ? std::nextafter(static_cast<float>(status_.radius), HUGE_VALF) : 0.0f;
  body_.Set(RigidBody::kLanded, status_.landed);
}

void Vessel::SetModuleInterface(VESSEL* object, const LoadedModule* module) {
  ownInterface_.reset();
  interface_ = object;
  callbacks_ = dynamic_cast<VESSEL2*>(object);
  hudCallbacks_ = dynamic_cast<VESSEL3*>(object);
  module_ = module;
}

void Vessel::SetOwnInterface(std::unique_ptr<VESSEL> object) {
  ownInterface_ = std::move(object);
  interface_ = ownInterface_.get();
  callbacks_ = dynamic_cast<VESSEL2*>(interface_);
  hudCallbacks_ = dynamic_cast<VESSEL3*>(interface_);
  module_ = nullptr;
}

VESSEL* Vessel::ReleaseInterface() {
  VESSEL* moduleObject = ownInterface_ ? nullptr : interface_;
  interface_ = nullptr;
  callbacks_ = nullptr;
  hudCallbacks_ = nullptr;
  // Destroyed last, when Interface() and the callbacks already answer null.
  ownInterface_.reset();
  return moduleObject;
}

double Vessel::Mass() const {
  double m = shape_.emptyMass;
  for (const PropellantTank& t : propellant_) m += t.Mass();
  return m;
}

void Vessel::DefineThrusters(const std::vector<ThrusterDef>& defs) {
  VEXA_ASSERT(thrusterDefs_ == nullptr, "thruster handles are addresses into the list");
  thrusterDefs_ = &defs;
  activeThrusters_ = 0;
}

void Vessel::MakeThrusters() const {
  if (!thrusters_.empty() || thrusterDefs_ == nullptr) return;
  // Reserved in full, so that filling the list does not move thrusters.
  thrusters_.reserve(thrusterDefs_->size());
  for (const ThrusterDef& d : *thrusterDefs_) thrusters_.push_back(Thruster{d, 0.0});
}

double Vessel::ThrusterLevel(size_t index) const {
  // A list not made yet also answers 0, the level its thrusters start with.
  return index < thrusters_.size() ? thrusters_[index].level : 0.0;
}

void Vessel::SetThrusterLevel(size_t index, double level) {
  if (index >= ThrusterCount()) return;
  MakeThrusters();
  double& at = thrusters_[index].level;
  // The old level leaves the count and the new one enters it: 0.5 to 0.8 changes nothing, 0.8 to 0
  // takes one off.
  if (at != 0) --activeThrusters_;
  if (level != 0) ++activeThrusters_;
  at = level;
  body_.Set(RigidBody::kThrusting, activeThrusters_ > 0);
}

void Vessel::SetGroupLevel(THGROUP_TYPE group, double level) {
  for (size_t i = 0; i < ThrusterCount(); ++i) {
    if ((*thrusterDefs_)[i].group == group) SetThrusterLevel(i, level);
  }
}

void Vessel::AddForce(const VECTOR3& force, const VECTOR3& at) {
  detail_.force += force;
  detail_.torque += crossp(at, force);
  // Set even for a zero force; the next StepBodies clears it again through ClearForces.
  body_.flags |= RigidBody::kPushed;
}

void Vessel::ClearForces() {
  if (!(body_.flags & RigidBody::kPushed)) return;  // nothing was added
  detail_.force = {0, 0, 0};
  detail_.torque = {0, 0, 0};
  body_.Set(RigidBody::kPushed, false);
}

}  // namespace sim
