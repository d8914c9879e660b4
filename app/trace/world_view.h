// What the command line reads of the stand-in's world: arms through their module's
// read-only export, and the per-vessel record of the trace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/trace/arm_state.h"
#include "app/trace/trace_writer.h"
#include "host/arm_record.h"

namespace sim {
class World;
class Vessel;
struct LoadedModule;
}  // namespace sim

namespace app {

// A module-driven vessel of class VEXA.
bool IsArm(const sim::Vessel& v);

// The name under which an arm module exports its read-only state (host/arm_record.h).
constexpr const char* kReadArmStateExport = "vexaReadArmState";

// An arm's state through its module's read-only export, which changes nothing. None for a
// vessel that is not an arm, or whose module lacks the export or does not know the vessel.
std::optional<ArmState> ReadArmState(const sim::Vessel& v);
// The same into a state of an earlier frame; false (and into unchanged or partly
// refilled) where the above gives none.
bool ReadArmState(const sim::Vessel& v, ArmState& into);
// ReadArmState for every frame of a run: the export is looked up once per module.
class ArmReader {
 public:
  bool Read(const sim::Vessel& v, ArmState& into);
  // The parts of the record (VEXA_SKIP_* of host/arm_record.h) that the states read from now
  // on need not hold: a module that knows them leaves them out, and they read as empty.
  void Skip(unsigned parts) { record_.skipped = skipped_ = parts; }

 private:
  const sim::LoadedModule* module_ = nullptr;  // whose export read_ is
  VexaReadArmStateFn read_ = nullptr;
  // The record the export writes, zeroed once for each module: one that knows a shorter
  // record writes the same part of it every time, and the rest reads as zero.
  VexaArmRecord record_{};
  unsigned skipped_ = 0;
};

// What the world knows of an arm's core ship and payload: their masses.
void AddMasses(const sim::World& world, ArmState& state);
// AddMasses for every frame of a run in one world: a vessel found by name is looked up
// again only when the name changes or vessels have come or gone since.
class MassReader {
 public:
  void Add(const sim::World& world, ArmState& state);

 private:
  struct Named {
    std::string name;
    const sim::Vessel* vessel = nullptr;  // none of that name
  };
  const sim::Vessel* Find(const sim::World& world, Named& named, const std::string& name);
  const sim::World* world_ = nullptr;
  std::uint64_t names_ = 0;  // the world's NamesChanged() when core_ and payload_ were found
  Named core_, payload_;
};

TraceVessel TraceOf(sim::Vessel& v, std::optional<ArmState> arm);
// The same into a record of an earlier frame, whose lists and strings keep their storage.
void FillTrace(TraceVessel& into, sim::Vessel& v, const ArmState* arm);

// The vessel whose module object is this dialog context, if any.
const sim::Vessel* VesselOfContext(sim::World& world, const void* context);

}  // namespace app
