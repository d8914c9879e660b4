/*
 * Simulates dialogs, controls, an editor window, timers and image handles in memory, and records
 * messages and dialog events for the caller to take. Windows live in slots_ and are named by
 * handles that Create issues, Get checks and Destroy makes stale. Send records a message, then
 * passes it to the control, the editor or the dialog's procedure. Tick sets now_, which stamps the
 * records and starts new timers, and fires the timers that are due. Procedures may call back into
 * the service, so windows and timers are looked up again after such calls.
 */
#include "sim/window_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace sim {
namespace {

// Timers fire in the frame whose time reaches them; sums of steps are not exact.
constexpr double kTimeSlack = 1e-9;         // s
constexpr double kMinTimerInterval = 0.01;  // s, as the platform's shortest timer

}  // namespace

// One record serves all kinds of window, and kind tells which group of fields counts. Windows
// refer to each other by handle, so a reference to a destroyed window fails in Get instead of
// dangling.
struct WindowService::Window {
  enum class Kind { Dialog, Control, Editor };
  Kind kind = Kind::Dialog;
  // dialog
  HINSTANCE module = nullptr;
  int resourceId = 0;
  DLGPROC proc = nullptr;
  void* context = nullptr;
  DWORD flags = 0;
  std::map<int, HWND> controls;
  std::uint64_t openOrder = 0;
  // Set while WM_DESTROY is being handled: the dialog still answers to its handle but no longer
  // counts as open.
  bool closing = false;
  // control
  HWND parent = nullptr;
  int controlId = 0;
  int check = BST_UNCHECKED;
  bool pushed = false;
  LPARAM image = 0;
  std::vector<std::string> items;
  int selection = CB_ERR;
  int textLimit = 0;
  int spinMin = 0, spinMax = 100, spinPos = 0;
  // every window
  std::string text;
  bool enabled = true;
  bool visible = true;
};

WindowService::WindowService() = default;
WindowService::~WindowService() = default;

// ---- handles ---------------------------------------------------------------------

WindowService::Window* WindowService::Get(HWND w) const {
  const auto value = reinterpret_cast<std::uintptr_t>(w);
  const std::uintptr_t index = (value & 0xFFFFFFFFu);
  const auto generation = static_cast<std::uint32_t>(value >> 32);
  if (index == 0 || index > slots_.size()) return nullptr;
  const Slot& slot = slots_[index - 1];
  if (slot.generation != generation) return nullptr;
  return slot.window.get();
}

// Takes the first free slot, so slot order says nothing about the order of opening. The slot keeps
// the generation that Destroy raised, which sets the new handle apart from earlier ones. Growing
// slots_ moves the slots, but a Window pointer stays good.
HWND WindowService::Create(std::unique_ptr<Window> window) {
  size_t index = 0;
  while (index < slots_.size() && slots_[index].window) ++index;
  if (index == slots_.size()) slots_.emplace_back();
  slots_[index].window = std::move(window);
  const std::uintptr_t value =
      (static_cast<std::uintptr_t>(slots_[index].generation) << 32) | (index + 1);
  return reinterpret_cast<HWND>(value);
}

void WindowService::Destroy(HWND w) {
  Window* window = Get(w);
  if (!window) return;
  // The control handles are gathered first because resetting the dialog's slot frees the map that
  // lists them.
  std::vector<HWND> gone{w};
  for (const auto& [id, control] : window->controls) gone.push_back(control);
  // Timers of the dialog and of its controls go too, so Tick has none left for a window that is
  // gone.
  std::erase_if(timers_, [&](const Timer& t) {
    return std::find(gone.begin(), gone.end(), t.window) != gone.end();
  });
  for (HWND h : gone) {
    const std::uintptr_t index = reinterpret_cast<std::uintptr_t>(h) & 0xFFFFFFFFu;
    if (!Get(h)) continue;
    Slot& slot = slots_[index - 1];
    slot.window.reset();
    ++slot.generation;  // the handle is stale from now on
  }
  // Forgetting the handle lets EditorWindow make a new window on the next call.
  if (w == editor_) editor_ = nullptr;
}

bool WindowService::IsWindow(HWND w) const { return Get(w) != nullptr; }

int WindowService::ResourceId(HWND w) const {
  const Window* window = Get(w);
  if (!window) return 0;
  if (window->kind == Window::Kind::Control) return ResourceId(window->parent);
  return window->resourceId;
}

// ---- dialogs -----------------------------------------------------------------------

