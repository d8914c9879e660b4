#include "dialogs/page_fields.h"

#include <cstdio>
#include <cstdlib>

#include "module/arm_registry.h"

namespace page_fields {
namespace {

// Room for any double in the pages' fixed-point formats ("%5.2f" of 1e308 is 312
// characters) and its terminator.
constexpr int kNumberText = 400;
// wParam of the WM_USER request with which a page asks the editor for its vessel.
constexpr WPARAM kEditorGetVessel = 4;

}  // namespace

VEXA* ArmOfPage(HWND hPage, UINT msg, LPARAM lParam) {
  OBJHANDLE vessel = nullptr;
  if (msg == WM_INITDIALOG) {
    vessel = reinterpret_cast<OBJHANDLE>(lParam);
  } else {
    SendMessage(hPage, WM_USER, kEditorGetVessel, reinterpret_cast<LPARAM>(&vessel));
  }
  return arm_registry::FindByHandle(vessel);
}

void ShowNumber(HWND hPage, int id, const char* format, double v, int typingLimit) {
  char text[kNumberText];
  // An angle read off the attitudes may be -0, which the operator should not see as "-0.0".
  if (v == 0.0) v = 0.0;
  std::snprintf(text, sizeof text, format, v);
  SetDlgItemText(hPage, id, text);
  SendDlgItemMessage(hPage, id, EM_LIMITTEXT, static_cast<WPARAM>(typingLimit), 0);
}

Read ReadNumber(HWND hPage, int id, double& value) {
  value = 0.0;
  const LRESULT length = SendDlgItemMessage(hPage, id, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return Read::Empty;
  if (length >= kNumberText) return Read::Unreadable;
  char text[kNumberText];
  GetDlgItemText(hPage, id, text, sizeof text);
  value = std::strtod(text, nullptr);
  return Read::Number;
}

void LimitBeep() { MessageBeep(0xFFFFFFFF); }

bool IsChecked(HWND hPage, int id) {
  return SendDlgItemMessage(hPage, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace page_fields
