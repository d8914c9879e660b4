/*
 * Keeps the windows a module opens, in slots reached through generation-checked handles, and
 * carries messages, timers and image handles between them and the module's procedures. Opening a
 * dialog builds its record and its controls from a template, logs an event and then sends
 * WM_INITDIALOG; closing sends WM_DESTROY before the records go. Send is the common path: it
 * records messages within a chosen range, then hands them to a control, the editor or the dialog's
 * procedure. Since a procedure can close its own dialog, code that runs one looks the handle up
 * again before using the record. Messages, dialog events and beeps pile up until they are taken.
 */
#include "sim/windows/window_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "sim/base/assert.h"
#include "sim/windows/window_record.h"

namespace sim {
namespace {

// Timers fire in the frame whose time reaches them; sums of steps are not exact.
constexpr double kTimeSlack = 1e-9;         // s
constexpr double kMinTimerInterval = 0.01;  // s, as the platform's shortest timer
// wParam of the page's WM_USER request for the vessel it edits.
constexpr WPARAM kEditorGetVessel = 4;

}  // namespace

// The switch has no default, so a compiler can warn when a new result lacks its text; the empty
// string answers only a value outside the enumeration.
const char* InputResultText(InputResult r) {
  switch (r) {
    case InputResult::Done:
      return "done";
    case InputResult::NoWindow:
      return "no such window";
    case InputResult::Disabled:
      return "it is disabled";
    case InputResult::Hidden:
      return "it is hidden";
    case InputResult::NotApplicable:
      return "it does not take that";
    case InputResult::NoSuchItem:
      return "no such item";
  }
  return "";
}

// Both are defined here, where window_record.h is included, because destroying a unique_ptr to a
// WindowRecord needs the complete type.
WindowService::WindowService() = default;
WindowService::~WindowService() = default;

// ---- handles ---------------------------------------------------------------------

HWND WindowService::HandleOf(size_t index) const {
  // The low 32 bits hold index + 1, so the first slot does not give a null handle, and the high 32
  // bits hold the slot's generation. Index 2 in generation 1 gives 0x100000003.
  const std::uintptr_t value =
      (static_cast<std::uintptr_t>(slots_[index].generation) << 32) | (index + 1);
  return reinterpret_cast<HWND>(value);
}

// Takes ownership of the record and puts it in the lowest free slot, adding one only when all are
// taken. Growing the slots moves the owning pointers but not the records, so a WindowRecord
// pointer stays good across a call, while a reference to a slot does not.
HWND WindowService::Create(std::unique_ptr<WindowRecord> window) {
  size_t index = 0;
  while (index < slots_.size() && slots_[index].window) ++index;
  if (index == slots_.size()) slots_.emplace_back();
  VEXA_ASSERT(window->kind != WindowRecord::Kind::Control || Get(window->parent) != nullptr,
              "a control belongs to an open dialog");
  slots_[index].window = std::move(window);
  return HandleOf(index);
}

// Removes a window together with its controls and all their timers, without sending any message;
// CloseDialog does the telling. An unknown or stale handle is ignored.
void WindowService::Destroy(HWND w) {
  WindowRecord* window = Get(w);
  if (!window) return;
  // The handles are copied first, because the list of controls dies with the dialog's own record,
  // which is the first one reset below.
  std::vector<HWND> gone{w};
  gone.insert(gone.end(), window->controls.begin(), window->controls.end());
#ifndef NDEBUG
  for (HWND c : window->controls) {
    VEXA_ASSERT(Get(c) != nullptr && Get(c)->parent == w,
                "a dialog's controls are open and name it");
  }
#endif
  std::erase_if(timers_, [&](const Timer& t) {
    return std::find(gone.begin(), gone.end(), t.window) != gone.end();
  });
  for (HWND h : gone) {
    const std::uintptr_t index = reinterpret_cast<std::uintptr_t>(h) & 0xFFFFFFFFu;
    if (!Get(h)) continue;
    Slot& slot = slots_[index - 1];
    slot.window.reset();
    ++slot.generation;  // the handle is stale from now on
    // The slot may next hold another dialog, which must not find the old one's controls by id.
    if (index - 1 < controlsById_.size()) controlsById_[index - 1] = {};
  }
  if (w == editor_) editor_ = nullptr;
}

bool WindowService::IsWindow(HWND w) const { return Get(w) != nullptr; }

int WindowService::ResourceId(HWND w) const {
  const WindowRecord* window = Get(w);
  if (!window) return 0;
  // A control has no resource id of its own and answers with its dialog's.
  if (window->kind == WindowRecord::Kind::Control) return ResourceId(window->parent);
  return window->resourceId;
}

HWND WindowService::Parent(HWND w) const {
  const WindowRecord* window = Get(w);
  return window ? window->parent : nullptr;
}

// ---- resources ---------------------------------------------------------------------

std::shared_ptr<const ResourceScript> WindowService::Resources(HINSTANCE module) const {
  return resources_ ? resources_(module) : nullptr;
}

// ---- dialogs -----------------------------------------------------------------------

HWND WindowService::OpenDialog(HINSTANCE module, int resourceId, DLGPROC proc, DWORD flags,
                               void* context) {
  // Without DLG_ALLOWMULTI a second dialog of the same module and resource is refused.
  // Scenario-editor pages do not count, even when they use the same template.
  if (!(flags & DLG_ALLOWMULTI)) {
    for (HWND open : OpenDialogs()) {
      const WindowRecord* w = Get(open);
      if (w->module == module && w->resourceId == resourceId && !w->editedVessel) return nullptr;
    }
  }
  std::shared_ptr<const ResourceScript> resources = Resources(module);
  const DialogTemplate* form = resources ? resources->Dialog(resourceId) : nullptr;
  if (!form) return nullptr;  // the platform cannot build a dialog it has no template for
  auto window = std::make_unique<WindowRecord>();
  window->kind = WindowRecord::Kind::Dialog;
  window->module = module;
  window->resourceId = resourceId;
  window->proc = proc;
  window->context = context;
  window->flags = flags;
  // The record shares ownership of the script, since form and each control's controlForm point
  // into it.
  window->resources = std::move(resources);
  window->form = form;
  window->text = form->caption;
  window->openOrder = ++openCounter_;
  const HWND dialog = Create(std::move(window));
  CreateControls(dialog);
  ++changes_;
  // The opening is logged before WM_INITDIALOG, so a procedure that closes the dialog at once
  // still leaves the events in order: opened, then closed. The controls exist by then too, so the
  // procedure can fill them. In that case the caller gets null.
  dialogEvents_.push_back({now_, dialog, resourceId, true, Get(dialog)->text, context});
  Send(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(context));
  return IsWindow(dialog) ? dialog : nullptr;
}

// Builds one record per template control, then the tables that find a control by its id: a list
// sorted by id, and, where the ids lie close together, a table indexed directly. Both must agree
// on which control wins when ids repeat.
void WindowService::CreateControls(HWND dialog) {
  const DialogTemplate* form = Get(dialog)->form;
  for (const ControlTemplate& c : form->controls) {
    auto control = std::make_unique<WindowRecord>();
    control->kind = WindowRecord::Kind::Control;
    control->parent = dialog;
    control->controlForm = &c;
    control->controlId = c.id;
    control->text = c.text;
    control->enabled = !c.Has(style::kDisabled);
    control->visible = c.Has(style::kVisible);
    const HWND h = Create(std::move(control));
    Get(dialog)->controls.push_back(h);  // Create may have moved the slots, not the windows
  }
  const size_t slot = (reinterpret_cast<std::uintptr_t>(dialog) & 0xFFFFFFFFu) - 1;
  if (controlsById_.size() <= slot) controlsById_.resize(slot + 1);
  ControlTable& table = controlsById_[slot];
  std::vector<ControlById>& byId = table.byId;
  byId.clear();
  for (HWND h : Get(dialog)->controls) byId.push_back({Get(h)->controlId, h});
  // The sort must be stable: equal ids keep template order, so the binary search in SearchControls
  // finds the template's first, as the direct table does.
  std::stable_sort(byId.begin(), byId.end(),
                   [](const ControlById& a, const ControlById& b) { return a.id < b.id; });
  // A direct table where it stays small (32 KiB at most: ids as wide as an int could span
  // billions).
  constexpr long long kMaxSpan = 4096;
  table.direct.clear();
  table.firstId = 0;
  if (byId.empty()) return;
  // Counted in long long because the difference of two ints can overflow. Ids 1000 to 1010 give a
  // span of 11, and id 1003 sits at place 3. Ids within the span that no control has stay null.
  // Past the limit direct stays empty and only the sorted list is filled.
  const long long span = static_cast<long long>(byId.back().id) - byId.front().id + 1;
  if (span > kMaxSpan) return;
  table.firstId = byId.front().id;
  table.direct.assign(static_cast<size_t>(span), nullptr);
  for (const ControlById& c : byId) {
    HWND& place = table.direct[static_cast<size_t>(static_cast<long long>(c.id) - table.firstId)];
    if (!place) place = c.control;  // among equal ids, the template's first
  }
}

// Answers false for anything but an open dialog, and for one already closing. That keeps a
// procedure that calls this again while handling WM_DESTROY from recursing.
bool WindowService::CloseDialog(HWND dialog) {
  WindowRecord* window = Get(dialog);
  if (!window || window->kind != WindowRecord::Kind::Dialog || window->closing) return false;
  window->closing = true;  // no longer among the open dialogs
  ++changes_;
  Send(dialog, WM_DESTROY, 0, 0);
  // WM_DESTROY is sent while the records still exist, so the procedure can read its controls one
  // last time. The record is then looked up afresh, and the event carries the caption as the
  // procedure left it.
  if (WindowRecord* still = Get(dialog)) {
    dialogEvents_.push_back({now_, dialog, still->resourceId, false, still->text, still->context});
    Destroy(dialog);
  }
  return true;
}

void* WindowService::DialogContext(HWND dialog) const {
  const WindowRecord* window = Get(dialog);
  return window && window->kind == WindowRecord::Kind::Dialog ? window->context : nullptr;
}

const DialogTemplate* WindowService::Template(HWND dialog) const {
  const WindowRecord* window = Get(dialog);
  return window && window->kind == WindowRecord::Kind::Dialog ? window->form : nullptr;
}

std::shared_ptr<const ResourceScript> WindowService::DialogResources(HWND dialog) const {
  const WindowRecord* window = Get(dialog);
  return window && window->kind == WindowRecord::Kind::Dialog ? window->resources : nullptr;
}

std::vector<HWND> WindowService::OpenDialogs() const {
  // Slots are reused, so their order says nothing about age; openOrder, which grows with every
  // opening, sorts the result oldest first. The result is a separate list, so callers may close
  // dialogs while walking it.
  std::vector<std::pair<std::uint64_t, HWND>> open;
  for (size_t i = 0; i < slots_.size(); ++i) {
    const WindowRecord* w = slots_[i].window.get();
    if (!w || w->kind != WindowRecord::Kind::Dialog || w->closing) continue;
    open.push_back({w->openOrder, HandleOf(i)});
  }
  std::sort(open.begin(), open.end());
  std::vector<HWND> out;
  for (const auto& [order, h] : open) out.push_back(h);
  return out;
}

// ---- controls --------------------------------------------------------------------

HWND WindowService::SearchControls(const ControlTable& table, int id) {
  const std::vector<ControlById>& byId = table.byId;
  // lower_bound stops at the first entry not below the wanted id, so the entry must still be
  // compared: with ids 3 and 7, a search for 5 lands on 7 and answers null.
  const auto it = std::lower_bound(byId.begin(), byId.end(), id,
                                   [](const ControlById& c, int wanted) { return c.id < wanted; });
  return it != byId.end() && it->id == id ? it->control : nullptr;
}

int WindowService::ControlId(HWND w) const {
  const WindowRecord* window = Get(w);
  return window ? window->controlId : 0;
}

bool WindowService::SetText(HWND w, const char* text) {
  WindowRecord* window = Get(w);
  if (!window) return false;
  SetRecordText(*window, text ? text : "");
  return true;
}

// Raises the service's own count for any window, and the count of the dialog concerned: its own
// for a dialog, the parent's for a control. Anything that alters text, check, enabled or visible
// must come through here, or a reader comparing ChangeCount values will miss it.
void WindowService::Changed(WindowRecord& window) {
  ++changes_;
  if (window.kind == WindowRecord::Kind::Dialog) {
    ++window.changes;
  } else if (window.kind == WindowRecord::Kind::Control) {
    if (WindowRecord* dialog = Get(window.parent)) ++dialog->changes;
  }
}

void WindowService::SetCheck(WindowRecord& window, int check) {
  // Setting the value already held is not a change, so a module that writes the same state every
  // frame does not raise the counts.
  if (window.check == check) return;
  window.check = check;
  Changed(window);
}

void WindowService::SetRecordText(WindowRecord& window, std::string text) {
  if (window.text == text) return;
  window.text = std::move(text);
  Changed(window);
}

std::uint64_t WindowService::ChangeCount(HWND dialog) const {
  const WindowRecord* window = Get(dialog);
  return window && window->kind == WindowRecord::Kind::Dialog ? window->changes : 0;
}

std::optional<std::string> WindowService::Text(HWND w) const {
  const WindowRecord* window = Get(w);
  if (!window) return std::nullopt;
  return window->text;
}

bool WindowService::Enable(HWND w, bool enable) {
  WindowRecord* window = Get(w);
  if (!window) return false;
  const bool wasDisabled = !window->enabled;
  window->enabled = enable;
  // The two flags have opposite senses, so equality means a real change: was disabled and is now
  // enabled, or was enabled and is now disabled. The answer is whether the window was disabled
  // before, as EnableWindow reports it.
  if (wasDisabled == enable) Changed(*window);
  if (!enable) window->pushed = false;  // a disabled button lets go of the mouse
  return wasDisabled;
}

bool WindowService::IsEnabled(HWND w) const {
  const WindowRecord* window = Get(w);
  return window && window->enabled;
}

bool WindowService::Show(HWND w, bool show) {
  WindowRecord* window = Get(w);
  if (!window) return false;
  const bool wasVisible = window->visible;
  window->visible = show;
  if (wasVisible != show) Changed(*window);
  return wasVisible;
}

bool WindowService::IsVisible(HWND w) const {
  const WindowRecord* window = Get(w);
  return window && window->visible;
}

int WindowService::CheckState(HWND w) const {
  const WindowRecord* window = Get(w);
  return window ? window->check : BST_UNCHECKED;
}

std::vector<std::string> WindowService::ListItems(HWND w) const {
  const WindowRecord* window = Get(w);
  return window ? window->items : std::vector<std::string>{};
}

std::vector<ControlView> WindowService::Controls(HWND dialog) const {
  std::vector<ControlView> out;
  const WindowRecord* window = Get(dialog);
  if (!window || window->kind != WindowRecord::Kind::Dialog) return out;
  for (HWND h : window->controls) {
    // Get is used without a null test: a dialog's controls are destroyed only along with it, so
    // every handle in the list is open.
    const WindowRecord& c = *Get(h);
    out.push_back({h, c.controlForm, c.text, c.check, c.pushed, c.enabled, c.visible,
                   static_cast<std::uintptr_t>(c.image), c.items, c.selection});
  }
  return out;
}

// ---- messages --------------------------------------------------------------------

void WindowService::Record(HWND w, const WindowRecord& window, UINT msg, WPARAM wParam,
                           LPARAM lParam) {
  WindowMessage m;
  m.simt = now_;
  m.window = w;
  m.controlId = window.controlId;
  // A control's message is filed under its dialog's resource id, so controlId and resourceId
  // together name the control.
  m.resourceId =
      window.kind == WindowRecord::Kind::Control ? ResourceId(window.parent) : window.resourceId;
  m.msg = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  messages_.push_back(m);
}

LRESULT WindowService::Send(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRecord* window = Get(w);
  if (!window) return 0;
  // The range includes both ends. Recording comes before delivery, so a message appears ahead of
  // those its handler sends in turn.
  if (msg >= recordFirst_ && msg <= recordLast_) Record(w, *window, msg, wParam, lParam);
  switch (window->kind) {
    case WindowRecord::Kind::Control:
      return ControlMessage(*window, msg, wParam, lParam);
    case WindowRecord::Kind::Editor:
      return EditorMessage(msg, wParam, lParam);
    case WindowRecord::Kind::Dialog:
      break;
  }
  // The scenario editor answers a page that asks for the vessel it edits.
  if (window->editedVessel && msg == WM_USER && wParam == kEditorGetVessel) {
    if (lParam) *reinterpret_cast<OBJHANDLE*>(lParam) = window->editedVessel;
    return TRUE;
  }
  // The procedure may close its own dialog: nothing of the window is used after the call.
  const DLGPROC proc = window->proc;
  if (!proc) return 0;
  // A stack, because a procedure may send messages that run another procedure, or itself again.
  // The top is the dialog now being run, and Beep names it as the source.
  handling_.push_back(w);
  const LRESULT result = proc(w, msg, wParam, lParam);
  handling_.pop_back();
  return result;
}

// Finds the control by id and does what Send does for a control, without a second lookup of the
// handle. An unknown dialog or id answers 0 and records nothing.
LRESULT WindowService::SendToControl(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND w = Control(dialog, id);
  WindowRecord* control = w ? Get(w) : nullptr;
  if (!control) return 0;
  if (msg >= recordFirst_ && msg <= recordLast_) Record(w, *control, msg, wParam, lParam);
  // The question the hold timer asks a score of buttons every 50 ms, answered in line.
  if (msg == BM_GETSTATE) return ButtonState(*control);
  return ControlMessage(*control, msg, wParam, lParam);
}

// ---- the scenario editor -----------------------------------------------------------

HWND WindowService::EditorWindow() {
  // Created on first use and then shared by all pages as their parent. Destroy resets editor_, so
  // a later call makes a new one.
  if (editor_) return editor_;
  auto window = std::make_unique<WindowRecord>();
  window->kind = WindowRecord::Kind::Editor;
  window->text = "Scenario editor";
  editor_ = Create(std::move(window));
  return editor_;
}

LRESULT WindowService::EditorMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only a request to add a page button is taken, and it merely stores the page; no dialog opens
  // until OpenEditorPage.
  if (msg != WM_USER || wParam != ED_ADDPAGEBUTTON || lParam == 0) return 0;
  const auto* spec = reinterpret_cast<const EditorPageSpec*>(lParam);
  EditorPage page;
  // The label is a fixed buffer from the module: never read past it.
  page.label.assign(spec->btnlabel, strnlen(spec->btnlabel, sizeof spec->btnlabel));
  page.module = spec->hDLL;
  page.resourceId = spec->ResId;
  page.proc = spec->TabProc;
  editorPages_.push_back(std::move(page));
  return TRUE;
}

