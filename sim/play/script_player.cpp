/*
 * Applies script events to a running world and checks a script against the world before it starts.
 * PlayInputEvent dispatches on the event's type: input goes to the queue, while vessels are
 * created or deleted on the spot and then written to the record. CheckVesselEvents walks the
 * events in order with a set of names instead of touching the world, and tests dialog actions
 * against the module's templates. Both report a problem as an InputError carrying the script's
 * file and line.
 */
#include "sim/play/script_player.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "sim/base/diagnostics.h"
#include "sim/base/text_util.h"
#include "sim/engine/module_registry.h"
#include "sim/engine/world.h"
#include "sim/files/vessel_class_registry.h"
#include "sim/hud/hud_display.h"
#include "sim/input/did_you_mean.h"
#include "sim/input/input.h"
#include "sim/play/dialog_actions.h"
#include "sim/world/vessel.h"

namespace sim {
namespace {

std::string NoVessel(const std::string& name) { return fmt::format("no vessel named '{}'", name); }
std::string NameTaken(const std::string& name) {
  return fmt::format("a vessel named '{}' exists already", name);
}
std::string NoClass(const std::string& name) {
  return fmt::format("unknown vessel class '{}' (no config/vessels/{}.cfg)", name, name);
}

// The script line that repeats this creation. Names go through ScriptName because a blank would
// split them, and fmt prints each double with the fewest digits that read back to the same value.
std::string CreateText(const CreateEvent& e) {
  return fmt::format("create {} {} near {} {} {} {}", ScriptName(e.vessel), e.className,
                     ScriptName(e.near), e.offset.x, e.offset.y, e.offset.z);
}

// The names of the world's vessels as the script goes on, without regard to case.
class NameSet {
 public:
  // Copies the names, so that later additions and removals leave the world as it is.
  explicit NameSet(const World& world) {
    for (size_t i = 0; i < world.VesselCount(); ++i) names_.push_back(world.VesselAt(i)->Name());
  }
  bool Has(const std::string& name) const { return Find(name) != names_.end(); }
  void Add(const std::string& name) { names_.push_back(name); }
  void Remove(const std::string& name) {
    if (auto it = Find(name); it != names_.end()) names_.erase(it);
  }

