#include "sim/engine/world.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

#include "host/vessel.h"
#include "sim/base/assert.h"
#include "sim/base/file_io.h"
#include "sim/base/handles.h"
#include "sim/base/text_util.h"
#include "sim/engine/module_registry.h"
#include "sim/engine/scenario_io.h"
#include "sim/engine/scenario_parse_context.h"
#include "sim/files/scenario_document.h"
#include "sim/files/scenario_stream.h"
#include "sim/files/vessel_class_registry.h"
#include "sim/hud/hud_display.h"
#include "sim/input/input.h"
#include "sim/visual/mesh_cache.h"
#include "sim/visual/vessel_visual.h"
#include "sim/visual/visual_mesh_handles.h"
#include "sim/windows/window_service.h"
#include "sim/world/attachment_graph.h"
#include "sim/world/body_table.h"
#include "sim/world/dynamics.h"
#include "sim/world/vessel.h"

namespace sim {

namespace {

// Every world gets its own tag, so a handle kept from an earlier world never resolves.
uint16_t NextWorldTag() {
  static std::atomic<uint32_t> counter{0};
  return static_cast<uint16_t>(counter.fetch_add(1) + 1);
}

constexpr size_t kMaxVesselName = 255;

// The HUD mode of a scenario's "BEGIN_HUD ... TYPE Orbit" line.
std::optional<int> HudModeNamed(const std::string& type) {
  if (EqualsNoCase(type, "Orbit")) return HUD_ORBIT;
  if (EqualsNoCase(type, "Surface")) return HUD_SURFACE;
  if (EqualsNoCase(type, "Docking")) return HUD_DOCKING;
  return std::nullopt;
}

// Seconds of wall time spent in a phase, added to a profile field when profiling.
class PhaseTimer {
 public:
  PhaseTimer(bool on, double& into) : on_(on), into_(into) {
    if (on_) start_ = std::chrono::steady_clock::now();
  }
  ~PhaseTimer() {
    if (on_) {
      into_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
  }

 private:
  bool on_;
  double& into_;
  std::chrono::steady_clock::time_point start_;
};

// Registers a stream as an open FILEHANDLE for as long as it is in use.
class OpenStreamScope {
 public:
  OpenStreamScope(World& w, ScenarioStream& s) : w_(w), s_(s) { w_.OpenStream(s_); }
  ~OpenStreamScope() { w_.CloseStream(s_); }

