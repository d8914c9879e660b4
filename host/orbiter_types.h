// Value types, handles and constants of the simulator's plug-in interface, as the
// arm module uses them. Frames are left-handed: +x right, +y up, +z forward.
#pragma once

#include <cmath>
#include <cstdint>

#include "win32.h"

// ---- Vectors and matrices -------------------------------------------------------

struct VECTOR3 {
  double x, y, z;
};

// Rows m11..m33; vectors are columns.
struct MATRIX3 {
  double m11, m12, m13, m21, m22, m23, m31, m32, m33;
};

inline VECTOR3 _V(double x, double y, double z) { return VECTOR3{x, y, z}; }
inline VECTOR3 operator+(const VECTOR3& a, const VECTOR3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline VECTOR3 operator-(const VECTOR3& a, const VECTOR3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline VECTOR3 operator-(const VECTOR3& a) { return {-a.x, -a.y, -a.z}; }
inline VECTOR3 operator*(const VECTOR3& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
inline VECTOR3 operator*(double f, const VECTOR3& a) { return {a.x * f, a.y * f, a.z * f}; }
inline VECTOR3 operator/(const VECTOR3& a, double f) { return {a.x / f, a.y / f, a.z / f}; }
inline VECTOR3& operator+=(VECTOR3& a, const VECTOR3& b) {
  a = a + b;
  return a;
}
inline VECTOR3& operator-=(VECTOR3& a, const VECTOR3& b) {
  a = a - b;
  return a;
}
inline VECTOR3& operator*=(VECTOR3& a, double f) {
  a = a * f;
  return a;
}
inline double dotp(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Ordinary cross product (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x).
inline VECTOR3 crossp(const VECTOR3& a, const VECTOR3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const VECTOR3& a) { return std::sqrt(dotp(a, a)); }
inline VECTOR3 unit(const VECTOR3& a) { return a / length(a); }
inline MATRIX3 _M(double m11, double m12, double m13, double m21, double m22, double m23,
                  double m31, double m32, double m33) {
  return MATRIX3{m11, m12, m13, m21, m22, m23, m31, m32, m33};
}
inline VECTOR3 mul(const MATRIX3& m, const VECTOR3& v) {
  return {m.m11 * v.x + m.m12 * v.y + m.m13 * v.z, m.m21 * v.x + m.m22 * v.y + m.m23 * v.z,
          m.m31 * v.x + m.m32 * v.y + m.m33 * v.z};
}
// Transpose of m times v.
inline VECTOR3 tmul(const MATRIX3& m, const VECTOR3& v) {
  return {m.m11 * v.x + m.m21 * v.y + m.m31 * v.z, m.m12 * v.x + m.m22 * v.y + m.m32 * v.z,
          m.m13 * v.x + m.m23 * v.y + m.m33 * v.z};
}

// ---- Handles: owned by the simulator, checked by it, opaque to modules ------------

typedef struct ObjHandleTag* OBJHANDLE;
typedef struct AttachmentTag* ATTACHMENTHANDLE;
typedef struct ThrusterTag* THRUSTER_HANDLE;
typedef struct MeshTag* MESHHANDLE;
typedef struct DevMeshTag* DEVMESHHANDLE;
typedef struct FileTag* FILEHANDLE;
typedef struct AnimCompTag* ANIMATIONCOMPONENT_HANDLE;
typedef void* VISHANDLE;
typedef void* SURFHANDLE;

// ---- Thruster groups and manual control -----------------------------------------

enum THGROUP_TYPE {
  THGROUP_MAIN = 0,
  THGROUP_RETRO,
  THGROUP_HOVER,
  THGROUP_ATT_PITCHUP,
  THGROUP_ATT_PITCHDOWN,
  THGROUP_ATT_YAWLEFT,
  THGROUP_ATT_YAWRIGHT,
  THGROUP_ATT_BANKLEFT,
  THGROUP_ATT_BANKRIGHT,
  THGROUP_ATT_RIGHT,
  THGROUP_ATT_LEFT,
  THGROUP_ATT_UP,
  THGROUP_ATT_DOWN,
  THGROUP_ATT_FORWARD,
  THGROUP_ATT_BACK,
  THGROUP_USER = 0x40
};

// Manual control level query: which attitude modes and which devices count.
#define MANCTRL_ATTMODE 0
#define MANCTRL_ROTMODE 1
#define MANCTRL_LINMODE 2
#define MANCTRL_ANYMODE 4
#define MANCTRL_KEYBOARD 0
#define MANCTRL_JOYSTICK 1
#define MANCTRL_ANYDEVICE 2

// ---- Animation --------------------------------------------------------------------

// A group list whose "groups" are the vessel's own points: pass the point array
// (VECTOR3*) through MAKEGROUPARRAY and the number of points as the group count.
#define LOCALVERTEXLIST ((UINT)(-1))
#define MAKEGROUPARRAY(x) ((UINT*)(x))

struct MGROUP_TRANSFORM {
  enum TYPE { NULLTRANSFORM, ROTATE, TRANSLATE, SCALE };
  MGROUP_TRANSFORM() : mesh(0), grp(nullptr), ngrp(0) {}
  MGROUP_TRANSFORM(UINT mesh_, UINT* grp_, UINT ngrp_) : mesh(mesh_), grp(grp_), ngrp(ngrp_) {}
  virtual ~MGROUP_TRANSFORM() = default;
  virtual TYPE Type() const { return NULLTRANSFORM; }
  UINT mesh;  // mesh index of the vessel, or LOCALVERTEXLIST
  UINT* grp;  // group indices, or the point array for LOCALVERTEXLIST
  UINT ngrp;  // number of groups (points)
};

struct MGROUP_ROTATE : public MGROUP_TRANSFORM {
  // angle: radians at animation state 1 (relative to the component's state range).
  MGROUP_ROTATE(UINT mesh_, UINT* grp_, UINT ngrp_, const VECTOR3& ref_, const VECTOR3& axis_,
                float angle_)
      : MGROUP_TRANSFORM(mesh_, grp_, ngrp_), ref(ref_), axis(axis_), angle(angle_) {}
  TYPE Type() const override { return ROTATE; }
  VECTOR3 ref;   // pivot, mesh frame
  VECTOR3 axis;  // unit axis, mesh frame
  float angle;
};

struct MGROUP_TRANSLATE : public MGROUP_TRANSFORM {
  MGROUP_TRANSLATE(UINT mesh_, UINT* grp_, UINT ngrp_, const VECTOR3& shift_)
      : MGROUP_TRANSFORM(mesh_, grp_, ngrp_), shift(shift_) {}
  TYPE Type() const override { return TRANSLATE; }
  VECTOR3 shift;  // mesh frame, at state 1
};

struct MGROUP_SCALE : public MGROUP_TRANSFORM {
  MGROUP_SCALE(UINT mesh_, UINT* grp_, UINT ngrp_, const VECTOR3& ref_, const VECTOR3& scale_)
      : MGROUP_TRANSFORM(mesh_, grp_, ngrp_), ref(ref_), scale(scale_) {}
  TYPE Type() const override { return SCALE; }
  VECTOR3 ref;    // centre, mesh frame
  VECTOR3 scale;  // factors at state 1
};

// ---- Beacons ----------------------------------------------------------------------

#define BEACONSHAPE_COMPACT 0
#define BEACONSHAPE_DIFFUSE 1
#define BEACONSHAPE_STAR 2

// Read by the simulator every frame: the module may change pos, col and active at will.
struct BEACONLIGHTSPEC {
  DWORD shape;
  VECTOR3* pos;  // vessel frame
  VECTOR3* col;  // r, g, b in 0..1
  double size;
  double falloff;
  double period;    // s; 0 = always on
  double duration;  // s of each period the light is on
  double tofs;      // s
  bool active;
};

// ---- Meshes -----------------------------------------------------------------------

struct NTVERTEX {
  float x, y, z;
  float nx, ny, nz;
  float tu, tv;
};

struct MESHGROUP {
  NTVERTEX* Vtx;
  WORD* Idx;
  DWORD nVtx;
  DWORD nIdx;
  DWORD MtrlIdx;  // 0-based into the mesh's materials, or SPEC_DEFAULT
  DWORD TexIdx;
  DWORD UsrFlag;
  WORD zBias;
  WORD Flags;
};

#define SPEC_DEFAULT ((DWORD)(-1))

struct COLOUR4 {
  float r, g, b, a;
};

struct MATERIAL {
  COLOUR4 diffuse;
  COLOUR4 ambient;
  COLOUR4 specular;
  COLOUR4 emissive;
  float power;
};

// Mesh visibility modes.
#define MESHVIS_NEVER 0x00
#define MESHVIS_EXTERNAL 0x01
#define MESHVIS_COCKPIT 0x02
#define MESHVIS_ALWAYS (MESHVIS_EXTERNAL | MESHVIS_COCKPIT)
#define MESHVIS_VC 0x04

// ---- Head-up display --------------------------------------------------------------

struct HUDPAINTSPEC {
  int W, H;      // surface size, pixels
  int CX, CY;    // centre of the HUD
  double Scale;  // pixels per degree of view
  int Markersize;
};

#define HUD_NONE 0
#define HUD_ORBIT 1
#define HUD_SURFACE 2
#define HUD_DOCKING 3

#define MFD_LEFT 0
#define MFD_RIGHT 1
// The mode of a closed display: opening a display in this mode switches it off.
#define MFD_NONE 0

// ---- Scenario editor page registration -------------------------------------------

// lParam of the WM_USER message (wParam ED_ADDPAGEBUTTON) that asks the editor for a page.
struct EditorPageSpec {
  char btnlabel[32];
  HINSTANCE hDLL;
  WORD ResId;
  DLGPROC TabProc;
};
#define ED_ADDPAGEBUTTON 2

// Dialog flags of oapiOpenDialogEx.
#define DLG_ALLOWMULTI 0x1
#define DLG_CAPTIONCLOSE 0x2
#define DLG_CAPTIONHELP 0x4

// ---- Keyboard: scan codes ---------------------------------------------------------

#define KEYDOWN(buf, key) ((buf)[key] & 0x80)
#define RESETKEY(buf, key) ((buf)[key] = 0)

#define OAPI_KEY_ESCAPE 0x01
#define OAPI_KEY_1 0x02
#define OAPI_KEY_2 0x03
#define OAPI_KEY_3 0x04
#define OAPI_KEY_4 0x05
#define OAPI_KEY_5 0x06
#define OAPI_KEY_6 0x07
#define OAPI_KEY_7 0x08
#define OAPI_KEY_8 0x09
#define OAPI_KEY_9 0x0A
#define OAPI_KEY_0 0x0B
#define OAPI_KEY_MINUS 0x0C
#define OAPI_KEY_EQUALS 0x0D
#define OAPI_KEY_BACK 0x0E
#define OAPI_KEY_TAB 0x0F
#define OAPI_KEY_Q 0x10
#define OAPI_KEY_W 0x11
#define OAPI_KEY_E 0x12
#define OAPI_KEY_R 0x13
#define OAPI_KEY_T 0x14
#define OAPI_KEY_Y 0x15
#define OAPI_KEY_U 0x16
#define OAPI_KEY_I 0x17
#define OAPI_KEY_O 0x18
#define OAPI_KEY_P 0x19
#define OAPI_KEY_LBRACKET 0x1A
#define OAPI_KEY_RBRACKET 0x1B
#define OAPI_KEY_RETURN 0x1C
#define OAPI_KEY_LCONTROL 0x1D
#define OAPI_KEY_A 0x1E
#define OAPI_KEY_S 0x1F
#define OAPI_KEY_D 0x20
#define OAPI_KEY_F 0x21
#define OAPI_KEY_G 0x22
#define OAPI_KEY_H 0x23
#define OAPI_KEY_J 0x24
#define OAPI_KEY_K 0x25
#define OAPI_KEY_L 0x26
#define OAPI_KEY_LSHIFT 0x2A
#define OAPI_KEY_Z 0x2C
#define OAPI_KEY_X 0x2D
#define OAPI_KEY_C 0x2E
#define OAPI_KEY_V 0x2F
#define OAPI_KEY_B 0x30
#define OAPI_KEY_N 0x31
#define OAPI_KEY_M 0x32
#define OAPI_KEY_RSHIFT 0x36
#define OAPI_KEY_MULTIPLY 0x37
#define OAPI_KEY_LALT 0x38
#define OAPI_KEY_SPACE 0x39
#define OAPI_KEY_NUMPAD7 0x47
#define OAPI_KEY_NUMPAD8 0x48
#define OAPI_KEY_NUMPAD9 0x49
#define OAPI_KEY_SUBTRACT 0x4A
#define OAPI_KEY_NUMPAD4 0x4B
#define OAPI_KEY_NUMPAD5 0x4C
#define OAPI_KEY_NUMPAD6 0x4D
#define OAPI_KEY_ADD 0x4E
#define OAPI_KEY_NUMPAD1 0x4F
#define OAPI_KEY_NUMPAD2 0x50
#define OAPI_KEY_NUMPAD3 0x51
#define OAPI_KEY_NUMPAD0 0x52
#define OAPI_KEY_DECIMAL 0x53
#define OAPI_KEY_RCONTROL 0x9D
#define OAPI_KEY_DIVIDE 0xB5
#define OAPI_KEY_RALT 0xB8

// Marks a module export.
#ifdef _WIN32
#define DLLCLBK extern "C" __declspec(dllexport)
#else
#define DLLCLBK extern "C" __attribute__((visibility("default")))
#endif
