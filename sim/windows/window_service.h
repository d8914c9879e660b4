// Windows, dialog procedures, synchronous messages and timers counted in simulation time.
//
// A dialog is built from its template in the module's resource script: the template's
// controls exist, with the template's texts, styles and rectangles, and no other (asking
// for a control the template lacks gives none, as on the platform). Controls answer the
// messages the module sends them from their own state and behave as the platform's do
// when the operator uses them: a push button is pushed while held and notifies its dialog
// when released, automatic check boxes and radio buttons check themselves (a radio button
// unchecks the others of its group), a list notifies a new selection, an edit takes typed
// text up to its limit, an up-down control asks its dialog before it moves. Disabled and
// hidden controls take no input.
//
// Handles carry a generation: once a window is destroyed its handle is stale and every
// call on it is ignored. Every message sent is recorded, so that tests and the timeline
// can observe what the module tells its dialogs; so is every beep.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/orbiter_types.h"
#include "sim/files/dialog_template.h"

namespace sim {

// The record of one window (window_record.h): the service's files alone see inside it.
struct WindowRecord;

// The resource script of a module instance; null when it has none.
using ResourceProvider = std::function<std::shared_ptr<const ResourceScript>(HINSTANCE)>;

struct WindowMessage {
  double simt = 0;  // s, when it was sent
  HWND window = nullptr;
  int resourceId = 0;  // of the dialog, or of the control's dialog
  int controlId = 0;   // 0 for a dialog
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

struct DialogEvent {
  double simt = 0;
  HWND window = nullptr;
  int resourceId = 0;
  bool opened = false;      // false: closed
  std::string caption;      // window text when the event happened
  void* context = nullptr;  // the dialog's context (the module's object)
};

struct BeepEvent {
  double simt = 0;
  UINT type = 0;          // as given to MessageBeep
  HWND dialog = nullptr;  // the dialog whose message was being handled, if any
  // The texts of that dialog's edits when it beeped (by control index in template order):
  // the value it is answering, before the dialog shows what it made of it.
  std::vector<std::pair<size_t, std::string>> editTexts;
};

struct EditorPage {
  std::string label;
  HINSTANCE module = nullptr;
  int resourceId = 0;
  DLGPROC proc = nullptr;
};

// What became of an operator's action on a control.
enum class InputResult { Done, NoWindow, Disabled, Hidden, NotApplicable, NoSuchItem };
const char* InputResultText(InputResult r);

// A control as the operator sees it, for pictures and observers.
struct ControlView {
  HWND window = nullptr;
  const ControlTemplate* form = nullptr;
  std::string text;
  int check = BST_UNCHECKED;
  bool pushed = false;
  bool enabled = true;
  bool visible = true;
  std::uintptr_t image = 0;  // handle set with BM_SETIMAGE
  std::vector<std::string> items;
  int selection = CB_ERR;
};

class WindowService {
 public:
  WindowService();
  ~WindowService();
  WindowService(const WindowService&) = delete;
  WindowService& operator=(const WindowService&) = delete;

  // Called by World::Step: fires the window timers that are due; simt is the present
  // simulation time, s. Most frames of most scenes have no timer at all.
  void Tick(double simt) {
    now_ = simt;
    if (!timers_.empty()) FireTimers(simt);
  }
  // The present simulation time, s: what events and messages of this frame are stamped with.
  void SetTime(double simt) { now_ = simt; }
  double Now() const { return now_; }

  // ---- resources of the modules
  void SetResourceProvider(ResourceProvider provider) { resources_ = std::move(provider); }
  std::shared_ptr<const ResourceScript> Resources(HINSTANCE module) const;

  // ---- dialogs
  // Builds the dialog from the module's template and sends it WM_INITDIALOG (lParam: context)
  // before returning. Null when the module has no such template, and without DLG_ALLOWMULTI
  // for a second dialog of the same module and resource.
  HWND OpenDialog(HINSTANCE module, int resourceId, DLGPROC proc, DWORD flags, void* context);
  // Sends WM_DESTROY, then destroys the dialog, its controls and timers. False for a stale handle.
  bool CloseDialog(HWND dialog);
  void* DialogContext(HWND dialog) const;
  const DialogTemplate* Template(HWND dialog) const;
  std::shared_ptr<const ResourceScript> DialogResources(HWND dialog) const;

