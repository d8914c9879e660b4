// The arm on its core ship: the child attachment point the arm creates there, the
// straight rail path that point travels along (core ship frame), and the three
// placement angles that orient the arm relative to it through MAINPNT.
#include <cmath>
#include <cstring>

#include "module/VEXA.h"
#include "base/attachment_tree.h"
#include "base/geometry.h"
#include "module/placement_math.h"
#include "base/vessel_lookup.h"

using geometry::kMinRailLength;

namespace {

// The core attachment's axes, core ship frame; MAINPNT's position, arm frame.
constexpr VECTOR3 kCoreDir{0.0, 1.0, 0.0};
constexpr VECTOR3 kCoreRot{0.0, 0.0, 1.0};
constexpr VECTOR3 kMainPointPos{0.0, 0.0, 0.0};
constexpr VECTOR3 kDefaultMainDir{0.0, -1.0, 0.0};
constexpr VECTOR3 kDefaultMainRot{0.0, 0.0, 1.0};

// The core attachment carries the first eight characters of the arm's name.
constexpr size_t kIdentifierLength = 8;
// How far (m) the core attachment may sit from where the rail put it before the rail
// follows it.
constexpr double kMovedTolerance = 1e-6;
// Largest rail coordinate magnitude the editor may set, m.
constexpr double kMaxRailCoordinate = 99999.99;

struct Identifier {
  char text[kIdentifierLength + 1];
};

Identifier IdentifierOf(const char* name) {
  Identifier id{};
  if (name) std::strncpy(id.text, name, kIdentifierLength);
  id.text[kIdentifierLength] = '\0';
  return id;
}

bool SameIdentifier(const char* pointId, const Identifier& id) {
  return pointId && std::strncmp(pointId, id.text, kIdentifierLength) == 0;
}

// Limits one rail coordinate to +-kMaxRailCoordinate; a NaN becomes 0. False when the
// value had to change.
bool LimitCoordinate(double& v) {
  if (std::isnan(v)) {
    v = 0.0;
    return false;
  }
  if (std::fabs(v) <= kMaxRailCoordinate) return true;
  v = std::copysign(kMaxRailCoordinate, v);
  return false;
}

bool LimitRailPoint(VECTOR3& p) {
  const bool x = LimitCoordinate(p.x);
  const bool y = LimitCoordinate(p.y);
  const bool z = LimitCoordinate(p.z);
  return x && y && z;
}

// Limits a parking fraction to 0..1; a NaN becomes 0. False when it had to change.
bool LimitFraction(double& f) {
  if (f >= 0.0 && f <= 1.0) return true;
  f = f > 1.0 ? 1.0 : 0.0;
  return false;
}

bool Finite(const VECTOR3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// ---- attachment to the core ship

bool VEXA::AttachToCore() {
  if (!coreShip_ || !coreInterface_) return false;
  if (!coreAttachment_) FindCoreAttachment();
  if (!coreAttachment_) {
    coreAttachment_ = coreInterface_->CreateAttachment(
        false, coreAttachmentPos_, kCoreDir, kCoreRot, IdentifierOf(GetName()).text, false);
  }
  if (!coreAttachment_) return false;
  // A point other than the one this arm was last placed on (say another arm's, left free
  // where that arm stood) says nothing about this arm's rail: the next placement puts it
  // on the rail instead of taking the distance for a shift of the rail from outside.
  if (coreAttachment_ != lastCoreAttachment_) {
    lastCoreAttachment_ = coreAttachment_;
    lastRailFraction_ = -1.0;
  }
  // Already held there (for instance a second post-creation): nothing to redo.
  if (coreInterface_->GetAttachmentStatus(coreAttachment_) == GetHandle()) return true;
  return coreInterface_->AttachChild(GetHandle(), coreAttachment_, mainPoint_);
}

// The first child point on the core ship that carries this arm's identifier and is
// free or already holds this arm. A point that holds another arm whose name begins
// with the same eight characters is passed over, so that arm keeps its place and this
// one gets a point of its own.
void VEXA::FindCoreAttachment() {
  coreAttachment_ = nullptr;
  if (!coreInterface_) return;
  const Identifier id = IdentifierOf(GetName());
  const OBJHANDLE self = GetHandle();
  const DWORD count = coreInterface_->AttachmentCount(false);
  for (DWORD i = 0; i < count; ++i) {
    ATTACHMENTHANDLE point = coreInterface_->GetAttachmentHandle(false, i);
    if (!point || !SameIdentifier(coreInterface_->GetAttachmentId(point), id)) continue;
    const OBJHANDLE holder = coreInterface_->GetAttachmentStatus(point);
    if (holder == nullptr || holder == self) {
      coreAttachment_ = point;
      return;
    }
  }
}

// ---- rail path

VECTOR3 VEXA::RailPoint(double fraction) const {
  return railBegin_ + (railEnd_ - railBegin_) * fraction;
}

void VEXA::PlaceOnRail(double fraction, bool reconcile) {
  if (!coreShip_ || !coreInterface_ || !coreAttachment_) return;
  bool moved = true;
  if (reconcile && lastRailFraction_ != -1.0) {
    VECTOR3 present, dir, rot;
    coreInterface_->GetAttachmentParams(coreAttachment_, present, dir, rot);
    // Someone else moved the core attachment: the rail path follows it.
    const VECTOR3 shift = RailPoint(lastRailFraction_) - present;
    if (length(shift) > kMovedTolerance) {
      railBegin_ -= shift;
      railEnd_ -= shift;
    } else {
      moved = false;
    }
  }
  lastRailFraction_ = fraction;
  if (!railEnabled_ && !moved) return;
  coreAttachmentPos_ = RailPoint(fraction);
  coreInterface_->SetAttachmentParams(coreAttachment_, coreAttachmentPos_, kCoreDir, kCoreRot);
}

void VEXA::ApplyRailSettings(bool reset) {
  const double railLength = length(railEnd_ - railBegin_);
  linearJoint_.SetPath(parkingFraction_, railLength, reset);
  railEnabled_ = railLength > kMinRailLength;
  ReopenControlDialog();
}

bool VEXA::SetRail(VECTOR3& begin, VECTOR3& end, double parkingFraction, bool hasEnd) {
  bool ok = LimitFraction(parkingFraction);
  ok = LimitRailPoint(begin) && ok;
  if (hasEnd) ok = LimitRailPoint(end) && ok;
  railBegin_ = begin;
  railEnd_ = hasEnd ? end : begin;
  parkingFraction_ = parkingFraction;
  ApplyRailSettings(false);
  RefreshCoreShip();
  PlaceOnRail(linearJoint_.GetFraction(), false);
  return ok;
}

// ---- choosing the core ship

bool VEXA::CanCarryArm(const char* name) const {
  const OBJHANDLE candidate = scenario::FindNamedVessel(name);
  return !candidate || !attachment_tree::IsAtOrBelow(candidate, GetHandle());
}

void VEXA::LeaveCore() {
  // What was kept from the last step may belong to a ship deleted since.
  if (RefreshCoreShip()) {
    if (coreAttachment_) coreInterface_->DetachChild(coreAttachment_, 0.0);
    coreAttachment_ = nullptr;
    payloadHandler_.RemovePayloadMass();
  }
  coreName_[0] = '\0';
  PostCreationSequence();  // forgets the old core ship
}

void VEXA::SetCore(const char* name) {
  // The arm itself, its payload or anything hanging below it would carry the arm that
  // carries it: an attachment cycle, or a payload whose mass is added to itself.
  if (name && !CanCarryArm(name)) return;
  LeaveCore();
  if (name) {
    std::strncpy(coreName_, name, kNameSize - 1);
    coreName_[kNameSize - 1] = '\0';
  }
  PostCreationSequence();
  ResetOrientation();
}

// ---- placement angles and MAINPNT

void VEXA::ApplyMainPointParams() {
  SetAttachmentParams(mainPoint_, kMainPointPos, orientation_[0], orientation_[1]);
}

void VEXA::ResetOrientation() {
  placementAngles_ = _V(0.0, 0.0, 0.0);
  orientation_[0] = kDefaultMainDir;
  orientation_[1] = kDefaultMainRot;
  ApplyMainPointParams();
}

void VEXA::OrientationFromAngles() {
  // Angles that are not numbers would give MAINPNT no direction: keep the present one.
  if (!Finite(placementAngles_)) return;
  const placement::MainPointAxes axes = placement::AxesFromAngles(placementAngles_);
  orientation_[0] = axes.dir;
  orientation_[1] = axes.rot;
}

void VEXA::AnglesFromAttitudes() {
  if (!coreInterface_) return;
  MATRIX3 armToGlobal, coreToGlobal;
  GetRotationMatrix(armToGlobal);
  coreInterface_->GetRotationMatrix(coreToGlobal);
  placementAngles_ = placement::AnglesFromRotations(armToGlobal, coreToGlobal);
}

void VEXA::GetPlacementAngles(VECTOR3& angles) {
  angles = _V(0.0, 0.0, 0.0);
  if (!RefreshCoreShip()) return;
  // Unset (500 after construction) or out of range: read them off the attitudes.
  if (!placement::AnglesInRange(placementAngles_)) {
    AnglesFromAttitudes();
    OrientationFromAngles();
    ApplyMainPointParams();
  }
  angles = placementAngles_;
}

bool VEXA::SetPlacementAngles(const VECTOR3& angles) {
  placementAngles_ = angles;  // kept as given; out of range marks them unset
  OrientationFromAngles();
  ApplyMainPointParams();
  return placement::AnglesInRange(angles);
}