HWND WindowService::OpenDialog(HINSTANCE module, int resourceId, DLGPROC proc, DWORD flags,
                               void* context) {
  // Without DLG_ALLOWMULTI, a second dialog of the same module and resource is refused with null.
  // One that is closing does not count, so a dialog can be opened anew from its own WM_DESTROY.
  if (!(flags & DLG_ALLOWMULTI)) {
    for (HWND open : OpenDialogs()) {
      const Window* w = Get(open);
      if (w->module == module && w->resourceId == resourceId) return nullptr;
    }
  }
  auto window = std::make_unique<Window>();
  window->kind = Window::Kind::Dialog;
  window->module = module;
  window->resourceId = resourceId;
  window->proc = proc;
  window->context = context;
  window->flags = flags;
  window->openOrder = ++openCounter_;
  // Without a template the dialog starts with no caption and no controls; Control makes them when
  // they are first asked for.
  std::optional<DialogTemplate> form = templates_ ? templates_(module, resourceId) : std::nullopt;
  if (form) window->text = form->caption;
  const HWND dialog = Create(std::move(window));
  if (form) {
    for (const ControlTemplate& c : form->controls) {
      // Control returns the existing window for a repeated id, so the last text in the template
      // wins.
      if (HWND control = Control(dialog, c.id)) SetText(control, c.text.c_str());
    }
  }
  // Recorded before WM_INITDIALOG is sent, so the opening precedes whatever the procedure does,
  // even closing the dialog at once.
  dialogEvents_.push_back({now_, dialog, resourceId, true, Get(dialog)->text, context});
  Send(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(context));
  // The procedure may have closed the dialog during WM_INITDIALOG; the caller then gets null, not
  // a stale handle.
  return IsWindow(dialog) ? dialog : nullptr;
}

bool WindowService::CloseDialog(HWND dialog) {
  Window* window = Get(dialog);
  if (!window || window->kind != Window::Kind::Dialog || window->closing) return false;
  // A procedure that calls CloseDialog again from WM_DESTROY gets false here instead of recursing.
  window->closing = true;
  Send(dialog, WM_DESTROY, 0, 0);
  // Looked up again because the procedure has run since; the closing is recorded while the text
  // and context still exist.
  if (Window* still = Get(dialog)) {
    dialogEvents_.push_back({now_, dialog, still->resourceId, false, still->text, still->context});
    Destroy(dialog);
  }
  return true;
}

void* WindowService::DialogContext(HWND dialog) const {
  const Window* window = Get(dialog);
  return window && window->kind == Window::Kind::Dialog ? window->context : nullptr;
}

std::vector<HWND> WindowService::OpenDialogs() const {
  std::vector<std::pair<std::uint64_t, HWND>> open;
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Window* w = slots_[i].window.get();
    if (!w || w->kind != Window::Kind::Dialog || w->closing) continue;
    const std::uintptr_t value =
        (static_cast<std::uintptr_t>(slots_[i].generation) << 32) | (i + 1);
    open.push_back({w->openOrder, reinterpret_cast<HWND>(value)});
  }
  // Sorts by order of opening, as slots are reused: if A and B hold slots 0 and 1, A closes and C
  // takes slot 0, the result is B, C.
  std::sort(open.begin(), open.end());
  std::vector<HWND> out;
  for (const auto& [order, h] : open) out.push_back(h);
  return out;
}

// ---- controls --------------------------------------------------------------------

HWND WindowService::Control(HWND dialog, int id) {
  Window* window = Get(dialog);
  if (!window || window->kind == Window::Kind::Control) return nullptr;
  if (auto found = window->controls.find(id); found != window->controls.end()) return found->second;
  auto control = std::make_unique<Window>();
  control->kind = Window::Kind::Control;
  control->parent = dialog;
  control->controlId = id;
  const HWND h = Create(std::move(control));
  Get(dialog)->controls[id] = h;  // Create may have moved the slots, not the windows
  return h;
}

int WindowService::ControlId(HWND w) const {
  const Window* window = Get(w);
  return window ? window->controlId : 0;
}

bool WindowService::SetText(HWND w, const char* text) {
  Window* window = Get(w);
  if (!window) return false;
  window->text = text ? text : "";
  return true;
}

std::optional<std::string> WindowService::Text(HWND w) const {
  const Window* window = Get(w);
  if (!window) return std::nullopt;
  return window->text;
}

// Returns whether the window was disabled before, as the platform's EnableWindow does, not whether
// the call succeeded; a bad handle also gives false.
bool WindowService::Enable(HWND w, bool enable) {
  Window* window = Get(w);
  if (!window) return false;
  const bool wasDisabled = !window->enabled;
  window->enabled = enable;
  return wasDisabled;
}

