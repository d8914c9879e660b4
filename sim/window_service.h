// Windows, dialog procedures, synchronous messages and timers counted in simulation time.
//
// A window is a dialog (opened through oapiOpenDialogEx, with a dialog procedure) or a
// child control of a dialog (created on demand by its id, with the state the module reads
// and writes: text, check state, enabled flag, list items, spin range). Handles carry a
// generation: once a window is destroyed its handle is stale and every call on it is
// ignored. Every message sent is recorded, so that tests and the timeline can observe
// what the module tells its dialogs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/orbiter_types.h"

namespace sim {

class World;
class Vessel;

// A dialog template's control, as the resource script describes it.
struct ControlTemplate {
  int id = 0;
  std::string kind;  // "button", "edit", "combobox", "static", "spin", ...
  std::string text;
};
struct DialogTemplate {
  std::string caption;
  std::vector<ControlTemplate> controls;
};
// Finds the template of a dialog resource; nothing when it has none.
using TemplateProvider = std::function<std::optional<DialogTemplate>(HINSTANCE, int resourceId)>;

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

struct EditorPage {
  std::string label;
  HINSTANCE module = nullptr;
  int resourceId = 0;
  DLGPROC proc = nullptr;
};

class WindowService {
 public:
  WindowService();
  ~WindowService();
  WindowService(const WindowService&) = delete;
  WindowService& operator=(const WindowService&) = delete;

  // Called by World::Step: fires the window timers that are due.
  void Tick(World& world, double simt);
  // The same without a world; simt is the present simulation time, s.
  void Tick(double simt);
  // The present simulation time, s: what events and messages of this frame are stamped with.
  void SetTime(double simt) { now_ = simt; }
  double Now() const { return now_; }

  // ---- dialogs
  // Creates the dialog and sends it WM_INITDIALOG (lParam: context) before returning.
  // Without DLG_ALLOWMULTI a second dialog of the same module and resource is refused (null).
  HWND OpenDialog(HINSTANCE module, int resourceId, DLGPROC proc, DWORD flags, void* context);
  // Sends WM_DESTROY, then destroys the dialog, its controls and timers. False for a stale handle.
  bool CloseDialog(HWND dialog);
  void* DialogContext(HWND dialog) const;
  void SetTemplateProvider(TemplateProvider provider) { templates_ = std::move(provider); }

  // ---- windows and controls
  bool IsWindow(HWND w) const;
  // The child control with the id, created on demand; null for a stale dialog.
  HWND Control(HWND dialog, int id);
  int ControlId(HWND w) const;
  // Synchronous: a dialog's procedure runs before this returns; a control answers from
  // its own state. 0 for a stale handle.
  LRESULT Send(HWND w, UINT msg, WPARAM wParam, LPARAM lParam);
  bool SetText(HWND w, const char* text);
  std::optional<std::string> Text(HWND w) const;
  // Returns whether the window was disabled before.
  bool Enable(HWND w, bool enable);
  bool IsEnabled(HWND w) const;
  // Returns whether the window was visible before.
  bool Show(HWND w, bool show);
  // BST_* check state of a button control, 0 for a stale handle.
  int CheckState(HWND w) const;
  std::vector<std::string> ListItems(HWND w) const;

  // ---- timers, in simulation time
  UINT_PTR SetTimer(HWND w, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
  bool KillTimer(HWND w, UINT_PTR id);
  size_t TimerCount() const { return timers_.size(); }

  // ---- resources and the beep
  void Beep() { ++beeps_; }
  int BeepCount() const { return beeps_; }
  HICON LoadIcon(HINSTANCE module, int id);
  HBITMAP LoadBitmap(HINSTANCE module, int id);
  bool ReleaseIcon(HICON icon);
  bool ReleaseObject(void* object);
  // Icons and bitmaps loaded and not released: "icon 105", "bitmap 116".
  std::vector<std::string> LeakedResources() const;

  // ---- the scenario editor's window: it records the pages that modules ask for
  HWND EditorWindow();
  const std::vector<EditorPage>& EditorPages() const { return editorPages_; }

  // ---- what happened
  const std::vector<WindowMessage>& Messages() const { return messages_; }
  // Hands over the messages recorded so far and forgets them (long runs).
  std::vector<WindowMessage> TakeMessages();
  const std::vector<DialogEvent>& DialogEvents() const { return dialogEvents_; }
  std::vector<DialogEvent> TakeDialogEvents();
  // Open dialogs, in the order they were opened.
  std::vector<HWND> OpenDialogs() const;
  int ResourceId(HWND w) const;

 private:
  struct Window;
  struct Timer {
    HWND window;
    UINT_PTR id;
    double interval;  // s
    double due;       // s
    TIMERPROC proc;
  };

  Window* Get(HWND w) const;
  HWND Create(std::unique_ptr<Window> window);
  void Destroy(HWND w);
  LRESULT ControlMessage(Window& control, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT EditorMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void Record(HWND w, const Window& window, UINT msg, WPARAM wParam, LPARAM lParam);

  struct Slot {
    std::unique_ptr<Window> window;
    std::uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<Timer> timers_;
  struct Resource {
    std::string kind;
    int id;
  };
  std::map<std::uintptr_t, Resource> resources_;  // handle value -> what it is
  std::uintptr_t nextResource_ = 0x10000;
  std::vector<WindowMessage> messages_;
  std::vector<DialogEvent> dialogEvents_;
  std::vector<EditorPage> editorPages_;
  HWND editor_ = nullptr;
  TemplateProvider templates_;
  UINT_PTR nextTimerId_ = 0x1000;
  double now_ = 0;
  int beeps_ = 0;
  std::uint64_t openCounter_ = 0;
};

// Opens the scenario editor for a module vessel: calls its module's secInit with the
// editor window, whose page requests are then in EditorPages(). False for a vessel whose
// module has no editor pages.
bool OpenEditorPages(World& world, Vessel& vessel);

}  // namespace sim
