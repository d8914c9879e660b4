// The payload handler's bindings, limits and per-frame step, and what it reports back.
#include "payload/payload_handler.h"

#include "base/fixed_text.h"
#include "payload/payload_events.h"

namespace {

// Limits at SCALE_FACTOR 1.
constexpr double kGrappleDistance = 0.5;   // m
constexpr double kRelativeSpeed = 2.0;     // m/s
constexpr double kPayloadMass = 125000.0;  // kg
constexpr double kAngularRate = 0.5;       // rad/s
constexpr double kSearchRange = 100.0;     // m
// Below scale 1 the mass limit carries this extra factor.
constexpr double kSmallArmMassFactor = 0.25;
// Growth of the limits from scale 1 to scale 1000: each reaches (1 + k) times its value.
constexpr double kGrappleDistanceGrowth = 119.0;
constexpr double kRelativeSpeedGrowth = 499.0;
constexpr double kAngularRateGrowth = 19.0;
// Scale 1 gives growth 0 and scale 1000 gives 1, where the grapple distance reaches 0.5 * 120 = 60
// m, the relative speed 2 * 500 = 1000 m/s and the angular rate 0.5 * 20 = 10 rad/s.
constexpr double kScaleSpan = 999.0;  // 1000 - 1

// The PL_POINT record without a payload: position, direction, rotation.
constexpr VECTOR3 kDefaultPayloadPoint[3] = {{0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {-1.0, 0.0, 0.0}};

}  // namespace

PayloadHandler::PayloadHandler()
    : grappleNotAllowed_(true),
      statusLine1_{},
      statusLines_{},
      highlighter_(),
      closestDistance_(kSearchRange),
      addedMass_(0.0),
      statusTimer_(0.0),
      maxGrappleDistance_(kGrappleDistance),
      maxRelativeSpeed_(kRelativeSpeed),
      maxPayloadMass_(kPayloadMass),
      maxAngularRate_(kAngularRate),
      searchRange_(kSearchRange),
      surfaceTolerance_(kGrappleDistance),
      own_(nullptr),
      core_(nullptr),
      grapplePoint_(nullptr),
      payloadPoint_(nullptr),
      payload_(nullptr),
      closestObject_(nullptr),
      endEffectorInClosest_{100.0, 0.0, 0.0},
      closestPoint_{0.0, 0.0, 0.0},
      payloadPointRecord_{kDefaultPayloadPoint[0], kDefaultPayloadPoint[1],
                          kDefaultPayloadPoint[2]},
      payloadName_{},
      closestName_{},
      triple_(),
      nearestTriangle_(),
      shortList_(),
      coreAncestors_(),
      endEffector_(),
      loadFactor_(0.0),
      massRemoval_(),
      attachRefused_(nullptr),
      refusalOnly_(false),
      restoreDue_(false),
      events_(0),
      payloadsLost_(0) {
  triple_.Clear(searchRange_);
  shortList_.Clear(searchRange_);
}

// ---- bindings

void PayloadHandler::AttachVessel(OBJHANDLE own) { own_ = own; }

void PayloadHandler::SetGrapplePoint(ATTACHMENTHANDLE grapplePoint) {
  grapplePoint_ = grapplePoint;
}

// Resets the added mass without touching any ship, so RemovePayloadMass must run first if the
// former core ship still carries it. UpdateCoreMass works by difference from addedMass_, so from 0
// it puts the full payload mass on the new ship.
void PayloadHandler::BindCoreShip(OBJHANDLE core) {
  core_ = core;
  addedMass_ = 0.0;
}

void PayloadHandler::SetScale(double s) {
  // Here only the distance and mass limits shrink: scale 0.5 gives 0.25 m and 0.25 * 125000 * 0.5
  // = 15625 kg.
  if (s < 1.0) {
    maxGrappleDistance_ = kGrappleDistance * s;
    maxRelativeSpeed_ = kRelativeSpeed;
    maxAngularRate_ = kAngularRate;
    maxPayloadMass_ = kSmallArmMassFactor * kPayloadMass * s;
    searchRange_ = kSearchRange;
  } else {
    const double growth = (s - 1.0) / kScaleSpan;
    maxGrappleDistance_ = kGrappleDistance * (1.0 + kGrappleDistanceGrowth * growth);
    maxRelativeSpeed_ = kRelativeSpeed * (1.0 + kRelativeSpeedGrowth * growth);
    maxAngularRate_ = kAngularRate * (1.0 + kAngularRateGrowth * growth);
    maxPayloadMass_ = kPayloadMass * s;
    searchRange_ = kSearchRange * s;
  }
  surfaceTolerance_ = maxGrappleDistance_;
  // Both lists were last cleared with the former range, so they are cleared again with the new
  // one.
  triple_.Clear(searchRange_);
  shortList_.Clear(searchRange_);
}

// ---- vessels involved, checked before every use

VESSEL* PayloadHandler::Own() const {
  // A handle may outlive its vessel, so it is tested before the interface is fetched; callers must
  // handle null.
  return (own_ && oapiIsVessel(own_)) ? oapiGetVesselInterface(own_) : nullptr;
}

VESSEL* PayloadHandler::Core() const {
  return (core_ && oapiIsVessel(core_)) ? oapiGetVesselInterface(core_) : nullptr;
}

const VESSEL* PayloadHandler::PayloadVessel() const {
  return (payload_ && oapiIsVessel(payload_)) ? oapiGetVesselInterface(payload_) : nullptr;
}

// ---- the step

void PayloadHandler::Step(double simdt, bool enabled) {
  const VESSEL* own = Own();
  if (!own || !Core()) return;
  CheckPayloadHeld();
  if (!payload_) FindClosestObject(enabled);
  highlighter_.Step(simdt, closestObject_, grappleNotAllowed_, enabled);
  UpdateCoreMass();
  TransferThrust();
  UpdateStatusTexts(simdt);
  RefreshPayloadPoint();
}

void PayloadHandler::CheckPayloadHeld() {
  const VESSEL* own = Own();
  // Deleted, or taken off GR_PNT by someone else: either way no longer ours to hold.
  if (own && payload_ && own->GetAttachmentStatus(grapplePoint_) != payload_) PayloadLost();
}

bool PayloadHandler::GetClosestPoint(VECTOR3& posArm) const {
  // closestPoint_ keeps its last value when a search finds nothing, so the handle decides whether
  // it is valid; posArm is left untouched on false.
  if (!closestObject_) return false;
  posArm = closestPoint_;
  return true;
}

void PayloadHandler::SetHighlight(bool on, bool checkTarget) {
  if (on) {
    highlighter_.Enable();
  } else {
    highlighter_.Disable(checkTarget);
  }
}

// The point that holds the payload, as it is now; the defaults without a payload.
void PayloadHandler::RefreshPayloadPoint() {
  // This also overwrites a record read by LoadState, so RestorePayload has to run before the first
  // full Step; otherwise it would attach the payload at the default point.
  for (int i = 0; i < 3; ++i) payloadPointRecord_[i] = kDefaultPayloadPoint[i];
  if (const VESSEL* payload = PayloadVessel()) {
    payload->GetAttachmentParams(payloadPoint_, payloadPointRecord_[0], payloadPointRecord_[1],
                                 payloadPointRecord_[2]);
  }
}

// ---- what the arm reads back

const char* PayloadHandler::StatusLine(int i) const {
  if (i == 0) return statusLine1_;
  if (i >= 1 && i < kStatusLines) return statusLines_[i - 1];
  return "";
}

// Repeats of one event between two calls merge into a single bit; payloadsLost_ is what counts
// separate losses.
unsigned PayloadHandler::TakeEvents() {
  const unsigned events = events_;
  events_ = 0;
  return events;
}

// Every field is written, each text with its end: a reader that keeps its record from one
// frame to the next has it filled without clearing it first.
void PayloadHandler::FillRecord(VexaPayloadRecord& out, bool displayLines) const {
  out.hasPayload = payload_ != nullptr;
  out.grappleNotAllowed = grappleNotAllowed_;
  out.highlightEnabled = highlighter_.IsEnabled();
  out.glowing = highlighter_.IsLit();
  CopyText(out.closestName, closestObject_ ? closestName_ : "");
  out.closestDistance = closestDistance_;
  out.closestPoint[0] = closestPoint_.x;
  out.closestPoint[1] = closestPoint_.y;
  out.closestPoint[2] = closestPoint_.z;
  // A name kept from a load without a payload is not something held.
  CopyText(out.payloadName, payload_ ? payloadName_ : "");
  out.addedMass = addedMass_;
  out.payloadsLost = payloadsLost_;
  for (int i = 0; i < kStatusLines; ++i) {
    CopyText(out.statusLines[i], displayLines || i == kStatusLines - 1 ? StatusLine(i) : "");
  }
}
