// The Win32 calls and the dialog functions of the plug-in interface, on the current
// world's window service. Without a world every call is ignored and reports failure.
#include "host/win32.h"

#include <cstring>

#include "host/oapi.h"
#include "sim/engine/world.h"
#include "sim/host_api/host_extras.h"
#include "sim/windows/window_service.h"

namespace {

// The world is looked up on every call rather than cached, so each function works on whichever
// world is current at that moment. Each caller must check for null and turn it into its own
// failure value.
sim::WindowService* Windows() {
  sim::World* world = sim::World::Current();
  return world ? &world->Windows() : nullptr;
}

// A resource named by number (MAKEINTRESOURCE); a named resource has no number here.
int ResourceNumber(LPCSTR name) {
  // A number made by MAKEINTRESOURCE travels in the pointer itself, so the pointer is inspected
  // but never dereferenced: 101 comes back as 101, while the address of a string, above 0xFFFF,
  // gives 0. A null name gives 0 as well.
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  return value <= 0xFFFF ? static_cast<int>(value) : 0;
}

}  // namespace

// The 0 returned without a world can also be a window's genuine answer, so callers cannot tell the
// two apart.
LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  sim::WindowService* w = Windows();
  return w ? w->Send(hWnd, msg, wParam, lParam) : 0;
}

LRESULT SendDlgItemMessage(HWND hDlg, int item, UINT msg, WPARAM wParam, LPARAM lParam) {
  sim::WindowService* w = Windows();
  return w ? w->SendToControl(hDlg, item, msg, wParam, lParam) : 0;
}

HWND GetDlgItem(HWND hDlg, int item) {
  sim::WindowService* w = Windows();
  return w ? w->Control(hDlg, item) : nullptr;
}

BOOL SetDlgItemText(HWND hDlg, int item, LPCSTR text) {
  sim::WindowService* w = Windows();
  if (!w) return FALSE;
  HWND control = w->Control(hDlg, item);
  // The control is looked up first, and a missing one ends the call before SetText is reached.
  return control && w->SetText(control, text) ? TRUE : FALSE;
}

UINT GetDlgItemText(HWND hDlg, int item, char* text, int maxCount) {
  if (!text || maxCount <= 0) return 0;
  // Emptied before anything can fail, so that each later return of 0 leaves a terminated string in
  // the caller's buffer.
  text[0] = '\0';
  sim::WindowService* w = Windows();
  if (!w) return 0;
  HWND control = w->Control(hDlg, item);
  const std::optional<std::string> value = control ? w->Text(control) : std::nullopt;
  if (!value) return 0;
  // Cut to the caller's buffer and always terminated.
  const size_t n = std::min(value->size(), static_cast<size_t>(maxCount - 1));
  std::memcpy(text, value->data(), n);
  text[n] = '\0';
  // The count leaves out the terminator: "ORBIT" with maxCount 4 stores "ORB" and returns 3. An
  // empty text returns 0, just as a failure does.
  return static_cast<UINT>(n);
}

BOOL SetWindowText(HWND hWnd, LPCSTR text) {
  sim::WindowService* w = Windows();
  return w && w->SetText(hWnd, text) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL enable) {
  sim::WindowService* w = Windows();
  return w && w->Enable(hWnd, enable != FALSE) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int cmd) {
  sim::WindowService* w = Windows();
  // Show commands are reduced to two states: SW_HIDE hides, and any other value shows.
  return w && w->Show(hWnd, cmd != SW_HIDE) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hWnd) {
  sim::WindowService* w = Windows();
  return w && w->IsWindow(hWnd) ? TRUE : FALSE;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  sim::WindowService* w = Windows();
  return w ? w->SetTimer(hWnd, id, elapseMs, proc) : 0;
}

BOOL KillTimer(HWND hWnd, UINT_PTR id) {
  sim::WindowService* w = Windows();
  return w && w->KillTimer(hWnd, id) ? TRUE : FALSE;
}

BOOL MessageBeep(UINT type) {
  sim::WindowService* w = Windows();
  if (!w) return FALSE;
  w->Beep(type);
  // TRUE says only that there was a world to beep in.
  return TRUE;
}

HICON LoadIcon(HINSTANCE hInstance, LPCSTR name) {
  sim::WindowService* w = Windows();
  // An icon asked for by a string name reaches the service as resource number 0.
  return w ? w->LoadIcon(hInstance, ResourceNumber(name)) : nullptr;
}

HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR name) {
  sim::WindowService* w = Windows();
  return w ? w->LoadBitmap(hInstance, ResourceNumber(name)) : nullptr;
}

BOOL DestroyIcon(HICON hIcon) {
  sim::WindowService* w = Windows();
  return w && w->ReleaseIcon(hIcon) ? TRUE : FALSE;
}

BOOL DeleteObject(void* object) {
  sim::WindowService* w = Windows();
  return w && w->ReleaseObject(object) ? TRUE : FALSE;
}

// ---- dialogs of the plug-in interface ------------------------------------------------

HWND oapiOpenDialogEx(HINSTANCE hDLLInst, int resourceId, DLGPROC msgProc, DWORD flag,
                      void* context) {
  sim::WindowService* w = Windows();
  return w ? w->OpenDialog(hDLLInst, resourceId, msgProc, flag, context) : nullptr;
}

int oapiCloseDialog(HWND hDlg) {
  sim::WindowService* w = Windows();
  return w && w->CloseDialog(hDlg) ? 1 : 0;
}

// What the simulator does for a message the dialog left alone: close on the caption's
// close button or on Cancel.
INT_PTR oapiDefDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
  // For WM_COMMAND the low word of wParam is the control's id and the high word the notification
  // code, which is ignored here: 0x00010002 still counts as IDCANCEL, which is 2.
  if (uMsg == WM_CLOSE || (uMsg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)) {
    oapiCloseDialog(hDlg);
    // The message counts as handled even if the dialog could not be closed, since the result of
    // oapiCloseDialog is not looked at.
    return TRUE;
  }
  return FALSE;
}

void* oapiGetDialogContext(HWND hDlg) {
  sim::WindowService* w = Windows();
  return w ? w->DialogContext(hDlg) : nullptr;
}
