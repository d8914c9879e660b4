// Vessel class definitions, read from <dataRoot>/config/vessels/<Class>.cfg. Every field
// has a documented default and unit; the reader names the file and line of a bad value.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/orbiter_types.h"

namespace sim {

struct ThrusterDef {
  VECTOR3 pos{0, 0, 0};  // thrust reference point, vessel frame, m
  VECTOR3 dir{0, 0, 1};  // unit thrust direction, vessel frame (force on the vessel)
  double maxThrust = 0;  // N, vacuum
  THGROUP_TYPE group = THGROUP_MAIN;
};

struct DockDef {
  VECTOR3 pos{0, 0, 0};           // vessel frame, m
  VECTOR3 dir{0, 0, 1};           // approach direction, vessel frame, unit
  VECTOR3 rot{0, 1, 0};           // longitudinal alignment, vessel frame, unit
  std::optional<int> idsChannel;  // docking-approach transmitter channel, if given
};

struct AttachmentDef {
  bool toParent = false;  // P: this vessel is the child; C: a point for children
  VECTOR3 pos{0, 0, 0};   // vessel frame, m
  VECTOR3 dir{0, 0, 1};   // vessel frame, unit
  VECTOR3 rot{0, 1, 0};   // vessel frame, unit, normal to dir
  std::string id;         // at most 8 characters
};

struct VesselClassDef {
  std::filesystem::path file;      // where it was read from
  std::string className;           // ClassName key (informative; the scenario names the class)
  std::string module;              // Module key; empty for a generic vessel
  std::string meshName;            // MeshName, relative to meshes/, without ".msh"; may be empty
  double mass = 1000;              // empty mass, kg (> 0)
  double size = 10;                // mean radius, m (> 0)
  VECTOR3 pmi{10, 10, 10};         // principal moments of inertia / mass, m^2 (>= 0)
  std::vector<double> propellant;  // tank capacities, kg, in PropellantResource order
  std::vector<ThrusterDef> thrusters;      // creation order: main, retro, hover, attitude groups
  std::vector<DockDef> docks;              // 0-based dock ports
  std::vector<AttachmentDef> attachments;  // P and C points in file order

  bool IsModuleClass() const { return !module.empty(); }
};

// Reads a class file; throws InputError "file:line: what" for a malformed line.
// Unknown keys are ignored; END_PARSE ends the file.
VesselClassDef ReadVesselClass(const std::filesystem::path& file);
VesselClassDef ParseVesselClass(std::string_view text, const std::filesystem::path& file);

}  // namespace sim
