// Grapple and payload: the closest-object search, the grapple checks, holding and
// releasing a payload with its mass bookkeeping, its thrust transfer and status lines.
// This version offers the operations the vessel calls; the search and the grapple
// come later, and until then no closest object is ever known and nothing is held.
#pragma once

#include "host/host.h"
#include "payload/highlighter.h"

struct VexaPayloadRecord;

class PayloadHandler {
 public:
  PayloadHandler();

  void AttachVessel(OBJHANDLE hVessel);
  void SetGrapplePoint(ATTACHMENTHANDLE grapplePoint);
  void BindCoreShip(OBJHANDLE hCore);
  void RestorePayload();
  void SetScale(double s);
  void Step(double dt, bool online);

  bool HasPayload() const;
  // Status line i, 0 to 4: the name of the payload or closest object, its mass, its
  // distance, "can't grapple", and the message of the grapple check that failed. Any other
  // i reads an empty line.
  const char* StatusLine(int i) const;
  // The grapple checks of the last search failed.
  bool GrappleNotAllowed() const;
  // The point of the closest object's surface nearest the end effector, vessel frame.
  bool GetClosestPoint(VECTOR3& posVessel) const;
  void GrappleOrRelease();
  void RemovePayloadMass();
  void UpdateCoreMass();
  void SetHighlight(bool on, bool checkTarget = false);
  bool GetHighlight() const;
  // What the handler knows, for the arm's read-only state record; changes nothing.
  void FillRecord(VexaPayloadRecord& out) const;
  // The own highlighting is on and no other arm's is (the control dialog's check box).
  bool IsHighlightOwner();

  void LoadState(const char* line);
  void SaveState(FILEHANDLE scn) const;

 private:
  VESSEL* vessel_;
  ATTACHMENTHANDLE grapplePoint_;
  OBJHANDLE core_;
  Highlighter highlighter_;
};
