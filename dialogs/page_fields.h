// What both scenario-editor pages share: finding the arm they edit, and showing and
// reading numbers in their edit fields.
//
// A value is shown whole even when it is longer than the edit lets the operator type (a
// rail coordinate read from a scenario is not limited), and read back whole, so that a
// value is never cut in the edit and never applied cut.
#pragma once

#include "host/host.h"

class VEXA;

namespace page_fields {

// The arm of the vessel being edited: in WM_INITDIALOG lParam is its handle; later the
// page asks the editor for it. Null when the vessel is not a live arm.
VEXA* ArmOfPage(HWND hPage, UINT msg, LPARAM lParam);

// Writes v in the format into the edit and limits what the operator may type.
void ShowNumber(HWND hPage, int id, const char* format, double v, int typingLimit);

enum class Read { Empty, Number, Unreadable };
// Reads the edit's whole text as a number: text that is not a number reads as 0, as the
// C library's conversion gives; Unreadable for a text too long for any shown number.
Read ReadNumber(HWND hPage, int id, double& value);

// The simple beep with which a page answers a value that had to be limited.
void LimitBeep();

bool IsChecked(HWND hPage, int id);

}  // namespace page_fields
