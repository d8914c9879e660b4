// The controls of a dialog: how they answer the module's messages, and how they take
// the operator's mouse and keyboard.
#include <algorithm>
#include <cstring>
#include <utility>

#include "sim/windows/window_record.h"
#include "sim/windows/window_service.h"

namespace sim {
namespace {

// Both bits are tested against the template's style through Has; the same bit can mean something
// else for another control class, so test each one only on its own kind of control.
constexpr DWORD kReadOnlyEdit = 0x800;  // ES_READONLY
constexpr DWORD kSortedList = 0x100;    // CBS_SORT

bool IsButton(ControlKind k) {
  return k == ControlKind::PushButton || k == ControlKind::CheckBox ||
         k == ControlKind::RadioButton;
}

}  // namespace

// One switch serves every kind of control, because the message codes differ between control
// classes; the control's own kind is not checked. Nothing here calls Notify: a change made by a
// message stays silent towards the dialog's procedure, and only the operator's input functions
// below report one. An unhandled message answers 0.
LRESULT WindowService::ControlMessage(WindowRecord& c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT:
      SetRecordText(c, lParam ? reinterpret_cast<const char*>(lParam) : "");
      return TRUE;
    case WM_GETTEXT: {
      if (wParam == 0 || lParam == 0) return 0;
      char* out = reinterpret_cast<char*>(lParam);
      // wParam counts the terminator, so a buffer of 5 takes "Canc" from "Cancel" and the answer
      // is 4. The test for 0 above must come first, as 0 - 1 would wrap to a huge length.
      const size_t n = std::min(c.text.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(out, c.text.data(), n);
      out[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(c.text.size());
    case BM_GETCHECK:
      return c.check;
    case BM_SETCHECK:
      SetCheck(c, static_cast<int>(wParam));
      return 0;
    case BM_GETSTATE:
      return ButtonState(c);
    case BM_SETSTATE:
      c.pushed = wParam != 0;
      return 0;
    case BM_GETIMAGE:
      return c.image;
    case BM_SETIMAGE:
      // The answer is the handle held before, which lets the caller release the old image.
      return std::exchange(c.image, lParam);
    case CB_ADDSTRING: {
      const char* s = reinterpret_cast<const char*>(lParam);
      std::string item = s ? s : "";
      auto at = c.items.end();
      // A sorted list places the item after any equal ones and answers the place it really took:
      // "Beta" added to "Alpha", "Gamma" answers 1. Unsorted lists append.
      if (c.controlForm && c.controlForm->Has(kSortedList)) {
        at = std::upper_bound(c.items.begin(), c.items.end(), item);
      }
      at = c.items.insert(at, std::move(item));
      return static_cast<LRESULT>(at - c.items.begin());
    }
    case CB_GETCOUNT:
      return static_cast<LRESULT>(c.items.size());
    case CB_GETLBTEXTLEN:
      if (wParam >= c.items.size()) return CB_ERR;
      return static_cast<LRESULT>(c.items[wParam].size());
    case CB_GETLBTEXT: {
      // As on the platform, the whole item and its terminator are copied: the caller's
      // buffer must be long enough (CB_GETLBTEXTLEN + 1).
      if (wParam >= c.items.size() || lParam == 0) return CB_ERR;
      const std::string& item = c.items[wParam];
      std::memcpy(reinterpret_cast<char*>(lParam), item.c_str(), item.size() + 1);
      return static_cast<LRESULT>(item.size());
    }
    case CB_RESETCONTENT:
      c.items.clear();
      c.selection = CB_ERR;
      return 0;
    case CB_GETCURSEL:
      return c.selection;
    case CB_SETCURSEL:
      // wParam is unsigned, so an index of -1 arrives as a huge number, fails this test and clears
      // the selection, like any index past the end.
      if (wParam < c.items.size()) {
        c.selection = static_cast<int>(wParam);
        return c.selection;
      }
      c.selection = CB_ERR;
      return CB_ERR;
    case EM_SETSEL:
      return 0;
    case EM_LIMITTEXT:
      // Zero lifts the limit to the largest value used here. The limit binds only what the
      // operator enters through Type; WM_SETTEXT ignores it.
      c.textLimit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(c.textLimit);
    // Up-down range: maximum in the low word, minimum in the high word.
    case UDM_SETRANGE:
      // The cast to short restores the sign of a 16-bit word: 0xFFFF is -1, not 65535.
      c.spinMax = static_cast<short>(LOWORD(lParam));
      c.spinMin = static_cast<short>(HIWORD(lParam));
      return 0;
    case UDM_GETRANGE:
      return MAKELPARAM(c.spinMax, c.spinMin);
    case UDM_SETPOS:
      // The range may run down, as the default 100 to 0 does, and std::clamp needs its bounds in
      // order, hence min and max. Position 150 in the default range becomes 100. The answer is the
      // previous position.
      return std::exchange(c.spinPos, std::clamp<int>(static_cast<short>(LOWORD(lParam)),
                                                      std::min(c.spinMin, c.spinMax),
                                                      std::max(c.spinMin, c.spinMax)));
    case UDM_GETPOS:
      return c.spinPos;
    default:
      return 0;
  }
}

// ---- the operator's input ----------------------------------------------------------

InputResult WindowService::Usable(HWND control, WindowRecord*& out) const {
  // A handle of another kind of window counts as no window, and a control both hidden and disabled
  // reports Hidden. Callers may use out only after Done.
  out = Get(control);
  if (!out || out->kind != WindowRecord::Kind::Control) return InputResult::NoWindow;
  if (!out->visible) return InputResult::Hidden;
  if (!out->enabled) return InputResult::Disabled;
  return InputResult::Done;
}

// Sends WM_COMMAND as the platform does: control id in the low word, code in the high word, handle
// in lParam. The dialog's procedure runs inside this call and may close the dialog, so callers
// make it their last step and touch no record afterwards.
void WindowService::Notify(HWND control, WORD code) {
  const WindowRecord* c = Get(control);
  if (!c) return;
  Send(c->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c->controlId), code),
       reinterpret_cast<LPARAM>(control));
}

// Only marks the button as held; no message goes out. Code that polls BM_GETSTATE sees BST_PUSHED
// until Release, BM_SETSTATE or disabling clears it.
InputResult WindowService::Press(HWND control) {
  WindowRecord* c = nullptr;
  if (const InputResult r = Usable(control, c); r != InputResult::Done) return r;
  if (!IsButton(c->Kind_())) return InputResult::NotApplicable;
  c->pushed = true;
  return InputResult::Done;
}

// A radio button's group runs from the last control with WS_GROUP at or before it to the
// control before the next one with WS_GROUP, in template order.
void WindowService::CheckRadio(HWND control) {
  // With controls A (WS_GROUP), B, C, D (WS_GROUP), checking C gives the half-open range A to D: A
  // and B are cleared, C is checked, D is left alone. Other kinds of controls inside the range are
  // skipped.
  const WindowRecord* c = Get(control);
  const std::vector<HWND>& all = Get(c->parent)->controls;
  const auto at = std::find(all.begin(), all.end(), control);
  auto begin = at;
  while (begin != all.begin() && !Get(*begin)->controlForm->Has(style::kGroup)) --begin;
  auto end = at + 1;
  while (end != all.end() && !Get(*end)->controlForm->Has(style::kGroup)) ++end;
  for (auto it = begin; it != end; ++it) {
    WindowRecord* w = Get(*it);
    if (w->Kind_() == ControlKind::RadioButton)
      SetCheck(*w, *it == control ? BST_CHECKED : BST_UNCHECKED);
  }
}

InputResult WindowService::Release(HWND control) {
  WindowRecord* c = Get(control);
  if (!c || c->kind != WindowRecord::Kind::Control) return InputResult::NoWindow;
  if (!IsButton(c->Kind_())) return InputResult::NotApplicable;
  // The hold is dropped before the usability test, so a refused release cannot leave the button
  // held down.
  const bool wasPushed = std::exchange(c->pushed, false);
  WindowRecord* usable = nullptr;
  // A button that was disabled or hidden while held lets go without a click.
  if (const InputResult r = Usable(control, usable); r != InputResult::Done) return r;
  if (!wasPushed) return InputResult::NotApplicable;
  // Automatic buttons change state before BN_CLICKED goes out, so a procedure that reads the check
  // while handling the click gets the new state. Three-state boxes cycle 0, 1, 2, 0. For other
  // buttons the procedure must set the check itself.
  if (c->controlForm->IsAutomatic()) {
    if (c->Kind_() == ControlKind::RadioButton) {
      CheckRadio(control);
    } else {
      const bool threeState =
          (c->controlForm->style & style::kButtonTypeMask) == style::kAuto3State;
      SetCheck(*c, threeState ? (c->check + 1) % 3
                              : (c->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED));
    }
  }
  Notify(control, BN_CLICKED);
  return InputResult::Done;
}

InputResult WindowService::Click(HWND control) {
  const InputResult pressed = Press(control);
  return pressed == InputResult::Done ? Release(control) : pressed;
}

// The selection is stored before CBN_SELCHANGE, so the handler can read it with CB_GETCURSEL.
// Choosing the item already selected notifies again.
InputResult WindowService::Select(HWND combo, int index) {
  WindowRecord* c = nullptr;
  if (const InputResult r = Usable(combo, c); r != InputResult::Done) return r;
  if (c->Kind_() != ControlKind::ComboBox) return InputResult::NotApplicable;
  if (index < 0 || index >= static_cast<int>(c->items.size())) return InputResult::NoSuchItem;
  c->selection = index;
  Notify(combo, CBN_SELCHANGE);
  return InputResult::Done;
}

InputResult WindowService::Type(HWND edit, const std::string& text) {
  WindowRecord* c = nullptr;
  if (const InputResult r = Usable(edit, c); r != InputResult::Done) return r;
  if (c->Kind_() != ControlKind::Edit || c->controlForm->Has(kReadOnlyEdit)) {
    return InputResult::NotApplicable;
  }
  // The text replaces the whole content rather than being appended, and is cut at the limit.
  // EN_CHANGE follows even when the text is the same.
  SetRecordText(*c, text.substr(0, std::min(text.size(), c->textLimit)));
  Notify(edit, EN_CHANGE);
  return InputResult::Done;
}

InputResult WindowService::Spin(HWND updown, bool up) {
  WindowRecord* c = nullptr;
  if (const InputResult r = Usable(updown, c); r != InputResult::Done) return r;
  if (c->Kind_() != ControlKind::UpDown) return InputResult::NotApplicable;
  // The up arrow moves toward the range's maximum, which by default lies below the minimum.
  const int towardMax = c->spinMax >= c->spinMin ? 1 : -1;
  NMUPDOWN nm{};
  nm.hdr.hwndFrom = updown;
  nm.hdr.idFrom = static_cast<UINT_PTR>(c->controlId);
  nm.hdr.code = UDN_DELTAPOS;
  // iPos holds the position before the step and iDelta the proposed step. In the default range, up
  // from 40 proposes -1.
  nm.iPos = c->spinPos;
  nm.iDelta = up ? towardMax : -towardMax;
  const int id = c->controlId;
  const LRESULT refused =
      Send(c->parent, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&nm));
  // A nonzero answer refuses the step. The record is looked up again because the procedure may
  // have closed the dialog, and the step is read from nm after the call, so a procedure that
  // altered iDelta gets its own step, clamped to the range.
  if (WindowRecord* still = Get(updown); still && !refused) {
    still->spinPos =
        std::clamp(still->spinPos + nm.iDelta, std::min(still->spinMin, still->spinMax),
                   std::max(still->spinMin, still->spinMax));
  }
  return InputResult::Done;
}

}  // namespace sim
