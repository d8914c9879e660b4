// Grapple and payload: every frame the handler finds the vessel whose surface lies nearest
// the arm's end effector (the closest object), checks whether it may be grappled, and
// flashes it; on command it grapples it at the end effector or releases the payload.
// While a payload is held its mass weighs on the core ship and its thrust pushes the core
// ship's attachment tree. Five status lines describe the closest object or the payload.
//
// The handler reads the arm through an EndEffectorView and tells it what happened through
// events (payload_events.h) and its load factor; it reaches other vessels only through
// the host. Handles kept from one frame to the next (payload, closest object, core ship)
// are checked before every use.
#pragma once

#include <vector>

#include "base/number_text.h"
#include "base/vessel_tree.h"
#include "host/arm_record.h"
#include "host/host.h"
#include "payload/closest_search.h"
#include "payload/end_effector_view.h"
#include "payload/highlighter.h"

class PayloadHandler {
 public:
  static constexpr int kStatusLines = 5;
  static constexpr int kNameSize = 256;

  PayloadHandler();

  // ---- bindings
  void AttachVessel(OBJHANDLE own);
  void SetGrapplePoint(ATTACHMENTHANDLE grapplePoint);
  void BindArm(const EndEffectorView& endEffector) { endEffector_ = endEffector; }
  // The only place the handler learns the core ship; the added mass starts at 0.
  void BindCoreShip(OBJHANDLE core);
  // Limits that grow with the arm (s already limited to 0.1 .. 1000).
  void SetScale(double s);

  // ---- every frame
  // enabled: the arm is on-line. Does nothing before BindCoreShip.
  void Step(double simdt, bool enabled);
  void FindClosestObject(bool enabled);
  // The point of the closest object's surface nearest the end effector, arm frame.
  bool GetClosestPoint(VECTOR3& posArm) const;
  bool HasPayload() const { return payload_ != nullptr; }
  // The last search's checks passed (the closest object may be grappled), or not.
  bool GrappleAllowed() const { return !grappleNotAllowed_; }
  bool GrappleNotAllowed() const { return grappleNotAllowed_; }

  // ---- grapple, release and the payload's mass
  bool CheckGrapple(const VESSEL& candidate);
  // Releases the payload if one is held, else grapples the closest object; reports
  // payload_event::COMMAND_DONE either way.
  void GrappleOrRelease();
  void Grapple();
  void Release();
  void PayloadLost();
  void UpdateCoreMass();
  // Takes the added mass off the core ship (the arm is leaving it, or saving).
  void RemovePayloadMass();
  // Undoes the last RemovePayloadMass exactly, when the core ship is the same and its empty
  // mass is still what the removal left: a save then changes nothing in the motion.
  void RestorePayloadMass();
  // Forgets a payload that is no longer on GR_PNT (deleted, or taken by something else), as
  // the next step would: for a save made before that step.
  void CheckPayloadHeld();
  // The arm is being deleted: a payload it still holds is let go and loses its PL_PNT.
  void ArmDeleted();
  void TransferThrust();
  void UpdateStatusTexts(double simdt);

  // ---- highlighting (the arm switches the other arms off)
  void SetHighlight(bool on, bool checkTarget = false);
  bool GetHighlight() const { return highlighter_.IsEnabled(); }
  const Highlighter& GetHighlighter() const { return highlighter_; }

  // ---- scenario lines
  void SaveState(FILEHANDLE scn) const;
  void LoadState(const char* line);
  // At the end of a load: grapples the payload the scenario named again, where it was held.
  // Only the first call after a CARGO_NAME line acts; the name is kept either way.
  void RestorePayload();

  // ---- what the arm reads back
  double LoadFactor() const { return loadFactor_; }
  double AddedMass() const { return addedMass_; }
  // Status line i, 0 to 4: the name of the payload or closest object, its mass, its
  // distance, "can't grapple", and the message of the grapple check that failed. Any other
  // i reads an empty line.
  const char* StatusLine(int i) const;
  // The held payload's name; a name read from a scenario and not grappled again is kept
  // here too (it is saved back), so this is not by itself a sign of a payload.
  const char* PayloadName() const { return payloadName_; }
  const char* ClosestName() const { return closestName_; }
  double ClosestDistance() const { return closestDistance_; }
  OBJHANDLE ClosestObject() const { return closestObject_; }
  OBJHANDLE Payload() const { return payload_; }
  // Events since the last call (payload_event bits), cleared.
  unsigned TakeEvents();
  // Everything above, for a tool that observes the arm; changes nothing.
  // Without the display lines, status lines 1 to 4 are left empty (the check message is
  // written still).
  void FillRecord(VexaPayloadRecord& out, bool displayLines = true) const;

