// The small part of the Windows user-interface API that the arm module uses:
// handles, message numbers with their real values, and the few calls it makes.
// The stand-in simulator implements these calls with its own window service; a Windows
// build takes them from the system's headers instead.
#pragma once

#ifdef _WIN32
// On Windows the platform's own headers give all of it.
#include <windows.h>
// commctrl.h takes its types from windows.h, so it comes second.
#include <commctrl.h>
#else
#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef std::uint32_t DWORD;
typedef unsigned int UINT;
typedef std::uintptr_t UINT_PTR;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef std::intptr_t INT_PTR;
typedef const char* LPCSTR;

typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef struct HICON__* HICON;
typedef struct HBITMAP__* HBITMAP;
typedef void* HANDLE;

// The calling convention of procedures the window system calls back (stdcall on 32-bit
// Windows); empty here.
#define CALLBACK

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define LOWORD(l) ((WORD)(((DWORD)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD)(l)) >> 16) & 0xffff))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)(((WORD)(l)) | ((DWORD)((WORD)(h))) << 16))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)(((WORD)(l)) | ((DWORD)((WORD)(h))) << 16))
#define MAKEINTRESOURCE(i) ((LPCSTR)((UINT_PTR)((WORD)(i))))

// Window messages.
#define WM_DESTROY 0x0002
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_CLOSE 0x0010
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_NOTIFY 0x004E
#define WM_USER 0x0400
#define WM_APP 0x8000

// Dialog results and command notifications.
#define IDOK 1
#define IDCANCEL 2
#define BN_CLICKED 0
#define BN_PUSHED 2
#define BN_UNPUSHED 3
#define EN_CHANGE 0x0300
#define EN_KILLFOCUS 0x0200
#define CBN_SELCHANGE 1

// Buttons.
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_PUSHED 0x0004
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1

// Combo boxes.
#define CB_ADDSTRING 0x0143
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_ERR (-1)

// Edit controls.
#define EM_SETSEL 0x00B1
#define EM_LIMITTEXT 0x00C5
#define EM_GETLIMITTEXT 0x00D5

// Up-down controls.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1)

// Message beep types (0xFFFFFFFF: the simple beep).
#define MB_OK 0x00000000L
#define MB_ICONEXCLAMATION 0x00000030L

// Show commands.
#define SW_HIDE 0
#define SW_SHOW 5

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessage(HWND hDlg, int item, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND hDlg, int item);
BOOL SetDlgItemText(HWND hDlg, int item, LPCSTR text);
UINT GetDlgItemText(HWND hDlg, int item, char* text, int maxCount);
BOOL SetWindowText(HWND hWnd, LPCSTR text);
BOOL EnableWindow(HWND hWnd, BOOL enable);
BOOL ShowWindow(HWND hWnd, int cmd);
UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hWnd, UINT_PTR id);
BOOL MessageBeep(UINT type);
HICON LoadIcon(HINSTANCE hInstance, LPCSTR name);
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR name);
BOOL DestroyIcon(HICON hIcon);
BOOL DeleteObject(void* object);
#endif  // _WIN32
