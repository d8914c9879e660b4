/*
 * Turns a scripted mouse action into calls on the window service. QueueDialogAction puts the
 * action in the world's input queue; when it runs, Perform looks up the vessel, then the dialog,
 * then the control, and applies the verb. The lookup steps share one Target, whose error text
 * stops the action and ends up as a warning. FindDialogControl runs the same lookup at once, but
 * without opening an editor page.
 */
#include "sim/play/dialog_actions.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>

#include "host/vessel.h"
#include "sim/base/diagnostics.h"
#include "sim/base/text_util.h"
#include "sim/engine/editor_pages.h"
#include "sim/engine/world.h"
#include "sim/input/input.h"
#include "sim/windows/dialog_picture.h"
#include "sim/windows/window_service.h"
#include "sim/world/vessel.h"

namespace sim {
namespace {

// The whole text must be a number: "12" gives 12, while "12a" stops at the letter and gives
// nothing, as do an empty text and a value too big for int. Callers then treat the text as a name.
std::optional<int> WholeNumber(const std::string& s) {
  int v = 0;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

// The vessel's open control dialog: the dialog whose context is the vessel's interface.
HWND ControlDialogOf(World& world, const Vessel& v) {
  const void* self = static_cast<const void*>(v.Interface());
  for (HWND h : world.Windows().OpenDialogs()) {
    // Without the test of self, a vessel that has no interface would match a dialog whose context
    // is null.
    if (self && world.Windows().DialogContext(h) == self) return h;
  }
  return nullptr;
}

// The resource id of an editor page given by number or by its name's first word.
std::optional<int> PageResource(World& world, Vessel& v, const std::string& page) {
  // A number is returned as it stands, without a look at the list of pages.
  if (auto n = WholeNumber(page)) return *n;
  if (!OpenEditorPages(world, v)) return std::nullopt;
  for (const EditorPage& p : world.Windows().EditorPages()) {
    // The match must end at a word's end: "visual" finds "Visual settings", but "vis" does not,
    // because a "u" follows it. The index is in range, since a label that starts with page and
    // differs in size is longer.
    if (StartsWithNoCase(p.label, page) &&
        (p.label.size() == page.size() || p.label[page.size()] == ' ')) {
      return p.resourceId;
    }
  }
  return std::nullopt;
}

// Result of the lookup. Dialog and error can both be empty: that is an editor page that is not
// open when the caller asked not to open one.
struct Target {
  HWND dialog = nullptr;
  HWND control = nullptr;
  std::string error;
};

// The dialog the action addresses; an editor page is opened for it when open is true.
Target FindDialog(World& world, const DialogActionEvent& a, bool open) {
  Target t;
  Vessel* v = world.FindByName(a.vessel);
  if (!v) {
    t.error = fmt::format("no vessel named '{}'", a.vessel);
    return t;
  }
  if (a.page.empty()) {
    t.dialog = ControlDialogOf(world, *v);
    if (!t.dialog) t.error = fmt::format("{} has no control dialog open", a.vessel);
    return t;
  }
  WindowService& w = world.Windows();
  for (HWND h : w.OpenDialogs()) {
    const auto page = WholeNumber(a.page);
    if (w.EditedVessel(h) != v->Handle()) continue;
    // A page that is already open is used again: a number is compared with the resource id, a name
    // with the start of the window's text.
    if (page ? w.ResourceId(h) == *page : StartsWithNoCase(w.Text(h).value_or(""), a.page)) {
      t.dialog = h;
      return t;
    }
  }
  if (!open) return t;
  const std::optional<int> resource = PageResource(world, *v, a.page);
  t.dialog = resource ? OpenEditorPage(world, *v, *resource) : nullptr;
  if (!t.dialog) t.error = fmt::format("{} has no editor page '{}'", a.vessel, a.page);
  return t;
}

// Does nothing when no dialog was found, so an error from FindDialog stays as it is. A name is
// turned into an id through the symbols of the dialog's own resources.
void FindControl(World& world, const DialogActionEvent& a, Target& t) {
  if (!t.dialog || a.verb == DialogVerb::Picture) return;
  WindowService& w = world.Windows();
  std::optional<int> id = WholeNumber(a.control);
  if (!id) {
    const auto rc = w.DialogResources(t.dialog);
    if (auto symbol = rc ? rc->Symbol(a.control) : std::nullopt) id = static_cast<int>(*symbol);
  }
  if (!id) {
    t.error = fmt::format("no control named '{}'", a.control);
    return;
  }
  t.control = w.Control(t.dialog, *id);
  if (!t.control) {
    t.error = fmt::format("dialog {} has no control {}", w.ResourceId(t.dialog), a.control);
  }
}

// Finds the item by its text: exactly, else without regard to case.
std::optional<int> ItemIndex(const std::vector<std::string>& items, const std::string& text) {
  // Two passes let an exact match win over an earlier loose one: for "ABC" in the list "Abc",
  // "ABC" the result is 1, not 0.
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == text) return static_cast<int>(i);
  }
  for (size_t i = 0; i < items.size(); ++i) {
    if (EqualsNoCase(items[i], text)) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Carries the action out; the text of what went wrong, or nothing.
std::string Perform(World& world, const DialogActionEvent& a) {
  Target t = FindDialog(world, a, true);
  FindControl(world, a, t);
  if (!t.error.empty()) return t.error;
  WindowService& w = world.Windows();
  InputResult r = InputResult::Done;
  switch (a.verb) {
    case DialogVerb::Click:
      r = w.Click(t.control);
      break;
    case DialogVerb::Hold: {
      r = w.Press(t.control);
      if (r == InputResult::Done) {
        const HWND control = t.control;
        // The clock is already one step past the frame's start, so the step is taken off. With a
        // step of 0.1 s, a 1.5 s hold in the frame that starts at 2.0 has SimTime 2.1 and is
        // released at 3.5. The handle is captured by value because t is gone by then.
        world.GetInput().ScheduleAction(world.SimTime() - world.SimStep() + a.seconds,
                                        [control](World& wd) { wd.Windows().Release(control); });
      }
      break;
    }
    case DialogVerb::Tick:
    case DialogVerb::Untick: {
      const bool want = a.verb == DialogVerb::Tick;
      // Clicks only when the state differs, so ticking a ticked box does not clear it.
      if ((w.CheckState(t.control) == BST_CHECKED) != want) r = w.Click(t.control);
      break;
    }
    case DialogVerb::Select: {
      const std::optional<int> index = ItemIndex(w.ListItems(t.control), a.text);
      r = index ? w.Select(t.control, *index) : InputResult::NoSuchItem;
      break;
    }
    case DialogVerb::Type:
      r = w.Type(t.control, a.text);
      break;
    case DialogVerb::Spin:
      r = w.Spin(t.control, a.text == "up");
      break;
    case DialogVerb::Picture:
      try {
        WriteDialogPicture(w, t.dialog, a.file);
      } catch (const InputError& e) {
        return e.what();
      }
      break;
  }
  if (r == InputResult::Done) return {};
  return fmt::format("{} {}: {}", a.Script(), "not done", InputResultText(r));
}

}  // namespace

void QueueDialogAction(World& world, const DialogActionEvent& action, double now,
                       const std::string& where) {
  world.GetInput().QueueAction(
      action.Script(),
      [action, where](World& w) {
        const std::string error = Perform(w, action);
        // The line is 0 because the place is already part of where.
        if (!error.empty()) w.Warnings().Add({where, 0, error});
      },
      now);
}

DialogControl FindDialogControl(World& world, const DialogActionEvent& action) {
  Target t = FindDialog(world, action, false);
  FindControl(world, action, t);
  return {t.dialog, t.control};
}

}  // namespace sim
