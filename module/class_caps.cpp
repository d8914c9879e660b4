// Class capabilities: physical parameters, attachment points, the arm mesh and the
// animation hierarchy that carries the six joints, the target point and the tracked
// points (the arm's forward kinematics).

#include <cmath>

#include "base/geometry.h"
#include "module/VEXA.h"

using namespace geometry;

namespace {

// Mesh groups of the arm mesh (mesh 0), one list per mesh component; together they
// cover the 112 groups exactly once.
UINT kScaleGroups[] = {54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 110};
UINT kRootGroups[] = {40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
UINT kShoulderGroups[] = {50, 51, 52, 64, 65, 66, 67, 68, 69, 70, 71, 72,
                          73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83};
UINT kElbowGroups[] = {53, 84, 85, 86,  87,  88,  89,  90,  91,  92,  93,  94,  95, 96,
                       97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 111};
UINT kWristHGroups[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
UINT kWristVGroups[] = {19, 20, 21, 22, 23, 24, 25, 26, 27};
UINT kWristRGroups[] = {28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 109};

template <size_t N>
constexpr UINT Count(const UINT (&)[N]) {
  return static_cast<UINT>(N);
}
static_assert(Count(kScaleGroups) + Count(kRootGroups) + Count(kShoulderGroups) +
                  Count(kElbowGroups) + Count(kWristHGroups) + Count(kWristVGroups) +
                  Count(kWristRGroups) ==
              kArmMeshGroups);

constexpr UINT kArmMesh = 0;
constexpr VECTOR3 kAxisX{1.0, 0.0, 0.0};
constexpr VECTOR3 kAxisMinusY{0.0, -1.0, 0.0};

VECTOR3 Mesh(const VECTOR3& metres) { return metres * kMeshUnit; }

// The unit vector of v, or fallback when v has no usable direction.
VECTOR3 DirectionOr(const VECTOR3& v, const VECTOR3& fallback) {
  const double len = length(v);
  if (!(len > 0.0) || !std::isfinite(len)) return fallback;
  return v / len;
}

// Initial animation state of a joint: its stow angle over its range, the same quotient
// the joint sets when it comes back to its stow angle (the mesh is modelled in that pose).
// Rounded (14 / 208 to 0.06731) the two would differ by 0.00048 deg at the shoulder, and
// the stowed arm would sit a few micrometres per metre of reach off its modelled pose after
// its first stow.
double StowState(const JointLimits& joint) { return joint.stowAngle / joint.range; }

float Angle(double degrees) { return static_cast<float>(Radians(degrees)); }

}  // namespace

void VEXA::clbkSetClassCaps(FILEHANDLE) {
  SetClipRadius(kClipRadius);
  SetEmptyMass(kEmptyMass);
  SetTouchdownPoints(kTouchdown[0], kTouchdown[1], kTouchdown[2]);
  EnableTransponder(false);
  SetRotDrag(kRotationalDrag);
  SetCW(kWindResistance[0], kWindResistance[1], kWindResistance[2], kWindResistance[3]);
  SetCrossSections(kCrossSections);
  SetPMI(kPrincipalMoments);

  placement_.mainPoint = CreateAttachment(true, kZero, placement_.orientation[0],
                                          placement_.orientation[1], "MAINPNT");
  DefineTrackedPoints();
  grapplePoint_ = CreateAttachment(
      false, points_.grappleFrame[0], unit(points_.grappleFrame[1] - points_.grappleFrame[0]),
      unit(points_.grappleFrame[2] - points_.grappleFrame[0]), "GR_PNT");
  payloadHandler_.SetGrapplePoint(grapplePoint_);

  // The arm must be mesh 0 whether or not its file loads: the animations address it so.
  const UINT armMesh = AddMesh(oapiLoadMeshGlobal(kArmMeshName));
  SetMeshVisibilityMode(armMesh, MESHVIS_ALWAYS);
  LoadPlatformMeshes();
  DefineAnimations();

  SetScaleFactor(1.0);
  // The grapple frame is in the vessel frame only once the scale applies: ARM_POINT taken
  // before it would put GR_PNT at a tenth of the end effector's distance.
  ArmPointFromGrappleFrame();
  SelectPlatformMesh(platform_.selected);
  ApplyRailSettings(true);

  const OBJHANDLE self = GetHandle();
  linearJoint_.AttachVessel(self);
  for (RotaryJoint* joint : joints_) joint->AttachVessel(self);
  payloadHandler_.AttachVessel(self);
  ikController_.AttachVessel(self, &points_.target, scaleFactor_, modes_.control == CTRL_TARGET);
  FinishLoad(false);
}

void VEXA::ArmPointFromGrappleFrame() {
  for (int i = 0; i < 3; ++i) points_.armPoint[i] = points_.grappleFrame[i];
}

void VEXA::DefineTrackedPoints() {
  points_.reference[REF_SHOULDER] = Mesh(kShoulderPivot);
  points_.reference[REF_ROOT_HEADING] = Mesh(kShoulderPivot + kUnitZ);
  points_.reference[REF_ELBOW] = Mesh(kElbowPivot);
  points_.reference[REF_WRIST_H] = Mesh(kWristHPivot);
  points_.reference[REF_WRIST_V] = Mesh(kWristVPivot);
  points_.reference[REF_WRIST_V_UP] = Mesh(kWristVPivot + kUnitY);

  points_.grappleFrame[0] = Mesh(kEndEffectorPoint);
  points_.grappleFrame[1] = Mesh(kEndEffectorPoint - kUnitZ);
  points_.grappleFrame[2] = Mesh(kEndEffectorPoint - kUnitY);

  points_.elbowCamera[0] = Mesh(kElbowCameraPoint);
  points_.elbowCamera[1] = Mesh(kElbowCameraPoint - kUnitZ);
  points_.wristCamera[0] = Mesh(kWristCameraPoint);
  points_.wristCamera[1] = Mesh(kWristCameraPoint - kUnitZ);
  points_.baseCamera[0] = Mesh(kBaseCameraPoint);
  points_.baseCamera[1] = Mesh(kBaseCameraPoint + kUnitZ);
  points_.target = Mesh(kEndEffectorPoint);

  for (int i = 0; i < 3; ++i) points_.armPoint[i] = points_.grappleFrame[i];
}

ANIMATIONCOMPONENT_HANDLE VEXA::Own(UINT anim, MGROUP_TRANSFORM* transform,
                                    ANIMATIONCOMPONENT_HANDLE parent) {
  for (MGROUP_TRANSFORM*& slot : components_) {
    if (slot == nullptr) {
      slot = transform;
      return AddAnimationComponent(anim, 0.0, 1.0, transform, parent);
    }
  }
  // Every slot is taken: a programming error in the hierarchy. Do not leak or animate.
  delete transform;
  return nullptr;
}

void VEXA::DefineAnimations() {
  // Tracked points: vessel-owned points that the engine rewrites as the joints move.
  auto points = [](VECTOR3* first) { return MAKEGROUPARRAY(first); };
  // A joint's mesh component: its groups of the arm mesh turned by the joint's full range
  // about the pivot (metres) and axis.
  auto jointRotation = [&](UINT anim, auto& groups, const VECTOR3& pivot, const VECTOR3& axis,
                           const JointLimits& limits, ANIMATIONCOMPONENT_HANDLE parent) {
    return Own(
        anim,
        new MGROUP_ROTATE(kArmMesh, groups, Count(groups), Mesh(pivot), axis, Angle(-limits.range)),
        parent);
  };
  // Tracked points that a component carries without moving them itself.
  auto carried = [&](UINT anim, VECTOR3* first, UINT count, ANIMATIONCOMPONENT_HANDLE parent) {
    return Own(anim, new MGROUP_TRANSLATE(LOCALVERTEXLIST, points(first), count, kZero), parent);
  };
  // A camera's position and direction point, turned with a joint but hung from `parent`.
  auto cameraRotation = [&](UINT anim, VECTOR3* camera, const VECTOR3& pivot, const VECTOR3& axis,
                            const JointLimits& limits, ANIMATIONCOMPONENT_HANDLE parent) {
    return Own(anim,
               new MGROUP_ROTATE(LOCALVERTEXLIST, points(camera), 2, Mesh(pivot), axis,
                                 Angle(-limits.range)),
               parent);
  };

  // 1: scale, the root of the hierarchy (driven by the scale factor).
  platform_.scaleAnimation = CreateAnimation(0.0);
  ANIMATIONCOMPONENT_HANDLE scale =
      Own(platform_.scaleAnimation,
          new MGROUP_SCALE(kArmMesh, kScaleGroups, Count(kScaleGroups), kOrigin,
                           _V(10000.0, 10000.0, 10000.0)),
          nullptr);

  // 2 to 4: the target point, moved in azimuth, elevation and reach about the base.
  const UINT azimuthAnim = CreateAnimation(0.0);
  ANIMATIONCOMPONENT_HANDLE azimuth = Own(
      azimuthAnim,
      new MGROUP_ROTATE(LOCALVERTEXLIST, nullptr, 0, kOrigin, kAxisMinusY, Angle(-360.0)), scale);
  const UINT elevationAnim = CreateAnimation(0.0);
  ANIMATIONCOMPONENT_HANDLE elevation =
      Own(elevationAnim,
          new MGROUP_ROTATE(LOCALVERTEXLIST, nullptr, 0, kOrigin, kAxisX, Angle(-360.0)), azimuth);
  const UINT reachAnim = CreateAnimation(0.0);
  Own(reachAnim, new MGROUP_TRANSLATE(LOCALVERTEXLIST, points(&points_.target), 1, kReachShift),
      elevation);
  carried(reachAnim, &points_.reference[REF_SHOULDER], 1, scale);

  // 5: root.
  const UINT rootAnim = CreateAnimation(StowState(kRootLimits));
  ANIMATIONCOMPONENT_HANDLE root =
      jointRotation(rootAnim, kRootGroups, kOrigin, kAxisMinusY, kRootLimits, scale);
  carried(rootAnim, &points_.reference[REF_ROOT_HEADING], 1, root);

  // 6: shoulder.
  const UINT shoulderAnim = CreateAnimation(StowState(kShoulderLimits));
  ANIMATIONCOMPONENT_HANDLE shoulder =
      jointRotation(shoulderAnim, kShoulderGroups, kShoulderPivot, kAxisX, kShoulderLimits, root);
  carried(shoulderAnim, &points_.reference[REF_ELBOW], 1, shoulder);

  // 7: elbow; its camera turns with the elbow angle but hangs from the shoulder.
  const UINT elbowAnim = CreateAnimation(StowState(kElbowLimits));
  ANIMATIONCOMPONENT_HANDLE elbow =
      jointRotation(elbowAnim, kElbowGroups, kElbowPivot, kAxisX, kElbowLimits, shoulder);
  carried(elbowAnim, &points_.reference[REF_WRIST_H], 1, elbow);
  cameraRotation(elbowAnim, points_.elbowCamera, kElbowPivot, kAxisX, kElbowLimits, shoulder);

  // 8: horizontal wrist.
  const UINT wristHAnim = CreateAnimation(StowState(kWristHLimits));
  ANIMATIONCOMPONENT_HANDLE wristH =
      jointRotation(wristHAnim, kWristHGroups, kWristHPivot, kAxisX, kWristHLimits, elbow);
  carried(wristHAnim, &points_.reference[REF_WRIST_V], 2, wristH);

  // 9: vertical wrist.
  const UINT wristVAnim = CreateAnimation(StowState(kWristVLimits));
  ANIMATIONCOMPONENT_HANDLE wristV =
      jointRotation(wristVAnim, kWristVGroups, kWristVPivot, kAxisMinusY, kWristVLimits, wristH);

  // 10: wrist roll; its camera turns with the roll but hangs from the vertical wrist.
  const UINT wristRAnim = CreateAnimation(StowState(kWristRLimits));
  ANIMATIONCOMPONENT_HANDLE wristR =
      jointRotation(wristRAnim, kWristRGroups, kOrigin, kUnitZ, kWristRLimits, wristV);
  cameraRotation(wristRAnim, points_.wristCamera, kOrigin, kUnitZ, kWristRLimits, wristV);

  // 11: the grapple frame rides on the wrist roll; its own state stays 0.
  const UINT grappleAnim = CreateAnimation(0.0);
  Own(grappleAnim,
      new MGROUP_ROTATE(LOCALVERTEXLIST, points(points_.grappleFrame), 3, Mesh(kEndEffectorPoint),
                        kUnitZ, static_cast<float>(kGrappleFrameAngle)),
      wristR);

  rootJoint_.BindAnimation(rootAnim, -1);
  shoulderJoint_.BindAnimation(shoulderAnim, -1);
  elbowJoint_.BindAnimation(elbowAnim, 1);
  wristHJoint_.BindAnimation(wristHAnim, 2);
  wristVJoint_.BindAnimation(wristVAnim, 2);
  wristRJoint_.BindAnimation(wristRAnim, 2);
  ikController_.BindAnimations(azimuthAnim, elevationAnim, reachAnim);

  DefinePlatformAnimations();
}

void VEXA::UpdateGrapplePoint() { SetGrapplePointFrom(points_.grappleFrame); }

// A degenerate frame (points on top of each other, as a hand-edited ARM_POINT may give)
// keeps the arm's own axes from the grapple frame.
void VEXA::SetGrapplePointFrom(const VECTOR3 (&frame)[3]) {
  const VECTOR3 dir =
      DirectionOr(frame[1] - frame[0], unit(points_.grappleFrame[1] - points_.grappleFrame[0]));
  const VECTOR3 rot =
      DirectionOr(frame[2] - frame[0], unit(points_.grappleFrame[2] - points_.grappleFrame[0]));
  SetAttachmentParams(grapplePoint_, frame[0], dir, rot);
}
