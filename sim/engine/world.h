// The stand-in simulator's world: vessels in index order, simulation time and the
// frame loop. The host functions act on the current world, which is explicit and
// resettable (tests build many worlds, one after the other).
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/orbiter_types.h"
#include "sim/base/diagnostics.h"
#include "sim/base/handles.h"
#include "sim/base/text_util.h"
#include "sim/engine/scenario_parse_context.h"
#include "sim/world/rigid_body.h"

class VESSEL2;

namespace sim {

class Vessel;
class Input;
class WindowService;
class MeshCache;
class ModuleRegistry;
class VesselClassRegistry;
class ScenarioDocument;
class AttachmentGraph;
class VisualMeshHandles;
class BodyTable;
class HudDisplay;
class ScenarioStream;
struct VesselClassDef;
struct ShipEntry;
struct BodyDef;

struct WorldDef {
  std::filesystem::path dataRoot;   // holds config/ and meshes/
  std::filesystem::path moduleDir;  // holds <Module>.so
  double mjd = 51983.5;             // start date
  // Free vessels move in the gravity of their reference bodies; false: free space for
  // every scenario this world loads (a scenario turns it off with "Gravity Off").
  bool gravity = true;
};

// Optional time spent in each phase of the last frames, for the benchmarks.
struct StepProfile {
  double input = 0, dynamics = 0, attachments = 0, hud = 0, postSteps = 0;  // s of wall time
};

class World {
 public:
  explicit World(WorldDef def);
  ~World();
  // The session's end, as the simulator's: every vessel goes, each module's object with it
  // (in index order, the focus first cleared). The world stays; the modules stay loaded.
  void EndVessels();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the host functions act on. Constructing a World makes it current;
  // destroying the current world leaves none.
  static World* Current() { return current_; }
  void MakeCurrent();

  const WorldDef& Def() const { return def_; }
  // <dataRoot>/meshes, made once: every vessel of a scene asks for its class's mesh there.
  const std::filesystem::path& MeshFolder() const { return meshFolder_; }

  // ---- vessels
  // Creates a vessel of a class (config/vessels/<Class>.cfg; a module class is driven
  // by its module) and runs its class capabilities. Throws sim::InputError.
  Vessel& CreateVessel(const std::string& name, const std::string& className);
  // Runs post-creation of a vessel created at run time.
  void FinishCreation(Vessel& v);
  bool DeleteVessel(OBJHANDLE h);
  size_t VesselCount() const;
  Vessel* VesselAt(size_t index) const;
  // Null for a stale or foreign handle. Inline: every host call resolves its handle.
  Vessel* Find(OBJHANDLE h) const;
  Vessel* FindByName(const std::string& name) const;  // without regard to case
  // Counts every vessel that came or went: a reader that finds the count it saw last may
  // keep what it found by name then.
  std::uint64_t NamesChanged() const { return namesChanged_; }
  // What a search over every vessel asks of each, from packed tables and without touching
  // the vessel itself: the handle in index order (null past the end), and the state in
  // space of a handle's vessel (null for a stale or foreign handle).
  OBJHANDLE HandleAt(size_t index) const {
    index += handleFront_;
    return index < handleOrder_.size() ? handleOrder_[index] : nullptr;
  }
  const RigidBody* BodyOf(OBJHANDLE h) const {
    // The slot index sits in the handle's low bits, plus one (a null handle wraps past every
    // slot); a slot holds the very handle of its live vessel, generation and tag included.
    const size_t slot = (reinterpret_cast<std::uintptr_t>(h) & kHandleIndexLimit) - size_t{1};
    if (slot >= slotHandles_.size() || slotHandles_[slot] != h) return nullptr;
    return &motion_.Get(slot);
  }
  // The vessels driven by a module, in index order (a subsequence of VesselAt's).
  const std::vector<Vessel*>& ModuleVessels() const { return moduleVessels_; }