 private:
  World& w_;
  ScenarioStream& s_;
};

}  // namespace

World::World(WorldDef def)
    : def_(std::move(def)),
      meshFolder_(def_.dataRoot / "meshes"),
      mjd_(def_.mjd),
      mjdAtZero_(def_.mjd),
      input_(std::make_unique<Input>()),
      windows_(std::make_unique<WindowService>()),
      meshes_(std::make_unique<MeshCache>()),
      modules_(std::make_unique<ModuleRegistry>(def_.moduleDir, def_.dataRoot, warnings_)),
      classes_(std::make_unique<VesselClassRegistry>(def_.dataRoot)),
      document_(std::make_unique<ScenarioDocument>(ScenarioDocument::Blank(def_.mjd))),
      hud_(std::make_unique<HudDisplay>()),
      tag_(NextWorldTag()),
      attachments_(std::make_unique<AttachmentGraph>(tag_)),
      meshHandles_(std::make_unique<VisualMeshHandles>(tag_)),
      gravity_(def_.gravity) {
  // A module's dialogs and images come from its own resource script.
  windows_->SetResourceProvider([this](HINSTANCE h) -> std::shared_ptr<const ResourceScript> {
    const LoadedModule* m = modules_->FromInstance(h);
    return m ? m->resources : nullptr;
  });
  MakeCurrent();
}

World::~World() {
  // The world acts as current while its vessels and modules go, so that their callbacks
  // reach it.
  World* previous = current_;
  EndVessels();
  current_ = this;
  modules_->Shutdown();
  current_ = (previous == this) ? nullptr : previous;
}

// A vessel's handle is stale before the next one is destroyed.
void World::EndVessels() {
  World* previous = current_;
  current_ = this;
  focus_ = nullptr;
  while (!ordered_.empty()) DestroyVessel(*ordered_.front());
  current_ = previous;
}

void World::MakeCurrent() { current_ = this; }

// ---- vessels -----------------------------------------------------------------------

Vessel& World::CreateVessel(const std::string& name, const std::string& className) {
  auto fail = [&](const std::string& what) -> Vessel& {
    throw InputError({"vessel '" + name + "'", 0, what});
  };
  if (Trim(name).empty() || Trim(name).size() != name.size()) {
    return fail("a vessel name must not be empty or begin or end with blanks");
  }
  if (name.size() > kMaxVesselName) return fail("vessel name longer than 255 characters");
  attachments_->Unsettle();  // its state is set from outside the graph
  if (FindByName(name) != nullptr) return fail("a vessel of that name exists already");
  const VesselClassDef* def = classes_->Find(className);
  if (def == nullptr) {
    throw InputError({(classes_->Folder() / (className + ".cfg")).string(), 0,
                      "no vessel class '" + className + "' (no such file)"});
  }
  FlightStatus status;  // orbiting Earth until its scenario block says otherwise
  if (gravity_) {
    const BodyDef* earth = FindBody(status.body);
    if (earth == nullptr) {
      throw InputError({BodyFile().string(), 0,
                        "no body '" + status.body + "', where new vessels start" +
                            (Bodies().Empty() ? " (the table is missing or empty)" : "")});
    }
    status.gm = earth->gm;
    status.radius = earth->radius;
  }
  const LoadedModule* module = def->IsModuleClass() ? &modules_->Use(def->module) : nullptr;

  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
    VEXA_ASSERT(!slots_[index].vessel, "a free slot holds no vessel");
  } else {
    if (slots_.size() >= kHandleIndexLimit) return fail("too many vessels");
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  OBJHANDLE handle = ToHandle<OBJHANDLE>({index, slots_[index].generation, tag_});
  slots_[index].vessel =
      std::make_unique<Vessel>(name, className, handle, motion_.At(index), motion_.DetailAt(index));
  Vessel& v = *slots_[index].vessel;
  v.SetStatus(std::move(status));
  ordered_.push_back(&v);
  handleOrder_.push_back(handle);
  if (slotHandles_.size() <= index) slotHandles_.resize(index + 1, nullptr);
  slotHandles_[index] = handle;
  byName_.emplace(v.Name(), &v);
  ++namesChanged_;
  CheckVesselTables();

  try {
    if (module != nullptr) {
      VESSEL* object = module->exports.ovcInit(handle, 1);
      if (object == nullptr)
        throw InputError({module->name, 0, "ovcInit made no vessel for '" + name + "'"});
      v.SetModuleInterface(object, module);
      moduleVessels_.push_back(&v);
    } else {
      v.SetOwnInterface(std::make_unique<VESSEL4>(handle, 1));
    }
    ApplyClass(v, *def, def->file);
  } catch (...) {
    DestroyVessel(v);
    throw;
  }
  return v;
}

void World::ApplyClass(Vessel& v, const VesselClassDef& def, const std::filesystem::path& cfg) {
  VesselShape& shape = v.Shape();
  shape.emptyMass = def.mass;
  shape.size = def.size;
  shape.pmi = def.pmi;
  for (double capacity : def.propellant) v.Propellant().push_back({capacity, 1.0});
  v.DefineThrusters(def.thrusters);
  v.Docks().reserve(def.docks.size());
  for (const DockDef& d : def.docks) v.Docks().push_back({&d, nullptr, -1});
  for (const AttachmentDef& a : def.attachments) {
    attachments_->Create(v, a.toParent, a.pos, a.dir, a.rot, a.id, false);
  }
  if (!def.meshName.empty()) {
    // Looked up once per class: the files do not change under a running world.
    auto [found, first] = classMeshFound_.try_emplace(&def, false);
    if (first)
      found->second = FindFileNoCase(def_.dataRoot / "meshes", def.meshName + ".msh").has_value();
    if (found->second) {
      v.Interface()->AddMesh(def.meshName.c_str());
    } else {
      std::string shown = def.meshName;
      std::replace(shown.begin(), shown.end(), '\\', '/');
      warnings_.Add({cfg.string(), 0,
                     "mesh '" + shown + "' not found under " + (def_.dataRoot / "meshes").string() +
                         "; the vessel has no mesh"});
    }
  }
  if (VESSEL2* callbacks = v.Callbacks()) {
    ScenarioStream cfgStream = ScenarioStream::Reader({});
    OpenStreamScope open(*this, cfgStream);
    callbacks->clbkSetClassCaps(cfgStream.Handle());
  }
}

void World::FinishCreation(Vessel& v) {
  if (Find(v.Handle()) != &v) return;
  if (VESSEL2* callbacks = v.Callbacks()) callbacks->clbkPostCreation();
}

// Docking is mutual (Dock sets both sides), so the vessels docked to v are found at v's
// own ports.
void World::Undock(Vessel& v) {
  const OBJHANDLE h = v.Handle();
  for (DockPort& own : v.Docks()) {
    if (Vessel* other = Find(own.docked)) {
      for (DockPort& port : other->Docks()) {
        if (port.docked == h) {
          port.docked = nullptr;
          port.remotePort = -1;
        }
      }
    }
    own.docked = nullptr;
    own.remotePort = -1;
  }
}

void World::DestroyVessel(Vessel& v) {
  OBJHANDLE h = v.Handle();
  attachments_->Unsettle();
  attachments_->RemoveVessel(v);
  Undock(v);
  for (UINT i = 0; i < v.Visual().MeshCount(); ++i) meshHandles_->Remove(v.Visual().MeshHandle(i));
  // While the module destroys its object the vessel still exists, but has no interface.
  if (VESSEL* moduleObject = v.ReleaseInterface()) v.Module()->exports.ovcExit(moduleObject);
  // What the module kept of the HUD's tools it has released with its object, or never will.
  hud_->VesselGone(h);

  auto id = FromHandle(h);
  VEXA_ASSERT(id && id->index < slots_.size() && slots_[id->index].vessel.get() == &v,
              "a live vessel's handle leads to its own slot");
  const auto inOrder = std::find(ordered_.begin(), ordered_.end(), &v);
  VEXA_ASSERT(inOrder != ordered_.end(), "a live vessel has its place in index order");
  EraseFromOrder(static_cast<size_t>(inOrder - ordered_.begin()));
  ordered_.erase(inOrder);
  slotHandles_[id->index] = nullptr;
  std::erase(moduleVessels_, &v);
  if (auto named = byName_.find(v.Name()); named != byName_.end() && named->second == &v)
    byName_.erase(named);
  ++namesChanged_;
  Slot& slot = slots_[id->index];
  slot.generation = (slot.generation + 1) & kHandleGenerationMask;
  std::unique_ptr<Vessel> gone = std::move(slot.vessel);
  freeSlots_.push_back(id->index);
  CheckVesselTables();
}

void World::EraseFromOrder(size_t position) {
  if (position == 0) {
    handleOrder_[handleFront_++] = nullptr;
  } else {
    handleOrder_.erase(handleOrder_.begin() + static_cast<std::ptrdiff_t>(handleFront_ + position));
  }
  if (handleFront_ == handleOrder_.size()) {
    handleOrder_.clear();
    handleFront_ = 0;
  } else if (handleFront_ > 1024 && handleFront_ * 2 > handleOrder_.size()) {
    handleOrder_.erase(handleOrder_.begin(),
                       handleOrder_.begin() + static_cast<std::ptrdiff_t>(handleFront_));
    handleFront_ = 0;
  }
}

void World::CheckVesselTables() const {
#ifndef NDEBUG
  // Every slot is either live, with its vessel once in index order, or free.
  VEXA_ASSERT(ordered_.size() + freeSlots_.size() == slots_.size(),
              "each slot is live in index order or free");
  VEXA_ASSERT(byName_.size() <= ordered_.size(), "every name belongs to a live vessel");
  VEXA_ASSERT(handleOrder_.size() - handleFront_ == ordered_.size() &&
                  (ordered_.empty() ||
                   (HandleAt(0) == ordered_.front()->Handle() &&
                    handleOrder_.back() == ordered_.back()->Handle() &&
                    slotHandles_[FromHandle(handleOrder_.back())->index] == handleOrder_.back())),
              "the handles in index order and by slot are those of the vessels");
  // The module vessels keep the index order: a subsequence of it.
  auto next = ordered_.begin();
  for (const Vessel* m : moduleVessels_) {
    next = std::find(next, ordered_.end(), m);
    VEXA_ASSERT(next != ordered_.end(), "module vessels are live and in index order");
    ++next;
  }
#endif
}

bool World::DeleteVessel(OBJHANDLE h) {
  Vessel* v = Find(h);
  if (v == nullptr) return false;
  bool hadFocus = (v == focus_);
  if (hadFocus) focus_ = nullptr;
  DestroyVessel(*v);
  if (hadFocus && !ordered_.empty()) SetFocus(ordered_.front());
  return true;
}

size_t World::VesselCount() const { return ordered_.size(); }

Vessel* World::VesselAt(size_t index) const {
  return index < ordered_.size() ? ordered_[index] : nullptr;
}

Vessel* World::FindByName(const std::string& name) const {
  const auto it = byName_.find(name);
  return it != byName_.end() ? it->second : nullptr;
}

std::vector<OBJHANDLE> World::Snapshot() const {
  std::vector<OBJHANDLE> handles;
  handles.reserve(ordered_.size());
  for (Vessel* v : ordered_) handles.push_back(v->Handle());
  return handles;
}

bool World::Dock(OBJHANDLE a, int portA, OBJHANDLE b, int portB) {
  Vessel* va = Find(a);
  Vessel* vb = Find(b);
  if (va == nullptr || vb == nullptr || va == vb) return false;
  auto portOf = [](Vessel& v, int i) -> DockPort* {
    return (i >= 0 && static_cast<size_t>(i) < v.Docks().size()) ? &v.Docks()[i] : nullptr;
  };
  DockPort* pa = portOf(*va, portA);
  DockPort* pb = portOf(*vb, portB);
  if (pa == nullptr || pb == nullptr) return false;
  bool aFree = Find(pa->docked) == nullptr || (pa->docked == b && pa->remotePort == portB);
  bool bFree = Find(pb->docked) == nullptr || (pb->docked == a && pb->remotePort == portA);
  if (!aFree || !bFree) return false;
  *pa = {pa->def, b, portB};
  *pb = {pb->def, a, portA};
  return true;
}

// ---- gravity -----------------------------------------------------------------------

const BodyTable& World::Bodies() {
  if (!bodies_) bodies_ = std::make_unique<BodyTable>(BodyTable::Read(BodyFile()));
  return *bodies_;
}

const BodyDef* World::FindBody(std::string_view name) { return Bodies().Find(name); }

// An orbiting vessel at its body's centre has no direction to fall in, and one inside its
// surface would fall through the body: the scenario is wrong. A module's vessel is left to
// its module there: the arm hangs on its core ship from its post-creation on, wherever its
// saved position was; should it stay free below the surface, its first frame lands it.
void World::CheckStartInOrbit(const Vessel& v, const ShipEntry& ship,
                              ScenarioParseContext& ctx) const {
  VECTOR3 p = v.GlobalPos();
  bool atCentre = p.x == 0 && p.y == 0 && p.z == 0;
  if (!gravity_ || v.Status().landed || !ctx.attached.empty()) return;
  const double distance = std::hypot(p.x, p.y, p.z);
  const double radius = v.IsModuleVessel() ? 0.0 : v.Status().radius;
  if (!atCentre && !(distance < radius)) return;
  int line = ctx.positionLine ? ctx.positionLine : ctx.statusLine ? ctx.statusLine : ship.line;
  ctx.error = Diagnostic{
      ctx.file, line,
      atCentre ? "vessel '" + v.Name() + "' orbits " + v.Status().body +
                     " at its centre (RPOS 0 0 0); give a position above the body"
               : fmt::format("vessel '{}' orbits {} inside its surface: {:g} m from its centre, "
                             "its radius is {:.0f} m (give a position above the body, or 'STATUS "
                             "Landed {}')",
                             v.Name(), v.Status().body, distance, radius, v.Status().body)};
}

// Positions are saved to the millimetre: a vessel that orbits closer above the surface could
// be saved inside it, so it has reached the ground.
constexpr double kSurfaceMargin = 0.001;  // m

namespace {

// Whether a free vessel's state is past its largest distance or speed: !(r2 <= max) for
// each, so that a state that is not a number is past them too. With SSE2 the two squares
// are formed side by side, each lane summed in the scalar order ((x x + y y) + z z), so
// the same bits are compared: the pass over every vessel of a frame costs a third less.
inline bool PastRange(const RigidBody& b, double& r2) {
  constexpr double kMaxPosition2 = kMaxPosition * kMaxPosition;
  constexpr double kMaxSpeed2 = kMaxSpeed * kMaxSpeed;
#if defined(__SSE2__)
  const __m128d pxy = _mm_load_pd(&b.pos.x);  // a RigidBody starts a cache line
  const __m128d vxy = _mm_loadu_pd(&b.vel.x);
  const __m128d x = _mm_unpacklo_pd(pxy, vxy), y = _mm_unpackhi_pd(pxy, vxy);
  const __m128d z = _mm_unpacklo_pd(_mm_load_sd(&b.pos.z), _mm_load_sd(&b.vel.z));
  const __m128d squares =
      _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
  r2 = _mm_cvtsd_f64(squares);
  return _mm_movemask_pd(_mm_cmpnle_pd(squares, _mm_set_pd(kMaxSpeed2, kMaxPosition2))) != 0;
#else
  r2 = dotp(b.pos, b.pos);
  return !(r2 <= kMaxPosition2) | !(dotp(b.vel, b.vel) <= kMaxSpeed2);
#endif
}

// Whether a free vessel's state is past a limit of KeepWithinLimits.
inline bool PastLimit(const RigidBody& b, const BodyDetail& d, bool gravity) {
  constexpr double kMaxSpin = kMaxAngularSpeed * std::numbers::pi / 180.0;  // rad/s
  double r2;
  const bool outOfRange = PastRange(b, r2);
  const double surface = static_cast<double>(b.surface) + kSurfaceMargin;  // where it has one
  // Nearly every vessel passes all three: tested together rather than one branch each.
  const bool outside = (gravity & (b.surface > 0) & (r2 < surface * surface)) | outOfRange;
  // The spin lives beside the hot state: read only for a vessel that spins.
  return outside ||
         ((b.flags & RigidBody::kSpinning) && dotp(d.avel, d.avel) > kMaxSpin * kMaxSpin);
}

}  // namespace

// The limits the scenario reader keeps hold during the run too: a free vessel that falls to
// its body's surface lands there, and one past the stand-in's range of distance, speed or
// spin is stopped, so that no save holds what a load would refuse. Reads only what the
// frame has just written, and only a vessel past a limit further. Nearly every frame has
// none: the pass over the vessels only tells whether there is one, and a second pass, in
// the rare frame that has, finds them in order.
void World::KeepWithinLimits() {
  constexpr uint32_t kHeld = RigidBody::kAttached | RigidBody::kLanded;
  const bool gravity = gravity_;
  bool any = false;
  motion_.ForEachLive([&any, gravity](const RigidBody& b, const BodyDetail& d) {
    any |= !(b.flags & kHeld) && PastLimit(b, d, gravity);
  });
  if (!any) return;
  std::vector<Vessel*> past;
  motion_.ForEachLive([&past, gravity](const RigidBody& b, const BodyDetail& d) {
    if (!(b.flags & kHeld) && PastLimit(b, d, gravity)) past.push_back(d.owner);
  });
  for (Vessel* v : past) StopAtLimit(*v);
}

void World::StopAtLimit(Vessel& v) {
  const VECTOR3 p = v.GlobalPos();
  const double distance = std::sqrt(dotp(p, p));
  const VECTOR3 w = v.AngularVel();
  const std::string when = fmt::format("at {:.2f} s", simt_);
  const FlightStatus& status = v.Status();
  if (gravity_ && status.radius > 0 && distance < status.radius + kSurfaceMargin) {
    // On the surface, where it came down (straight above the centre if it got there).
    const VECTOR3 up = distance > 0 ? p / distance : VECTOR3{1, 0, 0};
    v.SetGlobalPos(up * status.radius);
    v.SetGlobalVel({0, 0, 0});
    v.SetAngularVel({0, 0, 0});
    FlightStatus landed = status;
    landed.landed = true;
    warnings_.Add(
        {"vessel '" + v.Name() + "'", 0,
         fmt::format("reached the surface of {} {}: it stays there, landed", landed.body, when)});
    v.SetStatus(std::move(landed));
    return;
  }
  if (!(distance <= kMaxPosition)) {
    const double largest = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    const VECTOR3 u = std::isfinite(largest) && largest > 0 ? p / largest : VECTOR3{1, 0, 0};
    v.SetGlobalPos(u * (kMaxPosition / std::sqrt(dotp(u, u))));
    v.SetGlobalVel({0, 0, 0});
    warnings_.Add({"vessel '" + v.Name() + "'", 0,
                   fmt::format("went past the stand-in's limit of {:g} m from the centre of {} "
                               "{}: stopped there",
                               kMaxPosition, status.body, when)});
  }
  const VECTOR3 vel = v.GlobalVel();
  if (!(dotp(vel, vel) <= kMaxSpeed * kMaxSpeed)) {
    v.SetGlobalVel({0, 0, 0});
    warnings_.Add(
        {"vessel '" + v.Name() + "'", 0,
         fmt::format("went past the stand-in's limit of {:g} m/s {}: stopped", kMaxSpeed, when)});
  }
  if (!(dotp(w, w) <= std::pow(kMaxAngularSpeed * std::numbers::pi / 180.0, 2))) {
    v.SetAngularVel({0, 0, 0});
    warnings_.Add({"vessel '" + v.Name() + "'", 0,
                   fmt::format("spun past the stand-in's limit of {:g} deg/s {}: its spin "
                               "stopped",
                               kMaxAngularSpeed, when)});
  }
}

// ---- focus -------------------------------------------------------------------------

void World::SetFocus(Vessel* v) {
  if (v != nullptr && Find(v->Handle()) != v) return;
  if (v == focus_) return;
  Vessel* old = focus_;
  focus_ = v;
  OBJHANDLE newHandle = v ? v->Handle() : nullptr;
  OBJHANDLE oldHandle = old ? old->Handle() : nullptr;
  if (old != nullptr && old->Callbacks())
    old->Callbacks()->clbkFocusChanged(false, newHandle, oldHandle);
  if (v != nullptr && Find(newHandle) == v && v->Callbacks()) {
    v->Callbacks()->clbkFocusChanged(true, newHandle, oldHandle);
  }
}

// ---- file handles ------------------------------------------------------------------

void World::OpenStream(ScenarioStream& s) { openStreams_.push_back(&s); }

void World::CloseStream(ScenarioStream& s) { std::erase(openStreams_, &s); }

ScenarioStream* World::ResolveStream(FILEHANDLE h) const {
  for (ScenarioStream* s : openStreams_) {
    if (s->Handle() == h) return s;
  }
  return nullptr;
}

ScenarioParseContext* World::ResolveParseContext(void* status) const {
  return (status != nullptr && status == activeParse_) ? activeParse_ : nullptr;
}

// ---- scenario files ----------------------------------------------------------------

void World::LoadVesselState(Vessel& v, const ShipEntry& ship, const std::string& file,
                            ScenarioParseContext& ctx) {
  ScenarioStream reader = ScenarioStream::Reader(ship.lines);
  ctx.file = file;
  ctx.vessel = &v;
  ctx.stream = &reader;
  {
    OpenStreamScope open(*this, reader);
    activeParse_ = &ctx;
    if (VESSEL2* callbacks = v.Callbacks()) callbacks->clbkLoadStateEx(reader.Handle(), &ctx);
    activeParse_ = nullptr;
  }
  ctx.stream = nullptr;
  if (!ctx.error) CheckStartInOrbit(v, ship, ctx);
  if (ctx.error) throw InputError(*ctx.error);
}

std::vector<World::DeferredLink> World::ResolveLinks(
    const std::vector<ScenarioParseContext>& contexts) {
  std::vector<DeferredLink> deferred;
  for (const ScenarioParseContext& ctx : contexts) {
    Vessel* v = Find(ctx.vessel ? ctx.vessel->Handle() : nullptr);
    if (v == nullptr) continue;
    for (const PendingLink& link : ctx.attached) {
      Vessel* parent = FindByName(link.other);
      auto& own = v->Points(true);
      if (link.ownIndex >= 0 && static_cast<size_t>(link.ownIndex) >= own.size()) {
        deferred.push_back({v->Handle(), ctx.file, link});
        continue;
      }
      bool attached = false;
      if (parent != nullptr && static_cast<size_t>(link.ownIndex) < own.size() &&
          static_cast<size_t>(link.otherIndex) < parent->Points(false).size()) {
        attached = attachments_->Attach(*parent, *v, parent->Points(false)[link.otherIndex]->handle,
                                        own[link.ownIndex]->handle);
      }
      if (!attached) {
        warnings_.Add({ctx.file, link.line,
                       "ATTACHED: cannot attach '" + v->Name() + "' to '" + link.other +
                           "' (no such vessel or point, or the point is taken)"});
      }
    }
    for (const PendingLink& link : ctx.docked) {
      Vessel* other = FindByName(link.other);
      if (other == nullptr || !Dock(v->Handle(), link.ownIndex, other->Handle(), link.otherIndex)) {
        warnings_.Add({ctx.file, link.line,
                       "DOCKINFO: cannot dock '" + v->Name() + "' to '" + link.other + "'"});
      }
    }
  }
  return deferred;
}

// The holder had its chance in post-creation (an arm grapples its saved payload there): a
// child that hangs from the named parent by now is where the file says.
void World::ResolveDeferredLinks(const std::vector<DeferredLink>& links) {
  for (const DeferredLink& d : links) {
    Vessel* v = Find(d.child);
    if (v == nullptr) continue;
    Vessel* parent = FindByName(d.link.other);
    if (parent != nullptr && v->Parent() == parent) continue;
    warnings_.Add({d.file, d.link.line,
                   "ATTACHED: cannot attach '" + v->Name() + "' to '" + d.link.other +
                       "' (it has no attachment point " + std::to_string(d.link.ownIndex) +
                       " to hang by, and nothing attached it after creation)"});
  }
}

void World::LoadScenario(const std::filesystem::path& file) {
  LoadDocument(ScenarioDocument::Read(file), file.string());
}

void World::LoadScenarioText(std::string_view text, const std::string& fileName) {
  LoadDocument(ScenarioDocument::Parse(text, fileName), fileName);
}

void World::LoadDocument(ScenarioDocument doc, const std::string& fileName) {
  // Check every entry before the first vessel exists, so a bad file creates nothing.
  for (const ShipEntry& ship : doc.Ships()) {
    if (FindByName(ship.name) != nullptr) {
      throw InputError({fileName, ship.line, "a vessel named '" + ship.name + "' exists already"});
    }
    if (classes_->Find(ship.className) == nullptr) {
      throw InputError({fileName, ship.line,
                        "unknown vessel class '" + ship.className + "' (no config/vessels/" +
                            ship.className + ".cfg)"});
    }
  }
  gravity_ = def_.gravity && doc.Gravity().value_or(true);
  if (gravity_) Bodies();  // a malformed table fails the load before any vessel exists
  mjd_ = doc.Mjd().value_or(def_.mjd);
  mjdAtZero_ = mjd_ - simt_ / 86400.0;
  if (auto mode = doc.BlockValue("CAMERA", "MODE"))
    cameraInternal_ = !EqualsNoCase(*mode, "Extern");
  if (auto type = doc.BlockValue("HUD", "TYPE")) {
    if (std::optional<int> mode = HudModeNamed(*type)) hud_->SetMode(*mode);
  }

  // The tables take every vessel of the file at once: growing them vessel by vessel would
  // walk the whole name table again at each doubling, a cache miss per vessel in a big scene.
  const size_t vessels = ordered_.size() + doc.Ships().size();
  byName_.reserve(vessels);
  slots_.reserve(vessels);
  slotHandles_.reserve(vessels);
  handleOrder_.reserve(handleFront_ + vessels);

  // A bad line in a later block takes back the vessels this load made. One block is read at
  // a time; only the blocks that name links keep theirs for after the last vessel exists.
  std::vector<ScenarioParseContext> contexts;
  ScenarioParseContext reading;
  std::vector<OBJHANDLE> created;
  created.reserve(doc.Ships().size());
  try {
    for (const ShipEntry& ship : doc.Ships()) {
      Vessel& v = CreateVessel(ship.name, ship.className);
      created.push_back(v.Handle());
      LoadVesselState(v, ship, fileName, reading);
      if (!reading.attached.empty() || !reading.docked.empty()) {
        contexts.push_back(std::move(reading));
        reading = ScenarioParseContext{};
      } else {
        std::string file = std::move(reading.file);  // its text serves the next block
        reading = ScenarioParseContext{};
        reading.file = std::move(file);
      }
    }
  } catch (...) {
    activeParse_ = nullptr;
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
      if (Vessel* v = Find(*it)) DestroyVessel(*v);
    }
    throw;
  }
  const std::vector<DeferredLink> deferred = ResolveLinks(contexts);