 private:
  // Where each short-listed vessel sees the end effector, and the surface estimate.
  struct Measured {
    double distance;      // m: to the surface, or to the origin where the estimate fell back
    VECTOR3 point;        // vessel frame: the surface point, or the origin
    VECTOR3 endEffector;  // vessel frame
  };

  VESSEL* Own() const;
  VESSEL* Core() const;
  const VESSEL* PayloadVessel() const;
  // End effector, global frame.
  VECTOR3 EndEffectorGlobal() const;
  bool IsExcluded(OBJHANDLE h) const;
  bool IsExcludedClass(const VESSEL& v) const;
  // Where a vessel's nearest vertices and triangle were found when it was last measured.
  // Any three vertices of distinct positions bound the third nearest, and any triangle the
  // nearest one, so a memory that no longer fits (the vessel moved, its mesh changed, the
  // handle is a new vessel's) only makes the next search start from a looser bound.
  struct Remembered {
    OBJHANDLE vessel = nullptr;
    closest_search::MeshPlace vertices[closest_search::kListSize];
    closest_search::MeshPlace triangle;
  };

  // endEffectorGlobal: the search's, worked out once (nothing moves during a search).
  Measured SurfaceDistance(OBJHANDLE h, double fallback, const VECTOR3& endEffectorGlobal);
  // Every group of every mesh of the vessel's visual, in order, into groups_.
  void CollectGroups(const VESSEL& v, VISHANDLE visual);
  Remembered& RememberedFor(OBJHANDLE h);
  // Narrows the vertex search by the remembered vertices, read again where they are now.
  void NarrowByRemembered(const Remembered& r, const VECTOR3& e);
  // Where the plane's foot lies outside: the exact distance to the nearest triangle.
  void MeasureTriangles(Remembered& r, Measured& m);
  void SetCheckMessage(const char* text);
  void Refused(const char* message);
  // The grapple of the closest object was refused by the host: it stays refused, and says
  // so, until the next grapple attempt or until another object is the closest.
  // Called by the search with the object refused before it, once the checks have run.
  void KeepRefusal(OBJHANDLE refused);
  bool AttachPayload(OBJHANDLE h, const VECTOR3& pos, const VECTOR3& dir, const VECTOR3& rot);
  void ForgetPayload();
  void RefreshPayloadPoint();

  // Members in the order of their defaults: the search's limits and results, then the
  // vessels involved, then the payload.
  bool grappleNotAllowed_;
  char statusLine1_[64];
  char statusLines_[kStatusLines - 1][32];  // lines 2 to 5; line 5 is the check message
  NumberText<sizeof statusLines_[0]> massText_, distanceText_;  // lines 2 and 3 as last made
  Highlighter highlighter_;
  double closestDistance_;     // m
  double addedMass_;           // kg on the core ship's empty mass
  double statusTimer_;         // s since the last status refresh
  double maxGrappleDistance_;  // m
  double maxRelativeSpeed_;    // m/s
  double maxPayloadMass_;      // kg
  double maxAngularRate_;      // rad/s
  double searchRange_;         // m
  double surfaceTolerance_;    // m
  OBJHANDLE own_;
  OBJHANDLE core_;
  ATTACHMENTHANDLE grapplePoint_;  // GR_PNT, the arm's
  ATTACHMENTHANDLE payloadPoint_;  // PL_PNT, the payload's
  OBJHANDLE payload_;
  OBJHANDLE closestObject_;
  VECTOR3 endEffectorInClosest_;   // closest object's frame, m (CARGO_PARAMS)
  VECTOR3 closestPoint_;           // arm frame, m
  VECTOR3 payloadPointRecord_[3];  // PL_POINT: position, direction, rotation; payload frame
  char payloadName_[kNameSize];
  char closestName_[kNameSize];
  closest_search::VertexTriple triple_;
  closest_search::NearestTriangle nearestTriangle_;
  closest_search::ShortList shortList_;
  std::vector<const MESHGROUP*> groups_;  // of the vessel being measured
  Remembered remembered_[closest_search::kListSize];
  unsigned nextRemembered_ = 0;  // the slot a vessel not remembered takes
  vessel_tree::Ancestors coreAncestors_;
  EndEffectorView endEffector_;
  double loadFactor_;
  // What the last RemovePayloadMass took off: the core ship, its empty mass before and after.
  struct MassRemoval {
    OBJHANDLE core = nullptr;
    double before = 0.0, after = 0.0, added = 0.0;
  } massRemoval_;
  OBJHANDLE attachRefused_;  // the closest object whose grapple the host refused
  bool refusalOnly_;         // its checks pass: only that refusal stops a grapple
  bool restoreDue_;          // a CARGO_NAME was read and the load has not ended
  unsigned events_;
  unsigned payloadsLost_;  // since construction
};