  // ---- gravity
  // On unless the definition or the loaded scenario's environment turned it off. While on,
  // every orbiting vessel carries its body's G M; while off, bodies are not looked up.
  bool Gravity() const { return gravity_; }
  // The body of that name (without regard to case) in <dataRoot>/config/bodies.cfg, read
  // on first use (throws InputError for a malformed table); null for an unknown body.
  const BodyDef* FindBody(std::string_view name);
  std::filesystem::path BodyFile() const { return def_.dataRoot / "config" / "bodies.cfg"; }

  // ---- scenario files (throw sim::InputError with file:line)
  void LoadScenario(const std::filesystem::path& file);
  // The same from text; fileName names it in messages.
  void LoadScenarioText(std::string_view text, const std::string& fileName);
  // Writes to a temporary file beside the target and renames it over the target.
  void SaveScenario(const std::filesystem::path& file);
  // The text a save writes.
  std::string ScenarioText();
  const ScenarioDocument& Document() const { return *document_; }

  // ---- time and the frame loop
  double SimTime() const { return simt_; }
  double SimStep() const { return simdt_; }
  double Mjd() const { return mjd_; }
  // One frame: input, dynamics, attachments, the focus vessel's HUD, post-steps.
  // Only vessels driven by a module are called (in index order): a generic vessel's
  // callbacks do nothing.
  void Step(double dt);
  const StepProfile& Profile() const { return profile_; }

  // ---- focus
  Vessel* Focus() const { return focus_; }
  void SetFocus(Vessel* v);

  Input& GetInput() { return *input_; }
  WindowService& Windows() { return *windows_; }
  MeshCache& Meshes() { return *meshes_; }
  // Handles of the meshes of vessels' visuals.
  VisualMeshHandles& MeshHandles() { return *meshHandles_; }
  ModuleRegistry& Modules() { return *modules_; }
  VesselClassRegistry& Classes() { return *classes_; }
  // The focus vessel's head-up display, its drawing tools and the MFD modes.
  HudDisplay& Hud() { return *hud_; }

  // Warnings where the simulator would carry on (unknown lines, missing meshes...).
  Diagnostics& Warnings() { return warnings_; }

  // ---- attachment points and links of every vessel
  AttachmentGraph& Attachments() { return *attachments_; }
  // Docks two vessels' ports to each other (both sides' status); false if either is stale
  // or a port is out of range or taken.
  bool Dock(OBJHANDLE a, int portA, OBJHANDLE b, int portB);

  // ---- file handles: the streams open while a vessel reads or writes its block
  void OpenStream(ScenarioStream& s);
  void CloseStream(ScenarioStream& s);
  ScenarioStream* ResolveStream(FILEHANDLE h) const;  // null unless open
  // The status pointer of the block being read, or null for anything else.
  ScenarioParseContext* ResolveParseContext(void* status) const;

  // ---- camera: internal (cockpit) unless the scenario's camera block says "MODE Extern"
  bool CameraInternal() const { return cameraInternal_; }
  void SetCameraInternal(bool internal) { cameraInternal_ = internal; }
  // How far the operator has turned the cockpit view from the vessel's default direction:
  // azimuth to the right and elevation up, degrees.
  struct ViewTurn {
    double azimuthDeg = 0, elevationDeg = 0;
  };
  const ViewTurn& GetViewTurn() const { return viewTurn_; }
  void SetViewTurn(ViewTurn turn) { viewTurn_ = turn; }

  // Wall time per phase of the last frame into Profile(); off by default.
  void EnableProfile(bool on) { profiling_ = on; }
  uint16_t Tag() const { return tag_; }

