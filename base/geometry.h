// The arm's geometry: every pivot, tracked point and physical parameter derives from
// these constants. Lengths are metres of the arm at SCALE_FACTOR 1 in the vessel frame
// with every joint at angle 0 (the arm lies along +z, the forearm folded back along the
// upper arm); angles are radians.
//
// Mesh-unit rule: the arm mesh is modelled at a tenth of the arm's size, so whatever is
// handed to the animation engine is constant * kMeshUnit; the scale component at the
// root of the hierarchy multiplies everything below it by 10 * SCALE_FACTOR.
#pragma once

#include <numbers>

#include "host/orbiter_types.h"

namespace geometry {

constexpr double kPi = std::numbers::pi;
constexpr double Radians(double degrees) { return degrees * kPi / 180.0; }

// Target marker colours (r, g, b): away from the target, and on it.
constexpr VECTOR3 kMarkerRed{1.0, 0.1, 0.1};
constexpr VECTOR3 kMarkerGreen{0.1, 1.0, 0.1};
// Target-point rate law: miss angle below which a joint is not driven, and the miss
// angle at which its rate saturates.
constexpr double kRateDeadBand = Radians(0.3);
constexpr double kRateSpan = Radians(10.0);
// Principal moments of inertia divided by mass, m^2.
constexpr VECTOR3 kPrincipalMoments{2.16, 2.44, 0.36};
// Cross sections, m^2, projected along x, y, z.
constexpr VECTOR3 kCrossSections{1.33, 3.06, 0.99};
// Rotational drag coefficients about x, y, z.
constexpr VECTOR3 kRotationalDrag{1.5, 1.5, 1.5};
// Default rail path on the core ship, core ship frame, m.
constexpr VECTOR3 kDefaultRailBegin{0.0, 0.0, -10.0};
constexpr VECTOR3 kDefaultRailEnd{0.0, 0.0, 10.0};
// End effector in the modelled pose; also where the target point starts.
constexpr VECTOR3 kEndEffectorPoint{0.0, 0.0, 0.274};
// Camera positions in the modelled pose.
constexpr VECTOR3 kBaseCameraPoint{0.155, 0.0334, 0.082};
constexpr VECTOR3 kElbowCameraPoint{0.0, -0.114, 5.948};
constexpr VECTOR3 kWristCameraPoint{0.0, -0.114, 0.648};
// Joint pivots in the modelled pose (root and wrist roll turn about the origin).
constexpr VECTOR3 kShoulderPivot{0.0, 0.271, 0.0};
constexpr VECTOR3 kElbowPivot{0.0, 0.135, 6.5};
constexpr VECTOR3 kWristHPivot{0.0, 0.0, 1.45};
constexpr VECTOR3 kWristVPivot{0.0, 0.0, 1.17};
constexpr VECTOR3 kOrigin{0.0, 0.0, 0.0};
constexpr VECTOR3 kUnitY{0.0, 1.0, 0.0};
constexpr VECTOR3 kUnitZ{0.0, 0.0, 1.0};
// MAINPNT position, vessel frame.
constexpr VECTOR3 kZero{0.0, 0.0, 0.0};

// Mesh units per metre of the arm at SCALE_FACTOR 1.
constexpr double kMeshUnit = 0.1;

// SCALE_FACTOR limits: from a tenth to a thousand times the arm's modelled size.
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 1000.0;

// Rail path length, m, up to which there is no rail: the placement disables a rail no
// longer than this, and the platform does not travel a path shorter than this.
constexpr double kMinRailLength = 0.05;

// Physical parameters of class capabilities.
constexpr double kEmptyMass = 500.0;  // kg
constexpr double kClipRadius = 0.1;   // m
constexpr VECTOR3 kTouchdown[3] = {{-1.0, -0.2, -5.0}, {1.0, -0.2, -5.0}, {0.0, -0.2, 5.0}};
// Wind-resistance coefficients along z+, z-, x, y.
constexpr double kWindResistance[4] = {0.09, 0.09, 2.0, 1.4};

// Joints: stow angle (also the starting angle) and range, degrees.
struct JointLimits {
  double stowAngle;
  double range;
};
constexpr JointLimits kRootLimits{0.0, 360.0};
constexpr JointLimits kShoulderLimits{14.0, 208.0};
constexpr JointLimits kElbowLimits{0.0, 195.0};
constexpr JointLimits kWristVLimits{104.0, 208.0};
constexpr JointLimits kWristHLimits{104.0, 208.0};
constexpr JointLimits kWristRLimits{0.0, 360.0};

// Target-point reach component: shift at reach state 1, mesh units.
constexpr VECTOR3 kReachShift{0.0, 0.0, 1.22};
// Grapple frame component: a fixed 10 degree turn that never animates (state stays 0).
constexpr double kGrappleFrameAngle = Radians(10.0);

// The arm mesh and how many groups it has.
constexpr const char* kArmMeshName = "VEXA\\VEXA";
constexpr int kArmMeshGroups = 112;

}  // namespace geometry
