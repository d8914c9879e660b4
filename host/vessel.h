// The vessel interface of the simulator. VESSEL forwards every call to the simulator,
// which owns the vessel; VESSEL2..VESSEL4 add the callbacks a vessel module overrides.
// Every callback has a default body in the simulator.
#pragma once

#include "orbiter_types.h"
#include "sketchpad.h"

class VESSEL {
 public:
  VESSEL(OBJHANDLE hVessel, int fmodel = 1);
  virtual ~VESSEL();
  VESSEL(const VESSEL&) = delete;
  VESSEL& operator=(const VESSEL&) = delete;

  // ---- identity
  OBJHANDLE GetHandle() const;
  const char* GetName() const;
  const char* GetClassNameA() const;
#ifndef GetClassName  // Windows names it as a macro for GetClassNameA
  const char* GetClassName() const { return GetClassNameA(); }
#endif

  // ---- definition
  void SetEmptyMass(double mass) const;
  double GetEmptyMass() const;
  double GetMass() const;  // empty mass plus propellant
  void SetSize(double size) const;
  void SetClipRadius(double rad) const;
  void SetPMI(const VECTOR3& pmi) const;
  void SetCW(double cw_z_pos, double cw_z_neg, double cw_x, double cw_y) const;
  void SetCrossSections(const VECTOR3& cs) const;
  void SetRotDrag(const VECTOR3& rd) const;
  void SetTouchdownPoints(const VECTOR3& pt1, const VECTOR3& pt2, const VECTOR3& pt3) const;
  void EnableTransponder(bool enable) const;

  // ---- meshes
  UINT AddMesh(MESHHANDLE hMesh, const VECTOR3* ofs = nullptr) const;
  UINT AddMesh(const char* meshname, const VECTOR3* ofs = nullptr) const;
  bool SetMeshVisibilityMode(UINT idx, WORD mode) const;
  // The mesh of visual vis at index idx: the per-visual copy, whose materials may change.
  MESHHANDLE GetMesh(VISHANDLE vis, UINT idx) const;

  // ---- animation
  UINT CreateAnimation(double initial_state) const;
  ANIMATIONCOMPONENT_HANDLE AddAnimationComponent(UINT anim, double state0, double state1,
                                                  MGROUP_TRANSFORM* trans,
                                                  ANIMATIONCOMPONENT_HANDLE parent = nullptr) const;
  bool SetAnimation(UINT anim, double state) const;

  // ---- attachments
  ATTACHMENTHANDLE CreateAttachment(bool toparent, const VECTOR3& pos, const VECTOR3& dir,
                                    const VECTOR3& rot, const char* id, bool loose = false) const;
  bool DelAttachment(ATTACHMENTHANDLE attachment) const;
  bool AttachChild(OBJHANDLE child, ATTACHMENTHANDLE attachment,
                   ATTACHMENTHANDLE child_attachment) const;
  bool DetachChild(ATTACHMENTHANDLE attachment, double vel = 0.0) const;
  DWORD AttachmentCount(bool toparent) const;
  ATTACHMENTHANDLE GetAttachmentHandle(bool toparent, DWORD i) const;
  OBJHANDLE GetAttachmentStatus(ATTACHMENTHANDLE attachment) const;
  const char* GetAttachmentId(ATTACHMENTHANDLE attachment) const;
  void GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3& pos, VECTOR3& dir,
                           VECTOR3& rot) const;
  void SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3& pos, const VECTOR3& dir,
                           const VECTOR3& rot) const;

  // ---- state in space
  void GetGlobalPos(VECTOR3& pos) const;
  void GetRelativeVel(OBJHANDLE hRef, VECTOR3& vel) const;
  void GetAngularVel(VECTOR3& avel) const;   // rad/s, vessel frame
  void GetRotationMatrix(MATRIX3& R) const;  // vessel frame -> global frame
  void Global2Local(const VECTOR3& glob, VECTOR3& loc) const;
  void Local2Global(const VECTOR3& loc, VECTOR3& glob) const;

  // ---- docking
  UINT DockCount() const;
  OBJHANDLE DockingStatus(UINT port) const;

  // ---- thrusters and forces
  DWORD GetThrusterCount() const;
  THRUSTER_HANDLE GetThrusterHandleByIndex(DWORD idx) const;
  double GetThrusterLevel(THRUSTER_HANDLE th) const;
  double GetThrusterMax(THRUSTER_HANDLE th) const;  // N, vacuum
  void GetThrusterDir(THRUSTER_HANDLE th, VECTOR3& dir) const;
  void GetThrusterRef(THRUSTER_HANDLE th, VECTOR3& pos) const;
  // A force in the vessel frame (N), acting at r (vessel frame), for the coming frame.
  void AddForce(const VECTOR3& F, const VECTOR3& r) const;

  // ---- beacons: the caller keeps the BEACONLIGHTSPEC; it is read every frame
  void AddBeacon(BEACONLIGHTSPEC* bs) const;

  // ---- input
  double GetManualControlLevel(THGROUP_TYPE thgt, DWORD mode = MANCTRL_ATTMODE,
                               DWORD device = MANCTRL_ANYDEVICE) const;

  // ---- cockpit camera
  void SetCameraOffset(const VECTOR3& co) const;
  void SetCameraDefaultDirection(const VECTOR3& cd) const;
  void SetCameraDefaultDirection(const VECTOR3& cd, double tilt) const;

  // ---- scenario: the generic vessel keys (STATUS, RPOS, AROT, ATTACHED, ...)
  void ParseScenarioLineEx(char* line, void* status) const;

 protected:
  OBJHANDLE hVessel_;
  int flightmodel_;
};

class VESSEL2 : public VESSEL {
 public:
  VESSEL2(OBJHANDLE hVessel, int fmodel = 1) : VESSEL(hVessel, fmodel) {}

  virtual void clbkSetClassCaps(FILEHANDLE cfg);
  // Default: the generic vessel lines.
  virtual void clbkSaveState(FILEHANDLE scn);
  // Default: every line goes to ParseScenarioLineEx.
  virtual void clbkLoadStateEx(FILEHANDLE scn, void* status);
  virtual void clbkPostCreation();
  virtual void clbkFocusChanged(bool getfocus, OBJHANDLE hNewVessel, OBJHANDLE hOldVessel);
  virtual void clbkPostStep(double simt, double simdt, double mjd);
  // kstate: 256 bytes, a key is held when bit 0x80 of its byte is set.
  virtual int clbkConsumeDirectKey(char* kstate);
  virtual int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate);
};

class VESSEL3 : public VESSEL2 {
 public:
  VESSEL3(OBJHANDLE hVessel, int fmodel = 1) : VESSEL2(hVessel, fmodel) {}
  // Default: draws nothing and returns true (the simulator's own HUD stays).
  virtual bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp);
};

class VESSEL4 : public VESSEL3 {
 public:
  VESSEL4(OBJHANDLE hVessel, int fmodel = 1) : VESSEL3(hVessel, fmodel) {}
};