 private:
  static inline World* current_ = nullptr;
  WorldDef def_;
  std::filesystem::path meshFolder_;
  double simt_ = 0, simdt_ = 0, mjd_ = 0;
  double mjdAtZero_ = 0;  // date at simulation time 0: mjd = mjdAtZero_ + simt / 86400
  std::unique_ptr<Input> input_;
  std::unique_ptr<WindowService> windows_;
  std::unique_ptr<MeshCache> meshes_;
  std::unique_ptr<ModuleRegistry> modules_;
  std::unique_ptr<VesselClassRegistry> classes_;
  std::unique_ptr<ScenarioDocument> document_;
  std::unique_ptr<HudDisplay> hud_;
  RigidBodyPool motion_;  // by slot: every vessel's state in space
  struct Slot {
    std::unique_ptr<Vessel> vessel;
    uint32_t generation = 0;
  };
  std::vector<Slot> slots_;  // handle index -> vessel; a freed slot bumps its generation
  std::vector<uint32_t> freeSlots_;
  uint16_t tag_ = 0;  // in every handle this world issues
  std::unique_ptr<AttachmentGraph> attachments_;
  std::unique_ptr<VisualMeshHandles> meshHandles_;
  std::vector<ScenarioStream*> openStreams_;
  ScenarioParseContext* activeParse_ = nullptr;
  bool cameraInternal_ = true;
  bool gravity_ = true;
  std::unique_ptr<BodyTable> bodies_;  // read on first use
  ViewTurn viewTurn_;
  // Whether each class's mesh file exists, looked up once.
  std::unordered_map<const VesselClassDef*, bool> classMeshFound_;
  bool profiling_ = false;
  // Index order. A deque, so that tearing a world down from its first vessel stays linear.
  std::deque<Vessel*> ordered_;
  // The handles of ordered_ from handleOrder_[handleFront_] on, in the same order: a vessel
  // leaving the front (as a world is torn down) only moves the front.
  std::vector<OBJHANDLE> handleOrder_;
  size_t handleFront_ = 0;
  std::vector<OBJHANDLE> slotHandles_;  // by slot: its live vessel's handle, or null
  void EraseFromOrder(size_t position);
  // The vessels driven by a module, in index order: only their callbacks do anything.
  std::vector<Vessel*> moduleVessels_;
  std::vector<OBJHANDLE> stepVessels_;  // this frame's module vessels; kept to spare allocations
  // Names without regard to case; each key views its vessel's own (unchanging) name.
  std::unordered_map<std::string_view, Vessel*, NoCaseHash, NoCaseEqual> byName_;
  std::uint64_t namesChanged_ = 0;
  Vessel* focus_ = nullptr;
  StepProfile profile_;
  Diagnostics warnings_;

  void ApplyClass(Vessel& v, const VesselClassDef& def, const std::filesystem::path& cfg);
  void DestroyVessel(Vessel& v);
  // Debug builds: slots, index order, names and module vessels agree.
  void CheckVesselTables() const;
  void Undock(Vessel& v);
  void LoadVesselState(Vessel& v, const ShipEntry& ship, const std::string& file,
                       ScenarioParseContext& ctx);
  // A link whose child-side point the child does not have yet, kept for after
  // post-creation: such a point is made at run time by the vessel that holds the child.
  struct DeferredLink {
    OBJHANDLE child;
    std::string file;
    PendingLink link;
  };
  std::vector<DeferredLink> ResolveLinks(const std::vector<ScenarioParseContext>& contexts);
  void ResolveDeferredLinks(const std::vector<DeferredLink>& links);
  const BodyTable& Bodies();
  void CheckStartInOrbit(const Vessel& v, const ShipEntry& ship, ScenarioParseContext& ctx) const;
  void LoadDocument(ScenarioDocument doc, const std::string& fileName);
  std::vector<OBJHANDLE> Snapshot() const;
  void ListStepVessels();
  void CallPostSteps(double dt);
  void KeepWithinLimits();
  void StopAtLimit(Vessel& v);
  // The frame's input (defined in world_input.cpp).
  void DeliverInput();
  VESSEL2* KeyTaker() const;
};

inline Vessel* World::Find(OBJHANDLE h) const {
  auto id = FromHandle(h);
  if (!id || id->worldTag != tag_ || id->index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[id->index];
  return slot.generation == id->generation ? slot.vessel.get() : nullptr;
}

}  // namespace sim