void WindowService::ClearEditorPages() {
  // Open pages are closed through CloseDialog before the list is emptied, so their procedures
  // still get WM_DESTROY.
  for (HWND open : OpenDialogs()) {
    if (Get(open)->editedVessel) CloseDialog(open);
  }
  editorPages_.clear();
}

// Opens a page as a dialog whose parent is the editor window. The page shown before is closed
// first, even if the new one then fails for want of a template or vessel. Unlike OpenDialog,
// WM_INITDIALOG carries the vessel rather than a context.
HWND WindowService::OpenEditorPage(const EditorPage& page, OBJHANDLE vessel) {
  for (HWND open : OpenDialogs()) {
    if (Get(open)->editedVessel) CloseDialog(open);  // the editor shows one page at a time
  }
  std::shared_ptr<const ResourceScript> resources = Resources(page.module);
  const DialogTemplate* form = resources ? resources->Dialog(page.resourceId) : nullptr;
  if (!form || !vessel) return nullptr;
  auto window = std::make_unique<WindowRecord>();
  window->kind = WindowRecord::Kind::Dialog;
  window->module = page.module;
  window->resourceId = page.resourceId;
  window->proc = page.proc;
  window->resources = std::move(resources);
  window->form = form;
  window->text = page.label;
  window->parent = EditorWindow();
  window->editedVessel = vessel;
  window->openOrder = ++openCounter_;
  const HWND dialog = Create(std::move(window));
  CreateControls(dialog);
  ++changes_;
  dialogEvents_.push_back({now_, dialog, page.resourceId, true, page.label, nullptr});
  Send(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(vessel));
  return IsWindow(dialog) ? dialog : nullptr;
}

