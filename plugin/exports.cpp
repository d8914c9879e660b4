// The module's exports: what the simulator calls to load the module, to create and
// destroy arm vessels and to open the scenario editor's pages for one of them.
#include "plugin/exports.h"

#include <new>

#include "dialogs/control_dialog.h"
#include "dialogs/editor_pages.h"
#include "module/VEXA.h"
#include "resources/resource_ids.h"

namespace {

// Icon ids in the order they are loaded and stored in ModuleResources::icons.
constexpr int kIconIds[] = {
    IDI_CAMERA,           IDI_ARROW_UP_BLUE, IDI_ARROW_DOWN_RED, IDI_CURVED_ANTICLOCKWISE,
    IDI_CURVED_CLOCKWISE, IDI_TRIANGLE_LEFT, IDI_TRIANGLE_UP,    IDI_TRIANGLE_RIGHT,
    IDI_TRIANGLE_DOWN,    IDI_JOYSTICK,      IDI_CROSSHAIR};
static_assert(sizeof(kIconIds) / sizeof(kIconIds[0]) ==
              sizeof(ModuleResources::icons) / sizeof(ModuleResources::icons[0]));

void AddEditorPage(HWND hEditor, const char* label, WORD resourceId, DLGPROC pageProc) {
  EditorPageSpec page = {};
  // The label field is fixed by the editor's protocol: cut to fit, always terminated.
  int i = 0;
  for (; label[i] != '\0' && i < static_cast<int>(sizeof(page.btnlabel)) - 1; ++i) {
    page.btnlabel[i] = label[i];
  }
  page.btnlabel[i] = '\0';
  page.hDLL = GetModuleResources().instance;
  page.ResId = resourceId;
  page.TabProc = pageProc;
  SendMessage(hEditor, WM_USER, ED_ADDPAGEBUTTON, reinterpret_cast<LPARAM>(&page));
}

}  // namespace

DLLCLBK void InitModule(HINSTANCE hModule) {
  ModuleResources& resources = EditModuleResources();
  resources.instance = hModule;
  resources.controlDialogProc = ControlDialogProc;
  int slot = 0;
  for (int id : kIconIds) resources.icons[slot++] = LoadIcon(hModule, MAKEINTRESOURCE(id));
  resources.buttonBitmap = LoadBitmap(hModule, MAKEINTRESOURCE(IDB_PARKING));
}

DLLCLBK void ExitModule(HINSTANCE) {
  ModuleResources& resources = EditModuleResources();
  for (HICON& icon : resources.icons) {
    if (icon) DestroyIcon(icon);
    icon = nullptr;
  }
  if (resources.buttonBitmap) DeleteObject(resources.buttonBitmap);
  resources.buttonBitmap = nullptr;
}

DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel) {
  return new (std::nothrow) VEXA(hVessel, flightmodel);
}

// The destructor is virtual: this frees exactly what ovcInit allocated.
DLLCLBK void ovcExit(VESSEL* vessel) { delete vessel; }

DLLCLBK void secInit(HWND hEditor, OBJHANDLE) {
  AddEditorPage(hEditor, "Visual settings", IDD_PAGE_VISUAL, VisualSettingsPageProc);
  AddEditorPage(hEditor, "Placement", IDD_PAGE_PLACEMENT, PlacementPageProc);
}

DLLCLBK const char* ModuleDate() { return "Aug 18 2020"; }
