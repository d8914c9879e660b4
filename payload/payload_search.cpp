// The closest-object search over the simulation's vessels, and the grapple checks of what
// it finds. The geometry is closest_search's; this file feeds it from the host.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/fixed_text.h"
#include "payload/payload_handler.h"

namespace {

constexpr UINT kMaxMeshes = 100;

// Other arms and the "Dravnet" vessels are never grappled.
constexpr const char* kExcludedClassPrefixes[] = {"VEXA", "Dravnet"};

bool BeginsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

VECTOR3 PayloadHandler::EndEffectorGlobal() const {
  VECTOR3 global{0.0, 0.0, 0.0};
  if (const VESSEL* own = Own()) own->Local2Global(endEffector_.Position(), global);
  return global;
}

bool PayloadHandler::IsExcludedClass(const VESSEL& v) const {
  const char* className = v.GetClassNameA();
  if (!className) return false;
  for (const char* prefix : kExcludedClassPrefixes) {
    if (BeginsWith(className, prefix)) return true;
  }
  return false;
}

// The arm itself, its core ship, other arms, "Dravnet" vessels, and every vessel the core
// ship hangs below (at any depth: grappling one would hang the arm from its own payload).
// The core ship's chain is collected once per search.
bool PayloadHandler::IsExcluded(OBJHANDLE h) const {
  if (h == own_ || h == core_) return true;
  const VESSEL* v = oapiGetVesselInterface(h);
  if (!v) return true;
  return IsExcludedClass(*v) || coreAncestors_.Contains(h);
}

void PayloadHandler::FindClosestObject(bool enabled) {
  // A refused grapple is remembered only for as long as its object stays the closest.
  const OBJHANDLE refused = attachRefused_;
  attachRefused_ = nullptr;
  refusalOnly_ = false;
  closestObject_ = nullptr;
  closestName_[0] = '\0';
  SetCheckMessage("");
  const VESSEL* own = Own();
  if (!enabled || !own) return;

  // First stage: origin distances. A distance is the same in any frame of reference, so it
  // is taken in the global one; the exclusions are looked at only for a vessel that would
  // enter the short list.
  shortList_.Clear(searchRange_);
  coreAncestors_.Collect(core_);
  const VECTOR3 endEffector = EndEffectorGlobal();
  const int count = static_cast<int>(oapiGetVesselCount());
  for (int i = 0; i < count; ++i) {
    const OBJHANDLE h = oapiGetVesselByIndex(i);
    if (!h) continue;
    VECTOR3 origin;
    oapiGetGlobalPos(h, &origin);
    // Most vessels are farther than the third of the list: their squares turn them away
    // (with a margin, so that the list itself decides every close call).
    const VECTOR3 offset = endEffector - origin;
    const double d2 = dotp(offset, offset);
    const double third = shortList_.Slot(closest_search::kListSize - 1).distance;
    if (!(d2 <= third * third * (1.0 + 1e-12))) continue;
    if (IsExcluded(h)) continue;
    shortList_.Offer(h, std::sqrt(d2));
  }

  // Second stage: the surface estimate of the three.
  closestDistance_ = searchRange_;
  Measured chosen{};
  for (int slot = 0; slot < closest_search::kListSize; ++slot) {
    const closest_search::Candidate& c = shortList_.Slot(slot);
    if (!c.vessel) continue;
    const Measured m = SurfaceDistance(c.vessel, c.distance, endEffector);
    if (m.distance < closestDistance_) {
      closestDistance_ = m.distance;
      closestObject_ = c.vessel;
      chosen = m;
    }
  }
  if (!closestObject_) return;

  const VESSEL* closest = oapiGetVesselInterface(closestObject_);
  if (!closest) {
    closestObject_ = nullptr;
    return;
  }
  CopyText(closestName_, closest->GetName());
  endEffectorInClosest_ = chosen.endEffector;
  grappleNotAllowed_ = !CheckGrapple(*closest);
  KeepRefusal(refused);
  VECTOR3 pointGlobal;
  closest->Local2Global(chosen.point, pointGlobal);
  own->Global2Local(pointGlobal, closestPoint_);
}

PayloadHandler::Measured PayloadHandler::SurfaceDistance(OBJHANDLE h, double fallback,
                                                         const VECTOR3& endEffectorGlobal) {
  Measured m{fallback, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
  const VESSEL* v = oapiGetVesselInterface(h);
  if (!v) return m;
  v->Global2Local(endEffectorGlobal, m.endEffector);
  VISHANDLE* visual = oapiObjectVisualPtr(h);
  if (!visual || !*visual) return m;

  CollectGroups(*v, *visual);
  Remembered& remembered = RememberedFor(h);
  triple_.Clear(searchRange_);
  NarrowByRemembered(remembered, m.endEffector);
  for (size_t g = 0; g < groups_.size(); ++g) {
    triple_.OfferAll(groups_[g]->Vtx, groups_[g]->nVtx, m.endEffector, static_cast<uint32_t>(g));
  }
  for (int k = 0; k < closest_search::kListSize; ++k) {
    remembered.vertices[k] = triple_.Slot(k).place;
  }
  const closest_search::SurfaceEstimate s =
      closest_search::EstimateSurface(triple_, m.endEffector, surfaceTolerance_);
  if (s.found) {
    m.distance = s.distance;
    m.point = s.point;
  } else if (s.footOutside) {
    MeasureTriangles(remembered, m);
  }
  return m;
}

void PayloadHandler::CollectGroups(const VESSEL& v, VISHANDLE visual) {
  groups_.clear();
  for (UINT i = 0; i < kMaxMeshes; ++i) {
    const MESHHANDLE mesh = v.GetMesh(visual, i);
    if (!mesh) break;
    const DWORD groups = oapiMeshGroupCount(mesh);
    for (DWORD g = 0; g < groups; ++g) {
      if (const MESHGROUP* group = oapiMeshGroup(mesh, g)) groups_.push_back(group);
    }
  }
}

PayloadHandler::Remembered& PayloadHandler::RememberedFor(OBJHANDLE h) {
  for (Remembered& r : remembered_) {
    if (r.vessel == h) return r;
  }
  Remembered& r = remembered_[nextRemembered_];
  nextRemembered_ = (nextRemembered_ + 1) % closest_search::kListSize;
  r = Remembered{};
  r.vessel = h;
  return r;
}

// Only three vertices that are still there, at three distinct positions and all within
// reach, narrow the search; their farthest bounds the third nearest.
void PayloadHandler::NarrowByRemembered(const Remembered& r, const VECTOR3& e) {
  VECTOR3 points[closest_search::kListSize];
  double farthest = 0.0;
  for (int k = 0; k < closest_search::kListSize; ++k) {
    const closest_search::MeshPlace& place = r.vertices[k];
    if (!place.Known() || place.group >= groups_.size()) return;
    const MESHGROUP& group = *groups_[place.group];
    if (!group.Vtx || place.index >= group.nVtx) return;
    const NTVERTEX& vertex = group.Vtx[place.index];
    points[k] = {vertex.x, vertex.y, vertex.z};
    for (int j = 0; j < k; ++j) {
      if (points[j].x == points[k].x && points[j].y == points[k].y && points[j].z == points[k].z)
        return;
    }
    const double d2 = closest_search::VertexTriple::DistanceSquared(vertex, e);
    if (std::isnan(d2)) return;
    if (d2 > farthest) farthest = d2;
  }
  triple_.Narrow(farthest);
}

// The nearest vertex lies on the surface (when some triangle has it as a corner), so no
// triangle farther than it can be the nearest, and neither can one farther than the
// triangle found nearest last time; a mesh whose nearest vertex is a stray one is measured
// once more without the bound.
void PayloadHandler::MeasureTriangles(Remembered& r, Measured& m) {
  closest_search::NearestTriangle& nearest = nearestTriangle_;
  auto scan = [&](double bound) {
    nearest.Clear(bound);
    for (size_t g = 0; g < groups_.size(); ++g) {
      nearest.OfferGroup(*groups_[g], m.endEffector, static_cast<uint32_t>(g));
    }
  };
  double bound = std::sqrt(triple_.Slot(0).distanceSquared);
  double last = 0.0;
  if (r.triangle.Known() && r.triangle.group < groups_.size() &&
      closest_search::NearestTriangle::TriangleDistance(*groups_[r.triangle.group],
                                                        r.triangle.index, m.endEffector, last) &&
      last < bound) {
    bound = last;
  }
  scan(bound);
  if (!nearest.Found() && nearest.HasTriangles()) scan(std::numeric_limits<double>::infinity());
  r.triangle = nearest.Place();
  if (!nearest.Found()) return;
  m.distance = nearest.Distance();
  m.point = nearest.Point();
}

bool PayloadHandler::CheckGrapple(const VESSEL& candidate) {
  if (closestDistance_ >= maxGrappleDistance_) {
    SetCheckMessage("too far");
    return false;
  }
  if (candidate.GetMass() > maxPayloadMass_) {
    char text[32];
    std::snprintf(text, sizeof text, "too heavy (>%6.2ft)", maxPayloadMass_ / 1000.0);
    SetCheckMessage(text);
    return false;
  }
  VECTOR3 spin;
  candidate.GetAngularVel(spin);
  if (length(spin) > maxAngularRate_) {
    SetCheckMessage("too fast rotation");
    return false;
  }
  VECTOR3 velocity;
  candidate.GetRelativeVel(own_, velocity);
  if (length(velocity) > maxRelativeSpeed_) {
    SetCheckMessage("too fast object");
    return false;
  }
  const UINT ports = candidate.DockCount();
  for (UINT port = 0; port < ports; ++port) {
    if (candidate.DockingStatus(port)) {
      SetCheckMessage("object is docked");
      return false;
    }
  }
  return true;
}

void PayloadHandler::SetCheckMessage(const char* text) { CopyText(statusLines_[3], text); }