OBJHANDLE WindowService::EditedVessel(HWND page) const {
  const WindowRecord* window = Get(page);
  return window ? window->editedVessel : nullptr;
}

// ---- timers ------------------------------------------------------------------------

UINT_PTR WindowService::SetTimer(HWND w, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (w && !IsWindow(w)) return 0;
  // A timer without a window gets an id from the counter, and the caller's id is ignored.
  if (!w) id = nextTimerId_++;
  const double interval = std::max(kMinTimerInterval, elapseMs / 1000.0);
  // Setting a timer that already exists replaces it and starts its period anew. At time 2.0 s, 50
  // ms gives the first firing at 2.05 s; 5 ms is raised to the shortest interval.
  std::erase_if(timers_, [&](const Timer& t) { return t.window == w && t.id == id; });
  timers_.push_back({w, id, interval, now_ + interval, proc});
  // Zero means failure, so a window's timer with id 0 is reported as 1.
  return w ? (id ? id : 1) : id;
}

bool WindowService::KillTimer(HWND w, UINT_PTR id) {
  return std::erase_if(timers_, [&](const Timer& t) { return t.window == w && t.id == id; }) > 0;
}

void WindowService::FireTimers(double simt) {
  // The room is taken for the loop and given back after it, so that a timer's procedure that
  // ticks again works on a list of its own.
  std::vector<std::pair<HWND, UINT_PTR>> due = std::move(dueTimers_);
  due.clear();
  // The due timers are noted by window and id, not by iterator, since the procedures called below
  // may add or remove timers and so move the list's elements.
  for (const Timer& t : timers_) {
    if (simt >= t.due - kTimeSlack) due.push_back({t.window, t.id});
  }
  for (const auto& [w, id] : due) {
    // An earlier timer's message may have killed or reset this one.
    auto it = std::find_if(timers_.begin(), timers_.end(), [w = w, id = id](const Timer& t) {
      return t.window == w && t.id == id;
    });
    if (it == timers_.end() || simt < it->due - kTimeSlack) continue;
    // Like the platform's timer messages, several missed periods come as one message.
    while (it->due <= simt + kTimeSlack) it->due += it->interval;
    // The due time has already moved on and proc is copied out, because the call may change
    // timers_ and leave the iterator invalid. For the loop above: a 0.05 s timer due at 1.00,
    // reached at 1.12, moves to 1.15 and fires once.
    const TIMERPROC proc = it->proc;
    if (proc) {
      // The last argument is the simulated time in milliseconds, so 1.5 s is passed as 1500.
      proc(w, WM_TIMER, id, static_cast<DWORD>(simt * 1000.0));
    } else {
      Send(w, WM_TIMER, id, 0);
    }
  }
  dueTimers_ = std::move(due);
}