  Vessel* focus = doc.FocusShip() ? FindByName(*doc.FocusShip()) : nullptr;
  if (focus == nullptr && !ordered_.empty()) focus = ordered_.front();
  if (doc.FocusShip() && (focus == nullptr || !EqualsNoCase(focus->Name(), *doc.FocusShip()))) {
    const std::string named = *doc.FocusShip();
    warnings_.Add(
        {fileName, doc.FocusLine(),
         (named.empty() ? "the focus block's Ship line names no vessel"
                        : "the focus block names '" + named + "', but no vessel has that name") +
             (focus ? ": the focus goes to '" + focus->Name() + "', the first vessel" : "")});
  }
  focus_ = focus;
  *document_ = std::move(doc);

  for (OBJHANDLE h : Snapshot()) {
    if (Vessel* v = Find(h); v && v->Callbacks()) v->Callbacks()->clbkPostCreation();
  }
  ResolveDeferredLinks(deferred);
  if (Vessel* f = Find(focus_ ? focus_->Handle() : nullptr); f && f->Callbacks()) {
    f->Callbacks()->clbkFocusChanged(true, f->Handle(), nullptr);
  }
}

void World::SaveScenario(const std::filesystem::path& file) {
  WriteFileAtomically(file, ScenarioText());
}

std::string World::ScenarioText() {
  ScenarioUpdate update;
  update.mjd = mjd_;
  update.focus = focus_ ? focus_->Name() : "";
  update.firstVessel = ordered_.empty() ? "" : ordered_.front()->Name();
  for (OBJHANDLE h : Snapshot()) {
    Vessel* v = Find(h);
    if (v == nullptr) continue;
    ScenarioStream writer = ScenarioStream::Writer();
    {
      OpenStreamScope open(*this, writer);
      if (VESSEL2* callbacks = v->Callbacks()) callbacks->clbkSaveState(writer.Handle());
    }
    update.shipLines.push_back(v->Name() + ":" + v->ClassName());
    update.shipLines.insert(update.shipLines.end(), writer.Written().begin(),
                            writer.Written().end());
    update.shipLines.push_back("END");
  }
  return document_->Write(update);
}

// ---- the frame loop ----------------------------------------------------------------

// Generic vessels have the default callbacks, which do nothing: only module vessels are
// called, those that had a module when the frame began. A callback may create or delete
// vessels, so each is looked up by its handle.
void World::ListStepVessels() {
  stepVessels_.clear();
  for (Vessel* v : moduleVessels_) stepVessels_.push_back(v->Handle());
}

void World::CallPostSteps(double dt) {
  for (OBJHANDLE h : stepVessels_) {
    if (Vessel* v = Find(h); v && v->Callbacks()) v->Callbacks()->clbkPostStep(simt_, dt, mjd_);
  }
}

void World::Step(double dt) {
  if (!(dt >= 0) || !std::isfinite(dt))
    throw std::invalid_argument("step must be a finite dt >= 0");
  MakeCurrent();
  simt_ += dt;
  simdt_ = dt;
  mjd_ = mjdAtZero_ + simt_ / 86400.0;  // no drift from summing small steps
  windows_->SetTime(simt_);
  attachments_->Unsettle();  // input, integration and limits move vessels directly
  {
    PhaseTimer t(profiling_, profile_.input);
    // No input to deliver and no vessel to take the keyboard: nothing to do, in a scene of
    // vessels without a module and no script playing.
    if (!input_->Idle() || KeyTaker()) DeliverInput();
  }
  if (!moduleVessels_.empty() || !stepVessels_.empty()) ListStepVessels();
  {
    // Forces added since the last integration (the previous post-steps) act now; those of attached
    // children and landed vessels are ignored.
    PhaseTimer t(profiling_, profile_.dynamics);
    StepBodies(motion_, dt, gravity_);
    KeepWithinLimits();
  }
  {
    PhaseTimer t(profiling_, profile_.attachments);
    // Each tree of links from its root; trees do not depend on each other.
    if (attachments_->LinkCount() > 0) {
      motion_.ForEachLive([&](RigidBody& b, BodyDetail& detail) {
        if ((b.flags & RigidBody::kParent) && !(b.flags & RigidBody::kAttached))
          attachments_->PlaceChildren(*detail.owner);
      });
    }
    attachments_->MarkPlaced();
  }
  {
    PhaseTimer t(profiling_, profile_.hud);
    hud_->DrawFrame(focus_, cameraInternal_, warnings_);
  }
  {
    PhaseTimer t(profiling_, profile_.postSteps);
    if (!stepVessels_.empty()) CallPostSteps(dt);
  }
  windows_->Tick(simt_);
}

}  // namespace sim
