// The scenario editor's "Placement" page: the rail path on the core ship, the parking
// position and the arm's orientation on its attachment point. Each Apply and each spin
// goes to the arm at once; a value the arm had to limit is answered with a beep and shown
// as the arm holds it.
#include <numbers>

#include "dialogs/editor_pages.h"
#include "dialogs/page_fields.h"
#include "module/VEXA.h"
#include "resources/resource_ids.h"

using namespace page_fields;

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;
constexpr int kAngleTypingLimit = 6, kRailTypingLimit = 9, kParkingTypingLimit = 6;
constexpr const char* kAngleFormat = "%3.1f";
constexpr const char* kRailFormat = "%5.2f";
constexpr const char* kParkingFormat = "%3.2f";

constexpr int kAngleEdits[3] = {IDC_PLC_ANGLE_X, IDC_PLC_ANGLE_Y, IDC_PLC_ANGLE_Z};
constexpr int kBeginEdits[3] = {IDC_PLC_BEGIN_X, IDC_PLC_BEGIN_Y, IDC_PLC_BEGIN_Z};
constexpr int kEndEdits[3] = {IDC_PLC_END_X, IDC_PLC_END_Y, IDC_PLC_END_Z};

// The controls that only mean something with a rail: disabled without one. The begin
// row stays usable, since without a rail it is the attachment position.
constexpr int kRailOnlyControls[] = {
    IDC_PLC_END_LABEL,     IDC_PLC_PARKING_LABEL, IDC_PLC_END_X,        IDC_PLC_END_Y,
    IDC_PLC_END_Z,         IDC_PLC_END_X_STEP1,   IDC_PLC_END_X_STEP10, IDC_PLC_END_Y_STEP1,
    IDC_PLC_END_Y_STEP10,  IDC_PLC_END_Z_STEP1,   IDC_PLC_END_Z_STEP10, IDC_PLC_PARKING,
    IDC_PLC_PARKING_STEP1, IDC_PLC_PARKING_STEP10};

void ShowOrientation(HWND hPage, VEXA& arm) {
  VECTOR3 angles;
  arm.GetPlacementAngles(angles);
  const double values[3] = {angles.x, angles.y, angles.z};
  for (int i = 0; i < 3; ++i) {
    ShowNumber(hPage, kAngleEdits[i], kAngleFormat, values[i] * kDegPerRad, kAngleTypingLimit);
  }
}

void RailControlsVisible(HWND hPage, bool on) {
  ShowWindow(GetDlgItem(hPage, IDC_PLC_BEGIN_LABEL), on ? SW_SHOW : SW_HIDE);
  for (int id : kRailOnlyControls) EnableWindow(GetDlgItem(hPage, id), on ? TRUE : FALSE);
}

void ShowPoint(HWND hPage, const int (&ids)[3], const VECTOR3& p) {
  const double values[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 3; ++i) ShowNumber(hPage, ids[i], kRailFormat, values[i], kRailTypingLimit);
}

