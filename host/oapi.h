// Free functions of the simulator's plug-in interface.
#pragma once

#include "orbiter_types.h"
#include "sketchpad.h"

class VESSEL;

// ---- vessels and objects
DWORD oapiGetVesselCount();
OBJHANDLE oapiGetVesselByIndex(int index);
OBJHANDLE oapiGetVesselByName(const char* name);
// The vessel's interface; for a module's vessel, the object its ovcInit returned.
VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel);
bool oapiIsVessel(OBJHANDLE hVessel);
double oapiGetMass(OBJHANDLE hObj);
void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos);

// ---- meshes
MESHHANDLE oapiLoadMeshGlobal(const char* fname);
DWORD oapiMeshGroupCount(MESHHANDLE hMesh);
MESHGROUP* oapiMeshGroup(MESHHANDLE hMesh, DWORD idx);
MATERIAL* oapiMeshMaterial(MESHHANDLE hMesh, DWORD idx);
// The visual of an object, or null while it has none.
VISHANDLE* oapiObjectVisualPtr(OBJHANDLE hObject);

// ---- scenario files
// Next line of the present block; false at its end. The line stays valid until the next call.
bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line);
void oapiWriteScenario_string(FILEHANDLE scn, const char* item, const char* string);
void oapiWriteScenario_int(FILEHANDLE scn, const char* item, int i);
void oapiWriteScenario_vec(FILEHANDLE scn, const char* item, const VECTOR3& vec);

// ---- camera
void oapiCameraGlobalDir(VECTOR3* gdir);

// ---- head-up display tools and MFDs
oapi::Font* oapiCreateFont(int height, bool prop, const char* face, FontStyle style = FONT_NORMAL,
                           int orientation = 0);
void oapiReleaseFont(oapi::Font* font);
// style: 0 invisible, 1 solid, 2 dashed.
oapi::Pen* oapiCreatePen(int style, int width, DWORD col);
void oapiReleasePen(oapi::Pen* pen);
oapi::Brush* oapiCreateBrush(DWORD col);
void oapiReleaseBrush(oapi::Brush* brush);
int oapiGetMFDMode(int mfd);
int oapiOpenMFD(int mode, int mfd);

// ---- dialogs
HWND oapiOpenDialogEx(HINSTANCE hDLLInst, int resourceId, DLGPROC msgProc, DWORD flag = 0,
                      void* context = nullptr);
int oapiCloseDialog(HWND hDlg);
INT_PTR oapiDefDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
void* oapiGetDialogContext(HWND hDlg);

// ---- the SDK's version stamp, linked into every module
#define HOST_API_VERSION 20261201