// ---- images and the beep -----------------------------------------------------------

void WindowService::Beep(UINT type) {
  // The beep belongs to the dialog whose procedure is running, or to none outside such a call. The
  // texts of its edits are kept with it as they stand at that moment, each with the control's
  // place in template order.
  BeepEvent beep{now_, type, handling_.empty() ? nullptr : handling_.back(), {}};
  if (const WindowRecord* dialog = Get(beep.dialog)) {
    for (size_t i = 0; i < dialog->controls.size(); ++i) {
      const WindowRecord* c = Get(dialog->controls[i]);
      if (c->Kind_() == ControlKind::Edit) beep.editTexts.push_back({i, c->text});
    }
  }
  beeps_.push_back(std::move(beep));
}

HICON WindowService::LoadIcon(HINSTANCE module, int id) {
  std::shared_ptr<const ResourceScript> rc = Resources(module);
  const ImageResource* image = rc ? rc->Icon(id) : nullptr;
  if (!image) return nullptr;
  // Each load gets a new handle, even for an image loaded before, so each needs its own release.
  const std::uintptr_t h = nextImage_++;
  images_[h] = {"icon", id, *image};
  return reinterpret_cast<HICON>(h);
}

HBITMAP WindowService::LoadBitmap(HINSTANCE module, int id) {
  std::shared_ptr<const ResourceScript> rc = Resources(module);
  const ImageResource* image = rc ? rc->Bitmap(id) : nullptr;
  if (!image) return nullptr;
  const std::uintptr_t h = nextImage_++;
  images_[h] = {"bitmap", id, *image};
  return reinterpret_cast<HBITMAP>(h);
}