 private:
  std::vector<std::string>::const_iterator Find(const std::string& name) const {
    return std::find_if(names_.begin(), names_.end(),
                        [&](const std::string& n) { return EqualsNoCase(n, name); });
  }
  std::vector<std::string> names_;
};

// Takes digits only, and at most nine of them, so std::stoi cannot overflow: 999999999 still fits
// a 32-bit int. Anything else, such as "-5", counts as a name.
std::optional<int> WholeNumber(const std::string& s) {
  if (s.empty() || s.size() > 9 ||
      !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stoi(s);
}

// What is wrong with a dialog action's control, from the templates of the vessel's module
// (its dialogs need not be open yet): a name or number that no dialog of the module holds.
// An editor page given by number must be one of the module's templates.
std::optional<std::string> DialogActionProblem(const Vessel& v, const DialogActionEvent& a) {
  const LoadedModule* module = v.Module();
  if (!module || !module->resources) {
    return fmt::format("{} has no {}: its class {} has no module with dialogs", a.vessel,
                       a.page.empty() ? "control dialog" : "editor pages", v.ClassName());
  }
  const ResourceScript& rc = *module->resources;
  std::vector<const DialogTemplate*> dialogs;
  const std::optional<int> page = a.page.empty() ? std::nullopt : WholeNumber(a.page);
  for (const DialogTemplate& d : rc.dialogs) {
    // A page number narrows the search to that template. Without a page, or with a page given by
    // name, every dialog of the module is searched, so a wrong page name is not noticed here.
    if (!page || d.id == *page) dialogs.push_back(&d);
  }
  if (page && dialogs.empty()) return fmt::format("{} has no editor page {}", a.vessel, a.page);
  if (a.verb == DialogVerb::Picture) return std::nullopt;
  std::vector<std::string> names;
  const std::optional<int> number = WholeNumber(a.control);
  for (const DialogTemplate* d : dialogs) {
    for (const ControlTemplate& c : d->controls) {
      // The first match in any of the chosen dialogs settles it. Names must agree in case as well.
      if (number ? c.id == *number : c.idName == a.control) return std::nullopt;
      if (!c.idName.empty()) names.push_back(c.idName);
    }
  }
  const std::string where = page ? fmt::format("page {} of {}", *page, v.ClassName())
                                 : fmt::format("a dialog of {}", v.ClassName());
  if (number) return fmt::format("{} holds no control {}", where, a.control);
  return fmt::format("no control named '{}' in {}{}", a.control, where,
                     DidYouMean(a.control, names));
}

}  // namespace

// Both checks come before anything is created, so a taken name or unknown class leaves the world
// as it was. These errors carry no file or line; PlayInputEvent adds the script's.
Vessel& CreateVesselNear(World& world, const std::string& name, const std::string& className,
                         const Vessel& near, const VECTOR3& offset) {
  if (world.FindByName(name)) throw InputError({"", 0, NameTaken(name)});
  if (!world.Classes().Find(className)) throw InputError({"", 0, NoClass(className)});
  // The offset is turned from near's frame into the global one. With near unrotated, an offset of
  // 0 -2.5 0 gives a point 2.5 m from it along the negative y axis.
  const VECTOR3 pos = near.GlobalPos() + mul(near.Rotation(), offset);
  const VECTOR3 vel = near.GlobalVel();
  const MATRIX3 rot = near.Rotation();
  Vessel& v = world.CreateVessel(name, className);
  // Class capabilities do not depend on where the vessel is; post-creation may.
  v.SetGlobalPos(pos);
  // Position, velocity and attitude must all be set before FinishCreation, so that post-creation
  // code sees the vessel where it belongs.
  v.SetGlobalVel(vel);
  v.SetRotation(rot);
  world.FinishCreation(v);
  return v;
}

bool PlayInputEvent(World& world, const Script& script, const ScriptEvent& e) {
  // Always throws, so the code after a failed check can use the pointer it tested.
  auto fail = [&](const std::string& what) { throw InputError({script.file, e.line, what}); };
  Input& input = world.GetInput();
  const double now = world.SimTime();
  return std::visit(
      [&](const auto& a) -> bool {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, KeyPressEvent>) {
          input.PressKey(a.chord, now);
        } else if constexpr (std::is_same_v<T, KeyHoldEvent>) {
          input.HoldKey(a.chord, a.seconds, now);
        } else if constexpr (std::is_same_v<T, ManualEvent>) {
          input.SetManualLevel(a.group, a.level, a.seconds, now);
          // For a signed pair the opposite group is held at 0 for the same time: a pitch of 0.5
          // for 2 s sets one group to 0.5 and the other to 0, both for 2 s.
          if (a.cleared != THGROUP_USER) input.SetManualLevel(a.cleared, 0.0, a.seconds, now);
        } else if constexpr (std::is_same_v<T, FocusEvent>) {
          if (!world.FindByName(a.vessel)) fail(NoVessel(a.vessel));
          const std::string name = a.vessel;
          input.QueueAction(
              "focus " + name,
              [name](World& w) {
                // The vessel is looked up again by name when the action runs, because it may have
                // been deleted since it was queued. The focus then stays as it is.
                if (Vessel* v = w.FindByName(name)) w.SetFocus(v);
              },
              now);
        } else if constexpr (std::is_same_v<T, DeleteEvent>) {
          Vessel* v = world.FindByName(a.vessel);
          if (!v) fail(NoVessel(a.vessel));
          world.DeleteVessel(v->Handle());
          // The deletion does not pass through the queue, so it is recorded separately, and only
          // after it has been done.
          input.RecordImmediate("delete " + ScriptName(a.vessel), now);
        } else if constexpr (std::is_same_v<T, CreateEvent>) {
          const Vessel* near = world.FindByName(a.near);
          if (!near) fail(NoVessel(a.near));
          try {
            CreateVesselNear(world, a.vessel, a.className, *near, a.offset);
          } catch (const InputError& error) {
            // An error without a file gives just its message, which fail then places at this
            // script line. One that names its own file keeps its full text, so that place is not
            // lost.
            fail(error.Where().file.empty() ? error.Where().message : error.what());
          }
          input.RecordImmediate(CreateText(a), now);
        } else if constexpr (std::is_same_v<T, ThrustEvent>) {
          const Vessel* v = world.FindByName(a.vessel);
          if (!v) fail(NoVessel(a.vessel));
          if (!v->ThrusterAt(static_cast<size_t>(a.index))) {
            fail(fmt::format("'{}' has no thruster {} (it has {})", a.vessel, a.index,
                             v->ThrusterCount()));
          }
          // Hands over the vessel's own name rather than the script's spelling of it. The
          // existence of the thruster was checked above, so a wrong index stops the script here
          // instead of passing unnoticed later.
          input.SetThrusterLevel(v->Name(), a.index, a.level, a.seconds, now);
        } else if constexpr (std::is_same_v<T, HudEvent>) {
          // Copied out of the event because the queued action runs later and must not refer to it.
          // The view and display cases below do the same.
          const bool on = a.on;
          input.QueueAction(
              on ? "hud on" : "hud off", [on](World& w) { w.Hud().Show(on); }, now);
        } else if constexpr (std::is_same_v<T, ViewEvent>) {
          const World::ViewTurn turn{a.azimuthDeg, a.elevationDeg};
          input.QueueAction(
              fmt::format("view {:g} {:g}", turn.azimuthDeg, turn.elevationDeg),
              [turn](World& w) { w.SetViewTurn(turn); }, now);
        } else if constexpr (std::is_same_v<T, MfdEvent>) {
          const int display = a.mfd, mode = a.mode;
          input.QueueAction(
              fmt::format("mfd {} {}", display == MFD_LEFT ? "left" : "right", mode),
              [display, mode](World& w) { w.Hud().Tools().OpenMfd(mode, display); }, now);
        } else if constexpr (std::is_same_v<T, DialogActionEvent>) {
          // A dialog action that fails does so when it runs, after this call has returned. It
          // therefore takes its place along as text, such as "file:12", for the warning.
          QueueDialogAction(world, a, now, fmt::format("{}:{}", script.file, e.line));
        } else {
          return false;  // saves, notes and pictures
        }
        return true;
      },
      e.action);
}

// Events are followed in script order, so deleting A and then creating A passes, while creating A
// when it still exists is refused. Focus and thrust events are not looked at here; a missing
// vessel in those shows only when they are played.
void CheckVesselEvents(World& world, const Script& script) {
  NameSet names(world);
  for (const ScriptEvent& e : script.events) {
    auto fail = [&](const std::string& what) { throw InputError({script.file, e.line, what}); };
    if (const auto* d = std::get_if<DeleteEvent>(&e.action)) {
      if (!names.Has(d->vessel)) fail(NoVessel(d->vessel));
      names.Remove(d->vessel);
    } else if (const auto* c = std::get_if<CreateEvent>(&e.action)) {
      if (!world.Classes().Find(c->className)) fail(NoClass(c->className));
      if (names.Has(c->vessel)) fail(NameTaken(c->vessel));
      // Tested before the new name is added, so a vessel cannot be placed near itself.
      if (!names.Has(c->near)) fail(NoVessel(c->near));
      names.Add(c->vessel);
    } else if (const auto* a = std::get_if<DialogActionEvent>(&e.action)) {
      if (!names.Has(a->vessel)) fail(NoVessel(a->vessel));
      // A vessel the script creates gets its dialogs only then; one of the scenario is
      // checked against its module's templates now.
      const Vessel* v = world.FindByName(a->vessel);
      if (!v) continue;
      if (auto problem = DialogActionProblem(*v, *a)) fail(*problem);
    }
  }
}

}  // namespace sim
