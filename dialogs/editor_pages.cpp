// Scenario-editor page procedures. The pages do not act on the arm yet: every message
// goes unhandled, so the editor keeps its default behaviour.
#include "dialogs/editor_pages.h"

INT_PTR CALLBACK VisualSettingsPageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

INT_PTR CALLBACK PlacementPageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
