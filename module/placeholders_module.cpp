// Empty bodies of the placement, scale, manual-control and camera operations, so that
// this branch links until their own files land.
#include "module/VEXA.h"

bool VEXA::AttachToCore() { return false; }
void VEXA::FindCoreAttachment() {}
void VEXA::PlaceOnRail(double, bool) {}
VECTOR3 VEXA::RailPoint(double) const { return _V(0, 0, 0); }
void VEXA::ApplyRailSettings(bool) {}
bool VEXA::SetRail(VECTOR3&, VECTOR3&, double, bool) { return true; }
void VEXA::SetCore(const char*) {}
void VEXA::ResetOrientation() {}
void VEXA::GetPlacementAngles(VECTOR3& angles) { angles = placementAngles_; }
bool VEXA::SetPlacementAngles(const VECTOR3&) { return true; }
void VEXA::OrientationFromAngles() {}
void VEXA::AnglesFromAttitudes() {}
void VEXA::ApplyMainPointParams() {}
void VEXA::PostCreationSequence() {}
bool VEXA::SetScaleFactor(double) { return true; }
void VEXA::SelectPlatformMesh(int) {}
void VEXA::LoadPlatformMeshes() {}
void VEXA::DefinePlatformAnimations() {}
void VEXA::ReadManualControls() {}
void VEXA::UpdateCameraView() {}
void VEXA::NotifyJointMoved(int) {}