  // ---- windows and controls
  bool IsWindow(HWND w) const;
  // The template's control with that id (the first, for a repeated one); null when the
  // template has none or the dialog is stale.
  HWND Control(HWND dialog, int id) const {
    // Only a dialog's slot has a table (made with its controls, cleared with its window).
    if (!Get(dialog)) return nullptr;
    const size_t slot = (reinterpret_cast<std::uintptr_t>(dialog) & 0xFFFFFFFFu) - 1;
    if (slot >= controlsById_.size()) return nullptr;
    const ControlTable& table = controlsById_[slot];
    if (table.direct.empty()) return SearchControls(table, id);
    const long long at = static_cast<long long>(id) - table.firstId;
    return at >= 0 && at < static_cast<long long>(table.direct.size())
               ? table.direct[static_cast<size_t>(at)]
               : nullptr;
  }
  int ControlId(HWND w) const;
  HWND Parent(HWND w) const;
  // Synchronous: a dialog's procedure runs before this returns; a control answers from
  // its own state. 0 for a stale handle.
  LRESULT Send(HWND w, UINT msg, WPARAM wParam, LPARAM lParam);
  // Send to the dialog's control of that id (SendDlgItemMessage) in one look-up; 0 where the
  // dialog has none.
  LRESULT SendToControl(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
  bool SetText(HWND w, const char* text);
  std::optional<std::string> Text(HWND w) const;
  // Returns whether the window was disabled before.
  bool Enable(HWND w, bool enable);
  bool IsEnabled(HWND w) const;
  // Returns whether the window was visible before.
  bool Show(HWND w, bool show);
  bool IsVisible(HWND w) const;
  // BST_* check state of a button control, 0 for a stale handle.
  int CheckState(HWND w) const;
  std::vector<std::string> ListItems(HWND w) const;
  // The dialog's controls in template order, as they are now.
  std::vector<ControlView> Controls(HWND dialog) const;

  // ---- the operator's mouse and keyboard on controls
  // Button down on a control (a push button shows pushed until Release).
  InputResult Press(HWND control);
  // Button up: the control's click (check boxes and radio buttons change) and its
  // WM_COMMAND notification.
  InputResult Release(HWND control);
  InputResult Click(HWND control);
  // Selects a list item by index and notifies CBN_SELCHANGE.
  InputResult Select(HWND combo, int index);
  // Replaces an edit's text with what is typed, cut to its limit; notifies EN_CHANGE.
  InputResult Type(HWND edit, const std::string& text);
  // An up-down control's arrow: the dialog is asked (UDN_DELTAPOS) before the position moves.
  InputResult Spin(HWND updown, bool up);

  // ---- timers, in simulation time
  UINT_PTR SetTimer(HWND w, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
  bool KillTimer(HWND w, UINT_PTR id);
  size_t TimerCount() const { return timers_.size(); }

  // ---- resources and the beep
  void Beep(UINT type);
  int BeepCount() const { return static_cast<int>(beeps_.size()); }
  const std::vector<BeepEvent>& Beeps() const { return beeps_; }
  HICON LoadIcon(HINSTANCE module, int id);
  HBITMAP LoadBitmap(HINSTANCE module, int id);
  bool ReleaseIcon(HICON icon);
  bool ReleaseObject(void* object);
  // What a loaded icon or bitmap handle is: its resource, or nothing.
  const ImageResource* ImageOf(std::uintptr_t handle) const;
  // Icons and bitmaps loaded and not released: "icon 105", "bitmap 116".
  std::vector<std::string> LeakedResources() const;

  // ---- the scenario editor's window: the pages modules ask for, and the open page
  HWND EditorWindow();
  const std::vector<EditorPage>& EditorPages() const { return editorPages_; }
  void ClearEditorPages();
  // Opens a page for a vessel: WM_INITDIALOG carries the vessel's handle, and the page's
  // WM_USER request (wParam 4) for the vessel is answered with it. Null without a template.
  HWND OpenEditorPage(const EditorPage& page, OBJHANDLE vessel);
  OBJHANDLE EditedVessel(HWND page) const;

  // ---- what happened
  // From now on the record keeps only the messages numbered first to last (first above last:
  // none); the others still go to their windows. It keeps every message until told, for a
  // reader that looks at a few kinds: the dialog's hold timer alone asks a score of buttons
  // their state every 50 ms.
  void RecordOnly(UINT first, UINT last) {
    recordFirst_ = first;
    recordLast_ = last;
  }
  void RecordNone() { RecordOnly(1, 0); }
  const std::vector<WindowMessage>& Messages() const { return messages_; }
  // Hands over the messages recorded so far and forgets them (long runs).
  std::vector<WindowMessage> TakeMessages();
  // Forgets the messages recorded so far, as TakeMessages does, for a reader that has gone
  // through Messages() already: a frame's messages are then read without a copy.
  void ClearMessages();
  const std::vector<DialogEvent>& DialogEvents() const { return dialogEvents_; }
  std::vector<DialogEvent> TakeDialogEvents();
  std::vector<BeepEvent> TakeBeeps();
  // Open dialogs, in the order they were opened.
  std::vector<HWND> OpenDialogs() const;
  // Counts every change of a window's text, of a control's check state, enable or
  // visibility, and every dialog opened or closed; setting what a window already shows is
  // no change. An observer that finds the count it saw last has nothing new to look at.
  std::uint64_t ChangeCount() const { return changes_; }
  // The changes of one dialog's controls (and its caption) since it opened; 0 for a stale
  // handle.
  std::uint64_t ChangeCount(HWND dialog) const;
  int ResourceId(HWND w) const;

 private:
  void FireTimers(double simt);
  struct Timer {
    HWND window;
    UINT_PTR id;
    double interval;  // s
    double due;       // s
    TIMERPROC proc;
  };

  // The window of a live handle: its slot (the low word, from 1) still holds the
  // generation (the high word) it was made in. In line: every call on a window passes here.
  WindowRecord* Get(HWND w) const {
    const auto value = reinterpret_cast<std::uintptr_t>(w);
    const std::uintptr_t index = (value & 0xFFFFFFFFu);
    const auto generation = static_cast<std::uint32_t>(value >> 32);
    if (index == 0 || index > slots_.size()) return nullptr;
    const Slot& slot = slots_[index - 1];
    if (slot.generation != generation) return nullptr;
    return slot.window.get();
  }
  HWND HandleOf(size_t index) const;
  HWND Create(std::unique_ptr<WindowRecord> window);
  void Destroy(HWND w);
  void CreateControls(HWND dialog);
  LRESULT ControlMessage(WindowRecord& control, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT EditorMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void Record(HWND w, const WindowRecord& window, UINT msg, WPARAM wParam, LPARAM lParam);
  InputResult Usable(HWND control, WindowRecord*& out) const;
  void Notify(HWND control, WORD code);
  void CheckRadio(HWND control);
  // Counts a change of the window: for the service, and for its dialog.
  void Changed(WindowRecord& window);
  void SetCheck(WindowRecord& window, int check);
  void SetRecordText(WindowRecord& window, std::string text);

  struct Slot {
    std::unique_ptr<WindowRecord> window;
    std::uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  // Per slot of a dialog: its controls by id, ordered by id and, among equal ids, in
  // template order, so that Control finds the template's first without visiting each.
  struct ControlById {
    int id;
    HWND control;
  };
  // The same controls looked up by id directly where a dialog's ids span a few thousand at
  // most, as they do in practice: the id less the first is the place of the template's
  // first control of that id, null where there is none. Empty where the ids lie farther
  // apart, and Control searches byId. The hold-to-move timer asks for a score of controls.
  struct ControlTable {
    std::vector<ControlById> byId;
    int firstId = 0;
    std::vector<HWND> direct;
  };
  static HWND SearchControls(const ControlTable& table, int id);  // where the ids lie far apart
  std::vector<ControlTable> controlsById_;
  std::vector<Timer> timers_;
  std::vector<std::pair<HWND, UINT_PTR>> dueTimers_;  // Tick's room, kept from frame to frame
  struct LoadedImage {
    std::string kind;
    int id;
    ImageResource image;
  };
  std::map<std::uintptr_t, LoadedImage> images_;  // handle value -> what it is
  std::uintptr_t nextImage_ = 0x10000;
  std::vector<WindowMessage> messages_;
  std::vector<DialogEvent> dialogEvents_;
  std::vector<BeepEvent> beeps_;
  std::vector<EditorPage> editorPages_;
  HWND editor_ = nullptr;
  std::vector<HWND> handling_;  // dialogs whose procedure is running, innermost last
  ResourceProvider resources_;
  UINT_PTR nextTimerId_ = 0x1000;
  double now_ = 0;
  UINT recordFirst_ = 0, recordLast_ = ~0u;  // the messages the record keeps
  std::uint64_t openCounter_ = 0;
  std::uint64_t changes_ = 0;
};

}  // namespace sim