bool WindowService::IsEnabled(HWND w) const {
  const Window* window = Get(w);
  return window && window->enabled;
}

// Returns the earlier visibility, as the platform's ShowWindow does.
bool WindowService::Show(HWND w, bool show) {
  Window* window = Get(w);
  if (!window) return false;
  const bool wasVisible = window->visible;
  window->visible = show;
  return wasVisible;
}

int WindowService::CheckState(HWND w) const {
  const Window* window = Get(w);
  return window ? window->check : BST_UNCHECKED;
}

std::vector<std::string> WindowService::ListItems(HWND w) const {
  const Window* window = Get(w);
  return window ? window->items : std::vector<std::string>{};
}

// ---- messages --------------------------------------------------------------------

void WindowService::Record(HWND w, const Window& window, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowMessage m;
  m.simt = now_;
  m.window = w;
  m.controlId = window.controlId;
  m.resourceId =
      window.kind == Window::Kind::Control ? ResourceId(window.parent) : window.resourceId;
  m.msg = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  messages_.push_back(m);
}

LRESULT WindowService::Send(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* window = Get(w);
  if (!window) return 0;
  // Recorded before it is handled, so a message stands ahead of those its handler sends in turn.
  Record(w, *window, msg, wParam, lParam);
  switch (window->kind) {
    case Window::Kind::Control:
      return ControlMessage(*window, msg, wParam, lParam);
    case Window::Kind::Editor:
      return EditorMessage(msg, wParam, lParam);
    case Window::Kind::Dialog:
      break;
  }
  // The procedure may close its own dialog: nothing of the window is used after the call.
  const DLGPROC proc = window->proc;
  return proc ? proc(w, msg, wParam, lParam) : 0;
}

LRESULT WindowService::ControlMessage(Window& c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case BM_GETCHECK:
      return c.check;
    case BM_SETCHECK:
      c.check = static_cast<int>(wParam);
      return 0;
    case BM_GETSTATE:
      // Check state and pushed bit share one value: a checked button (1) held down (BST_PUSHED, 4)
      // gives 5.
      return c.check | (c.pushed ? BST_PUSHED : 0);
    case BM_SETSTATE:
      c.pushed = wParam != 0;
      return 0;
    case BM_SETIMAGE:
      // Returns the image that was set before, so that the module can release it.
      return std::exchange(c.image, lParam);
    case CB_ADDSTRING: {
      const char* s = reinterpret_cast<const char*>(lParam);
      c.items.emplace_back(s ? s : "");
      // Returns the new item's index, so the first string gives 0.
      return static_cast<LRESULT>(c.items.size() - 1);
    }
    case CB_RESETCONTENT:
      c.items.clear();
      c.selection = CB_ERR;
      return 0;
    case CB_GETCURSEL:
      return c.selection;
    case CB_SETCURSEL:
      // wParam is unsigned, so a module's -1 is a huge number that fails this test and clears the
      // selection.
      if (wParam < c.items.size()) {
        c.selection = static_cast<int>(wParam);
        return c.selection;
      }
      c.selection = CB_ERR;
      return CB_ERR;
    case EM_SETSEL:
      return 0;
    case EM_LIMITTEXT:
      c.textLimit = static_cast<int>(wParam);
      return 0;
    // Up-down range: maximum in the low word, minimum in the high word.
    case UDM_SETRANGE:
      // The casts to short keep the sign: a high word of 0xFFF6 is a minimum of -10, not 65526.
      c.spinMax = static_cast<short>(LOWORD(lParam));
      c.spinMin = static_cast<short>(HIWORD(lParam));
      return 0;
    case UDM_GETRANGE:
      return MAKELPARAM(c.spinMax, c.spinMin);
    case UDM_SETPOS:
      // Returns the position before the change. An up-down range may run backwards, with its
      // minimum above its maximum, so the bounds are ordered before clamping: in a range of 100
      // down to 0, a position of 150 becomes 100.
      return std::exchange(c.spinPos, std::clamp<int>(static_cast<short>(LOWORD(lParam)),
                                                      std::min(c.spinMin, c.spinMax),
                                                      std::max(c.spinMin, c.spinMax)));
    case UDM_GETPOS:
      return c.spinPos;
    default:
      return 0;
  }
}

// ---- the scenario editor -----------------------------------------------------------

HWND WindowService::EditorWindow() {
  if (editor_) return editor_;
  auto window = std::make_unique<Window>();
  window->kind = Window::Kind::Editor;
  window->text = "Scenario editor";
  editor_ = Create(std::move(window));
  return editor_;
}

