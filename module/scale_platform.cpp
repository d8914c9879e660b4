// Size of the arm and the platform shown beneath it. One scale animation, the root of
// the arm's animation hierarchy, scales the arm mesh (modelled at a tenth of the arm's
// size), everything that hangs from it and every platform mesh; a second animation,
// held at state 1, first shrinks the platform meshes to the arm's mesh units.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/geometry.h"
#include "module/VEXA.h"

using geometry::kClipRadius;
using geometry::kMaxScale;
using geometry::kMinScale;

namespace {

struct PlatformSpec {
  const char* meshFile;
  const char* label;
};

// Indexed by PLATFORM_MESH - 1.
constexpr PlatformSpec kPlatforms[kPlatformCount] = {
    {"VEXA\\platform_1", "Rail platform 1"},
    {"VEXA\\platform_2", "Rail platform 2"},
    {"VEXA\\platform_custom_1", "Custom platform 1"},
    {"VEXA\\platform_custom_2", "Custom platform 2"},
    {"VEXA\\platform_custom_3", "Custom platform 3"},
};

// The scale components' factor at state 1: state 0 shows the arm mesh as modelled
// (SCALE_FACTOR 0.1), state 1 at 10000 times that (SCALE_FACTOR 1000).
constexpr double kScaleAtFullState = 10000.0;
// Platform meshes are modelled at full size; this brings them to the arm's mesh units.
constexpr double kPlatformPrescale = 0.1;
// Vessel size (m) per unit of SCALE_FACTOR.
constexpr double kSizePerScale = 2.5;

constexpr UINT kGroupListSize = sizeof(PlatformEntry::groups) / sizeof(UINT);

template <size_t N>
void CopyText(char (&dst)[N], const char* src) {
  std::strncpy(dst, src, N - 1);
  dst[N - 1] = '\0';
}

}  // namespace

void VEXA::LoadPlatformMeshes() {
  for (int i = 0; i < kPlatformCount; ++i) {
    PlatformEntry& entry = platform_.entries[i];
    CopyText(entry.meshFile, kPlatforms[i].meshFile);
    CopyText(entry.label, kPlatforms[i].label);
    entry.mesh = oapiLoadMeshGlobal(entry.meshFile);
    if (entry.mesh) entry.meshIndex = AddMesh(entry.mesh);
  }
}

void VEXA::DefinePlatformAnimations() {
  platform_.prescaleAnimation = CreateAnimation(0.0);
  const VECTOR3 centre = _V(0.0, 0.0, 0.0);
  for (PlatformEntry& entry : platform_.entries) {
    if (!entry.mesh) continue;
    const DWORD meshGroups = oapiMeshGroupCount(entry.mesh);
    if (meshGroups == 0) continue;
    for (UINT g = 0; g < kGroupListSize; ++g) entry.groups[g] = g;
    // The list holds 500 groups; groups of a larger mesh past that stay unscaled.
    const UINT count = std::min<UINT>(meshGroups, kGroupListSize);
    Own(platform_.prescaleAnimation,
        new MGROUP_SCALE(entry.meshIndex, entry.groups, count, centre,
                         _V(kPlatformPrescale, kPlatformPrescale, kPlatformPrescale)),
        nullptr);
    Own(platform_.scaleAnimation,
        new MGROUP_SCALE(entry.meshIndex, entry.groups, count, centre,
                         _V(kScaleAtFullState, kScaleAtFullState, kScaleAtFullState)),
        nullptr);
  }
  SetAnimation(platform_.prescaleAnimation, 1.0);
}

// PLATFORM_MESH 1 to 5 shows that entry; any other value shows none and is kept as 0,
// so that nobody indexes the entries with it later.
void VEXA::SelectPlatformMesh(int n) {
  for (const PlatformEntry& entry : platform_.entries) {
    if (entry.mesh) SetMeshVisibilityMode(entry.meshIndex, MESHVIS_VC);
  }
  platform_.selected = (n >= 1 && n <= kPlatformCount) ? n : 0;
  if (platform_.selected == 0) return;
  const PlatformEntry& shown = platform_.entries[platform_.selected - 1];
  if (shown.mesh) SetMeshVisibilityMode(shown.meshIndex, MESHVIS_ALWAYS);
}

bool VEXA::SetScaleFactor(double s) {
  bool ok = true;
  if (std::isnan(s)) {
    s = 1.0;
    ok = false;
  } else if (s < kMinScale || s > kMaxScale) {
    s = s < kMinScale ? kMinScale : kMaxScale;
    ok = false;
  }
  scaleFactor_ = s;
  payloadHandler_.SetScale(s);
  linearJoint_.SetScale(s);
  SetSize(kSizePerScale * s);
  SetClipRadius(kClipRadius);
  SetAnimation(platform_.scaleAnimation, (s / kMinScale - 1.0) / (kScaleAtFullState - 1.0));
  UpdateCameraView();
  ikController_.SetScale(s);
  return ok;
}
