// The scenario editor's "Visual settings" page: core ship, platform mesh, scale factor,
// the joystick's left/right style, and stowing or parking at once. Every change goes to
// the arm at once; the page keeps nothing of its own and shows what the arm holds.
#include <cstdio>
#include <cstring>

#include "base/attachment_tree.h"
#include "base/vessel_lookup.h"
#include "dialogs/editor_pages.h"
#include "dialogs/page_fields.h"
#include "module/VEXA.h"
#include "resources/resource_ids.h"

using namespace page_fields;

namespace {

constexpr const char* kNoCore = "none (select this item to detach VEXA)";
constexpr int kScaleTypingLimit = 7;
// Longest core ship name the arm holds (CORE_NAME).
constexpr LRESULT kMaxCoreName = kNameSize - 1;

bool StartsWithVexa(const char* className) {
  return className && std::strncmp(className, "VEXA", 4) == 0;
}

// Vessels that can carry the arm: not the arm itself, not another arm, not its payload
// nor anything else hanging below it. Each name goes into the list as it is, so that no
// name is cut and the list has no length limit.
void FillCoreList(HWND hPage, VEXA& arm) {
  const OBJHANDLE self = arm.GetHandle();
  const OBJHANDLE core = scenario::FindNamedVessel(arm.CoreName());
  SendDlgItemMessage(hPage, IDC_VIS_CORE_LIST, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(hPage, IDC_VIS_CORE_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNoCore));
  int selected = -1, listed = 0;
  const DWORD count = oapiGetVesselCount();
  for (DWORD i = 0; i < count; ++i) {
    const OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
    const VESSEL* v = h ? oapiGetVesselInterface(h) : nullptr;
    if (!v || h == self || StartsWithVexa(v->GetClassNameA())) continue;
    if (attachment_tree::IsAtOrBelow(h, self)) continue;
    SendDlgItemMessage(hPage, IDC_VIS_CORE_LIST, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(v->GetName()));
    if (h == core) selected = listed;
    ++listed;
  }
  SendDlgItemMessage(hPage, IDC_VIS_CORE_LIST, CB_SETCURSEL, static_cast<WPARAM>(selected + 1), 0);
}

void FillPlatformList(HWND hPage, VEXA& arm) {
  SendDlgItemMessage(hPage, IDC_VIS_PLATFORM_LIST, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(hPage, IDC_VIS_PLATFORM_LIST, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>("no platform"));
  for (int i = 0; i < kPlatformCount; ++i) {
    SendDlgItemMessage(hPage, IDC_VIS_PLATFORM_LIST, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(arm.GetPlatformEntry(i).label));
  }
  SendDlgItemMessage(hPage, IDC_VIS_PLATFORM_LIST, CB_SETCURSEL,
                     static_cast<WPARAM>(arm.GetPlatformMesh()), 0);
}

void ShowScale(HWND hPage, VEXA& arm) {
  ShowNumber(hPage, IDC_VIS_SCALE_EDIT, "%4.2f", arm.GetScaleFactor(), kScaleTypingLimit);
}

void ShowStyle(HWND hPage, VEXA& arm) {
  const int cfg = arm.GetJoystickConfig();
  if (cfg != 0 && cfg != 1) return;
  SendDlgItemMessage(hPage, IDC_VIS_BANK_STYLE, BM_SETCHECK, cfg == 0 ? BST_CHECKED : BST_UNCHECKED,
                     0);
  SendDlgItemMessage(hPage, IDC_VIS_YAW_STYLE, BM_SETCHECK, cfg == 1 ? BST_CHECKED : BST_UNCHECKED,
                     0);
}

void Open(HWND hPage, VEXA& arm) {
  char name[128];
  std::snprintf(name, sizeof name, "%s", arm.GetName());
  SetDlgItemText(hPage, IDC_VIS_NAME, name);
  FillCoreList(hPage, arm);
  FillPlatformList(hPage, arm);
  ShowScale(hPage, arm);
  ShowStyle(hPage, arm);
}

void ApplyScale(HWND hPage, VEXA& arm) {
  double scale = 0.0;
  if (ReadNumber(hPage, IDC_VIS_SCALE_EDIT, scale) == Read::Unreadable ||
      !arm.SetScaleFactor(scale)) {
    LimitBeep();
  }
  ShowScale(hPage, arm);
}

// The item's length is taken first: a name longer than the arm can hold is not taken
// (and not cut to the name of some other vessel).
void CoreSelected(HWND hPage, VEXA& arm) {
  const LRESULT index = SendDlgItemMessage(hPage, IDC_VIS_CORE_LIST, CB_GETCURSEL, 0, 0);
  if (index == 0) {
    arm.LeaveCore();
  } else if (index > 0) {
    const LRESULT length = SendDlgItemMessage(hPage, IDC_VIS_CORE_LIST, CB_GETLBTEXTLEN,
                                              static_cast<WPARAM>(index), 0);
    if (length >= 0 && length <= kMaxCoreName) {
      char name[kNameSize];
      SendDlgItemMessage(hPage, IDC_VIS_CORE_LIST, CB_GETLBTEXT, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(name));
      arm.SetCore(name);
    } else {
      LimitBeep();
    }
  }
  FillCoreList(hPage, arm);
}

bool Command(HWND hPage, VEXA& arm, WORD id, WORD code) {
  switch (id) {
    case IDC_VIS_CORE_LIST:
      if (code != CBN_SELCHANGE) return false;
      CoreSelected(hPage, arm);
      return true;
    case IDC_VIS_PLATFORM_LIST: {
      if (code != CBN_SELCHANGE) return false;
      const LRESULT index = SendDlgItemMessage(hPage, IDC_VIS_PLATFORM_LIST, CB_GETCURSEL, 0, 0);
      if (index >= 0) arm.SelectPlatformMesh(static_cast<int>(index));
      return true;
    }
    case IDC_VIS_REFRESH:  // vessels may have come or gone since the page opened
      FillCoreList(hPage, arm);
      return true;
    case IDC_VIS_SCALE_APPLY:
      ApplyScale(hPage, arm);
      return true;
    case IDC_VIS_YAW_STYLE:
      arm.SetJoystickConfig(1);
      return true;
    case IDC_VIS_BANK_STYLE:
      arm.SetJoystickConfig(0);
      return true;
    case IDC_VIS_STOW_NOW:
      arm.StowArmNow();
      return true;
    case IDC_VIS_PARK_NOW:
      arm.ParkPlatformNow();
      return true;
    default:
      return false;
  }
}

// The scale spins change the edit by their step and apply it; the spin itself stays put.
bool ScaleSpin(HWND hPage, VEXA& arm, const NMUPDOWN& nm) {
  double step = 0.0;
  if (nm.hdr.idFrom == IDC_VIS_SCALE_SPIN_SMALL) {
    step = 0.1;
  } else if (nm.hdr.idFrom == IDC_VIS_SCALE_SPIN_LARGE) {
    step = 1.0;
  } else {
    return false;
  }
  double scale = 0.0;
  const Read read = ReadNumber(hPage, IDC_VIS_SCALE_EDIT, scale);
  if (read == Read::Empty) return true;
  if (read == Read::Number) {
    scale += nm.iDelta < 0 ? step : -step;
    ShowNumber(hPage, IDC_VIS_SCALE_EDIT, "%4.2f", scale, kScaleTypingLimit);
  }
  ApplyScale(hPage, arm);
  return true;
}

}  // namespace

INT_PTR CALLBACK VisualSettingsPageProc(HWND hPage, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_INITDIALOG && msg != WM_COMMAND && msg != WM_NOTIFY) return FALSE;
  VEXA* arm = ArmOfPage(hPage, msg, lParam);
  if (!arm) return FALSE;
  switch (msg) {
    case WM_INITDIALOG:
      Open(hPage, *arm);
      return TRUE;
    case WM_COMMAND:
      return Command(hPage, *arm, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (!hdr || hdr->code != UDN_DELTAPOS) return FALSE;
      return ScaleSpin(hPage, *arm, *reinterpret_cast<const NMUPDOWN*>(lParam)) ? TRUE : FALSE;
    }
    default:
      return FALSE;
  }
}