bool WindowService::ReleaseIcon(HICON icon) {
  auto it = images_.find(reinterpret_cast<std::uintptr_t>(icon));
  // Icons and bitmaps share one map and one counter, so the kind is checked: a bitmap's handle is
  // refused here and stays in the map.
  if (it == images_.end() || it->second.kind != "icon") return false;
  images_.erase(it);
  return true;
}

bool WindowService::ReleaseObject(void* object) {
  auto it = images_.find(reinterpret_cast<std::uintptr_t>(object));
  if (it == images_.end() || it->second.kind != "bitmap") return false;
  images_.erase(it);
  return true;
}

const ImageResource* WindowService::ImageOf(std::uintptr_t handle) const {
  auto it = images_.find(handle);
  // The pointer leads into the map's entry and must not be used after the image is released.
  return it == images_.end() ? nullptr : &it->second.image;
}

std::vector<std::string> WindowService::LeakedResources() const {
  std::vector<std::string> out;
  // Whatever is still in the map has been loaded and not released; an icon with id 101 is listed
  // as "icon 101".
  for (const auto& [h, r] : images_) out.push_back(fmt::format("{} {}", r.kind, r.id));
  return out;
}

// ---- records -----------------------------------------------------------------------

// The messages go out in a list of their own size; the record keeps its room for the next
// frame's, unless a long stretch untaken made it large.
namespace {
constexpr size_t kKeptMessageRoom = 1024;  // messages
}  // namespace

std::vector<WindowMessage> WindowService::TakeMessages() {
  // A large list is handed over whole, leaving the record without room. A smaller one is copied
  // and cleared, and clear keeps the capacity for the next messages.
  if (messages_.capacity() > kKeptMessageRoom) return std::exchange(messages_, {});
  std::vector<WindowMessage> out(messages_.begin(), messages_.end());
  messages_.clear();
  return out;
}

void WindowService::ClearMessages() {
  if (messages_.capacity() > kKeptMessageRoom) {
    // clear alone would keep the capacity; swapping with an empty temporary frees it.
    std::vector<WindowMessage>().swap(messages_);  // its room goes with it
    return;
  }
  messages_.clear();
}
std::vector<DialogEvent> WindowService::TakeDialogEvents() {
  return std::exchange(dialogEvents_, {});
}
std::vector<BeepEvent> WindowService::TakeBeeps() { return std::exchange(beeps_, {}); }

}  // namespace sim