LRESULT WindowService::EditorMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Adding a page button is the one request the editor answers; other messages give 0 and change
  // nothing.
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

// ---- timers ------------------------------------------------------------------------

UINT_PTR WindowService::SetTimer(HWND w, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (w && !IsWindow(w)) return 0;
  // A timer without a window gets its id from the counter, whatever id the caller passed.
  if (!w) id = nextTimerId_++;
  // An interval of 250 ms becomes 0.25 s, and one of 0 or 5 ms is raised to 0.01 s. The floor also
  // keeps Tick's catch-up loop moving forward.
  const double interval = std::max(kMinTimerInterval, elapseMs / 1000.0);
  // Setting a timer again replaces the old one and restarts its period from now_, the time of the
  // last Tick.
  std::erase_if(timers_, [&](const Timer& t) { return t.window == w && t.id == id; });
  timers_.push_back({w, id, interval, now_ + interval, proc});
  return w ? (id ? id : 1) : id;
}

bool WindowService::KillTimer(HWND w, UINT_PTR id) {
  return std::erase_if(timers_, [&](const Timer& t) { return t.window == w && t.id == id; }) > 0;
}

void WindowService::Tick(World& /*world*/, double simt) { Tick(simt); }

void WindowService::Tick(double simt) {
  now_ = simt;
  // Due timers are listed by window and id first, since the procedures called below may add or
  // remove entries of timers_.
  std::vector<std::pair<HWND, UINT_PTR>> due;
  for (const Timer& t : timers_) {
    if (simt >= t.due - kTimeSlack) due.push_back({t.window, t.id});
  }
  for (const auto& [w, id] : due) {
    // An earlier timer's message may have killed or reset this one.
    auto it = std::find_if(timers_.begin(), timers_.end(), [w = w, id = id](const Timer& t) {
      return t.window == w && t.id == id;
    });
    // The due time is moved on before the call: with a period of 0.1 s due at 0.1, a step to 0.35
    // sends one message and leaves 0.4 as the next time.
    if (it == timers_.end() || simt < it->due - kTimeSlack) continue;
    // Like the platform's timer messages, several missed periods come as one message.
    while (it->due <= simt + kTimeSlack) it->due += it->interval;
    // Copied because the procedure may change timers_ and so invalidate the iterator.
    const TIMERPROC proc = it->proc;
    if (proc) {
      // The procedure gets the simulation time in milliseconds, so 2.5 s is passed as 2500.
      proc(w, WM_TIMER, id, static_cast<DWORD>(simt * 1000.0));
    } else {
      Send(w, WM_TIMER, id, 0);
    }
  }
}

// ---- resources ---------------------------------------------------------------------

HICON WindowService::LoadIcon(HINSTANCE, int id) {
  // No image is loaded: the handle is a number from a counter shared with bitmaps, so the two
  // kinds never get the same one.
  const std::uintptr_t h = nextResource_++;
  resources_[h] = {"icon", id};
  return reinterpret_cast<HICON>(h);
}

HBITMAP WindowService::LoadBitmap(HINSTANCE, int id) {
  const std::uintptr_t h = nextResource_++;
  resources_[h] = {"bitmap", id};
  return reinterpret_cast<HBITMAP>(h);
}

bool WindowService::ReleaseIcon(HICON icon) {
  auto it = resources_.find(reinterpret_cast<std::uintptr_t>(icon));
  // The kind must match, so a bitmap's handle is refused here and stays in the list of leaks.
  if (it == resources_.end() || it->second.kind != "icon") return false;
  resources_.erase(it);
  return true;
}

bool WindowService::ReleaseObject(void* object) {
  auto it = resources_.find(reinterpret_cast<std::uintptr_t>(object));
  if (it == resources_.end() || it->second.kind != "bitmap") return false;
  resources_.erase(it);
  return true;
}

// Lists what was loaded and not yet released, as kind and resource id, such as "icon 101".
std::vector<std::string> WindowService::LeakedResources() const {
  std::vector<std::string> out;
  for (const auto& [h, r] : resources_) out.push_back(fmt::format("{} {}", r.kind, r.id));
  return out;
}

// ---- records -----------------------------------------------------------------------

std::vector<WindowMessage> WindowService::TakeMessages() { return std::exchange(messages_, {}); }
std::vector<DialogEvent> WindowService::TakeDialogEvents() {
  return std::exchange(dialogEvents_, {});
}

}  // namespace sim
