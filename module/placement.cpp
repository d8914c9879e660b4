// The arm on its core ship: the child attachment point the arm creates there, the
// straight rail path that point travels along (core ship frame), and the three
// placement angles that orient the arm relative to it through MAINPNT.
#include <cmath>
#include <cstring>

#include "base/attachment_tree.h"
#include "base/geometry.h"
#include "base/vessel_lookup.h"
#include "module/VEXA.h"
#include "module/placement_math.h"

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
  if (!core_.ship || !core_.vessel) return false;
  if (!core_.attachment) FindCoreAttachment();
  if (!core_.attachment) {
    core_.attachment = core_.vessel->CreateAttachment(
        false, core_.attachmentPos, kCoreDir, kCoreRot, IdentifierOf(GetName()).text, false);
  }
  if (!core_.attachment) return false;
  // A point other than the one this arm was last placed on (say another arm's, left free
  // where that arm stood) says nothing about this arm's rail: the next placement puts it
  // on the rail instead of taking the distance for a shift of the rail from outside.
  if (core_.attachment != core_.lastAttachment) {
    core_.lastAttachment = core_.attachment;
    rail_.lastFraction = -1.0;
  }
  // Already held there (for instance a second post-creation): nothing to redo.
  if (core_.vessel->GetAttachmentStatus(core_.attachment) == GetHandle()) return true;
  return core_.vessel->AttachChild(GetHandle(), core_.attachment, placement_.mainPoint);
}

// The first child point on the core ship that carries this arm's identifier and is
// free or already holds this arm. A point that holds another arm whose name begins
// with the same eight characters is passed over, so that arm keeps its place and this
// one gets a point of its own.
void VEXA::FindCoreAttachment() {
  core_.attachment = nullptr;
  if (!core_.vessel) return;
  const Identifier id = IdentifierOf(GetName());
  const OBJHANDLE self = GetHandle();
  const DWORD count = core_.vessel->AttachmentCount(false);
  for (DWORD i = 0; i < count; ++i) {
    ATTACHMENTHANDLE point = core_.vessel->GetAttachmentHandle(false, i);
    if (!point || !SameIdentifier(core_.vessel->GetAttachmentId(point), id)) continue;
    const OBJHANDLE holder = core_.vessel->GetAttachmentStatus(point);
    if (holder == nullptr || holder == self) {
      core_.attachment = point;
      return;
    }
  }
}

// ---- rail path

VECTOR3 VEXA::RailPoint(double fraction) const {
  return rail_.begin + (rail_.end - rail_.begin) * fraction;
}

void VEXA::PlaceOnRail(double fraction, bool reconcile) {
  if (!core_.ship || !core_.vessel || !core_.attachment) return;
  bool moved = true;
  if (reconcile && rail_.lastFraction != -1.0) {
    VECTOR3 present, dir, rot;
    core_.vessel->GetAttachmentParams(core_.attachment, present, dir, rot);
    // Someone else moved the core attachment: the rail path follows it.
    const VECTOR3 shift = RailPoint(rail_.lastFraction) - present;
    if (length(shift) > kMovedTolerance) {
      rail_.begin -= shift;
      rail_.end -= shift;
    } else {
      moved = false;
    }
  }
  rail_.lastFraction = fraction;
  if (!rail_.enabled && !moved) return;
  core_.attachmentPos = RailPoint(fraction);
  core_.vessel->SetAttachmentParams(core_.attachment, core_.attachmentPos, kCoreDir, kCoreRot);
}

// Only a rail that comes or goes changes the dialog's template: a dialog reopened for
// every Apply would lose its status text and its place on the screen.
void VEXA::ApplyRailSettings(bool reset) {
  const double railLength = length(rail_.end - rail_.begin);
  linearJoint_.SetPath(rail_.parkingFraction, railLength, reset);
  const bool wasEnabled = rail_.enabled;
  rail_.enabled = railLength > kMinRailLength;
  if (rail_.enabled != wasEnabled) {
    ReopenControlDialog();
  } else {
    NotifyDialog(MSG_PLATFORM);  // the new path leaves the platform unparked
  }
}

bool VEXA::SetRail(VECTOR3& begin, VECTOR3& end, double parkingFraction, bool hasEnd) {
  bool ok = LimitFraction(parkingFraction);
  ok = LimitRailPoint(begin) && ok;
  if (hasEnd) ok = LimitRailPoint(end) && ok;
  rail_.begin = begin;
  rail_.end = hasEnd ? end : begin;
  rail_.parkingFraction = parkingFraction;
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
    if (core_.attachment) core_.vessel->DetachChild(core_.attachment, 0.0);
    core_.attachment = nullptr;
    payloadHandler_.RemovePayloadMass();
  }
  core_.name[0] = '\0';
  PostCreationSequence();  // forgets the old core ship
}

void VEXA::SetCore(const char* name) {
  // The arm itself, its payload or anything hanging below it would carry the arm that
  // carries it: an attachment cycle, or a payload whose mass is added to itself.
  if (name && !CanCarryArm(name)) return;
  LeaveCore();
  if (name) {
    std::strncpy(core_.name, name, kNameSize - 1);
    core_.name[kNameSize - 1] = '\0';
  }
  PostCreationSequence();
  ResetOrientation();
}

// ---- placement angles and MAINPNT

void VEXA::ApplyMainPointParams() {
  SetAttachmentParams(placement_.mainPoint, kMainPointPos, placement_.orientation[0],
                      placement_.orientation[1]);
}

void VEXA::ResetOrientation() {
  placement_.angles = _V(0.0, 0.0, 0.0);
  placement_.orientation[0] = kDefaultMainDir;
  placement_.orientation[1] = kDefaultMainRot;
  ApplyMainPointParams();
}

void VEXA::OrientationFromAngles() {
  // Angles that are not numbers would give MAINPNT no direction: keep the present one.
  if (!Finite(placement_.angles)) return;
  const placement::MainPointAxes axes = placement::AxesFromAngles(placement_.angles);
  placement_.orientation[0] = axes.dir;
  placement_.orientation[1] = axes.rot;
}

void VEXA::AnglesFromAttitudes() {
  if (!core_.vessel) return;
  MATRIX3 armToGlobal, coreToGlobal;
  GetRotationMatrix(armToGlobal);
  core_.vessel->GetRotationMatrix(coreToGlobal);
  placement_.angles = placement::AnglesFromRotations(armToGlobal, coreToGlobal);
}

void VEXA::GetPlacementAngles(VECTOR3& angles) {
  angles = _V(0.0, 0.0, 0.0);
  if (!RefreshCoreShip()) return;
  // Unset (500 after construction) or out of range: read them off the attitudes.
  if (!placement::AnglesInRange(placement_.angles)) {
    AnglesFromAttitudes();
    OrientationFromAngles();
    ApplyMainPointParams();
  }
  angles = placement_.angles;
}

bool VEXA::SetPlacementAngles(const VECTOR3& angles) {
  placement_.angles = angles;  // kept as given; out of range marks them unset
  OrientationFromAngles();
  ApplyMainPointParams();
  return placement::AnglesInRange(angles);
}