void ShowRail(HWND hPage, VEXA& arm) {
  const bool on = arm.IsRailEnabled();
  SendDlgItemMessage(hPage, IDC_PLC_RAIL_ENABLE, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  RailControlsVisible(hPage, on);
  VECTOR3 begin, end;
  arm.GetRail(begin, end);
  ShowPoint(hPage, kBeginEdits, begin);
  ShowPoint(hPage, kEndEdits, end);
  ShowNumber(hPage, IDC_PLC_PARKING, kParkingFormat, arm.GetParkingFraction() * 100.0,
             kParkingTypingLimit);
}

// Reads three edits; false when one of them cannot be read whole.
bool ReadPoint(HWND hPage, const int (&ids)[3], VECTOR3& p) {
  double v[3];
  for (int i = 0; i < 3; ++i) {
    if (ReadNumber(hPage, ids[i], v[i]) == Read::Unreadable) return false;
  }
  p = _V(v[0], v[1], v[2]);
  return true;
}

void ApplyOrientation(HWND hPage, VEXA& arm) {
  VECTOR3 degrees;
  if (!ReadPoint(hPage, kAngleEdits, degrees)) {
    LimitBeep();
    return;
  }
  if (!arm.SetPlacementAngles(degrees / kDegPerRad)) LimitBeep();
}

void ApplyRail(HWND hPage, VEXA& arm) {
  VECTOR3 begin, end;
  double percent = 0.0;
  if (!ReadPoint(hPage, kBeginEdits, begin) || !ReadPoint(hPage, kEndEdits, end) ||
      ReadNumber(hPage, IDC_PLC_PARKING, percent) == Read::Unreadable) {
    LimitBeep();
    return;
  }
  const bool hasEnd = IsChecked(hPage, IDC_PLC_RAIL_ENABLE);
  if (!arm.SetRail(begin, end, percent / 100.0, hasEnd)) LimitBeep();
}

struct Spin {
  int small, large;  // the two spins of one edit
  int edit;
  double smallStep, largeStep;
  const char* format;
  int typingLimit;
  bool orientation;  // else the rail path
};
constexpr Spin kSpins[] = {
    {IDC_PLC_ANGLE_X_STEP1, IDC_PLC_ANGLE_X_STEP10, IDC_PLC_ANGLE_X, 1, 10, kAngleFormat,
     kAngleTypingLimit, true},
    {IDC_PLC_ANGLE_Y_STEP1, IDC_PLC_ANGLE_Y_STEP10, IDC_PLC_ANGLE_Y, 1, 10, kAngleFormat,
     kAngleTypingLimit, true},
    {IDC_PLC_ANGLE_Z_STEP1, IDC_PLC_ANGLE_Z_STEP10, IDC_PLC_ANGLE_Z, 1, 10, kAngleFormat,
     kAngleTypingLimit, true},
    {IDC_PLC_BEGIN_X_STEP1, IDC_PLC_BEGIN_X_STEP10, IDC_PLC_BEGIN_X, 1, 10, kRailFormat,
     kRailTypingLimit, false},
    {IDC_PLC_BEGIN_Y_STEP1, IDC_PLC_BEGIN_Y_STEP10, IDC_PLC_BEGIN_Y, 1, 10, kRailFormat,
     kRailTypingLimit, false},
    {IDC_PLC_BEGIN_Z_STEP1, IDC_PLC_BEGIN_Z_STEP10, IDC_PLC_BEGIN_Z, 1, 10, kRailFormat,
     kRailTypingLimit, false},
    {IDC_PLC_END_X_STEP1, IDC_PLC_END_X_STEP10, IDC_PLC_END_X, 1, 10, kRailFormat, kRailTypingLimit,
     false},
    {IDC_PLC_END_Y_STEP1, IDC_PLC_END_Y_STEP10, IDC_PLC_END_Y, 1, 10, kRailFormat, kRailTypingLimit,
     false},
    {IDC_PLC_END_Z_STEP1, IDC_PLC_END_Z_STEP10, IDC_PLC_END_Z, 1, 10, kRailFormat, kRailTypingLimit,
     false},
    {IDC_PLC_PARKING_STEP1, IDC_PLC_PARKING_STEP10, IDC_PLC_PARKING, 1, 10, kParkingFormat,
     kParkingTypingLimit, false},
};

// A spin moves its edit by its step (up: more) and applies; the spin itself stays put.
bool SpinDelta(HWND hPage, VEXA& arm, const NMUPDOWN& nm) {
  for (const Spin& s : kSpins) {
    const int id = static_cast<int>(nm.hdr.idFrom);
    if (id != s.small && id != s.large) continue;
    double value = 0.0;
    const Read read = ReadNumber(hPage, s.edit, value);
    if (read == Read::Empty) return true;
    if (read == Read::Number) {
      const double step = id == s.small ? s.smallStep : s.largeStep;
      value += nm.iDelta < 0 ? step : -step;
      ShowNumber(hPage, s.edit, s.format, value, s.typingLimit);
    }
    if (s.orientation) {
      ApplyOrientation(hPage, arm);
      ShowOrientation(hPage, arm);
    } else {
      ApplyRail(hPage, arm);
      ShowRail(hPage, arm);
    }
    return true;
  }
  return false;
}

bool Command(HWND hPage, VEXA& arm, WORD id) {
  switch (id) {
    case IDC_PLC_ORIENTATION_APPLY:
      ApplyOrientation(hPage, arm);
      ShowOrientation(hPage, arm);
      return true;
    case IDC_PLC_RAIL_ENABLE:  // only the page changes until the rail path is applied
      RailControlsVisible(hPage, IsChecked(hPage, IDC_PLC_RAIL_ENABLE));
      return true;
    case IDC_PLC_RAIL_APPLY:
      ApplyRail(hPage, arm);
      ShowRail(hPage, arm);
      return true;
    default:
      return false;
  }
}

}  // namespace

INT_PTR CALLBACK PlacementPageProc(HWND hPage, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_INITDIALOG && msg != WM_COMMAND && msg != WM_NOTIFY) return FALSE;
  VEXA* arm = ArmOfPage(hPage, msg, lParam);
  if (!arm) return FALSE;
  switch (msg) {
    case WM_INITDIALOG:
      ShowOrientation(hPage, *arm);
      ShowRail(hPage, *arm);
      return TRUE;
    case WM_COMMAND:
      return Command(hPage, *arm, LOWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (!hdr || hdr->code != UDN_DELTAPOS) return FALSE;
      return SpinDelta(hPage, *arm, *reinterpret_cast<const NMUPDOWN*>(lParam)) ? TRUE : FALSE;
    }
    default:
      return FALSE;
  }
}
