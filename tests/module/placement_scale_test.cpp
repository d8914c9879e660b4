// The arm's scale factor and the platform meshes beneath it, seen through the stand-in's
// animation engine and visual.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "module/VEXA.h"
#include "sim/visual/mesh_model.h"
#include "sim/visual/vessel_visual.h"
#include "sim/world/vessel.h"
#include "tests/support/arm_fixture.h"

namespace {

using armtest::ArmScenario;
using armtest::ArmWorld;

// Elbow camera point in the modelled pose, m at SCALE_FACTOR 1 (a tracked point: it
// comes out of the animation engine, so it shows the scale animation's state).
constexpr VECTOR3 kElbowCamera{0.0, -0.114, 5.948};

TEST(PlacementScale, ScaleFactorIsLimitedAndScalesTheArm) {
  struct Case {
    double requested;
    bool ok;
    double stored;
  };
  const Case cases[] = {
      {1.0, true, 1.0},       {5.0, true, 5.0},        {0.1, true, 0.1},
      {1000.0, true, 1000.0}, {0.05, false, 0.1},      {2000.0, false, 1000},
      {-3.0, false, 0.1},     {INFINITY, false, 1000}, {std::nan(""), false, 1.0},
  };
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\nCAMERA_STATUS 1\n"}}));
  world.Step(1);
  VEXA& arm = world.Arm();
  const sim::CameraRecord& camera = world.World().FindByName("Arm")->Camera();
  for (const Case& c : cases) {
    const std::string what = "scale " + std::to_string(c.requested);
    EXPECT_EQ(arm.SetScaleFactor(c.requested), c.ok) << what;
    EXPECT_EQ(arm.GetScaleFactor(), c.stored) << what;
    EXPECT_DOUBLE_EQ(world.World().FindByName("Arm")->Shape().size, 2.5 * c.stored) << what;
    // Scale state (s / 0.1 - 1) / 9999 multiplies mesh units by 1 + state * 9999 = 10 s.
    const VECTOR3 expected = kElbowCamera * c.stored;
    const double tol = 1e-4 * c.stored;
    EXPECT_NEAR(camera.offset.x, expected.x, tol) << what;
    EXPECT_NEAR(camera.offset.y, expected.y, tol) << what;
    EXPECT_NEAR(camera.offset.z, expected.z, tol) << what;
  }
}

TEST(PlacementScale, ScaleStateRunsFromZeroToOne) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\n"}}));
  VEXA& arm = world.Arm();
  const sim::Animator& animations = world.World().FindByName("Arm")->Visual().Animations();
  // The scale animation is the arm's first: the root of its hierarchy.
  const struct {
    double s, state;
  } cases[] = {{1.0, 9.0 / 9999.0}, {0.05, 0.0}, {2000.0, 1.0}, {5.0, 49.0 / 9999.0}};
  for (const auto& c : cases) {
    arm.SetScaleFactor(c.s);
    EXPECT_DOUBLE_EQ(animations.State(0).value_or(-1.0), c.state) << c.s;
  }
}

// Length along z (m) of a mesh as the visual shows it now.
double ShownLengthZ(sim::Vessel& vessel, UINT mesh) {
  sim::VesselVisual& visual = vessel.Visual();
  const sim::MeshModel* model = visual.CurrentMesh(mesh);
  if (model == nullptr) return 0.0;
  double lo = INFINITY, hi = -INFINITY;
  for (UINT g = 0; g < model->groups.size(); ++g) {
    for (const NTVERTEX& v : *visual.GroupVertices(mesh, g)) {
      lo = std::min<double>(lo, v.z);
      hi = std::max<double>(hi, v.z);
    }
  }
  return hi - lo;
}

TEST(PlacementScale, PlatformMeshIsShownAtScaleFactorTimesItsSize) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\nPLATFORM_MESH 2\n"}}));
  VEXA& arm = world.Arm();
  sim::Vessel& vessel = *world.World().FindByName("Arm");
  const PlatformEntry& entry = arm.GetPlatformEntry(1);  // "VEXA\platform_2", modelled 4 m long
  ASSERT_NE(entry.mesh, nullptr);
  for (double s : {1.0, 5.0, 0.5}) {
    arm.SetScaleFactor(s);
    EXPECT_NEAR(ShownLengthZ(vessel, entry.meshIndex), 4.0 * s, 1e-4 * s) << s;
  }
}

TEST(PlacementScale, OnlyTheSelectedPlatformIsShown) {
  ArmWorld world(ArmScenario({{"Arm", "CORE_NAME Core\nPLATFORM_MESH 2\n"}}));
  VEXA& arm = world.Arm();
  sim::VesselVisual& visual = world.World().FindByName("Arm")->Visual();
  const char* labels[kPlatformCount] = {"Rail platform 1", "Rail platform 2", "Custom platform 1",
                                        "Custom platform 2", "Custom platform 3"};
  for (int i = 0; i < kPlatformCount; ++i) {
    EXPECT_STREQ(arm.GetPlatformEntry(i).label, labels[i]);
    ASSERT_NE(arm.GetPlatformEntry(i).mesh, nullptr) << labels[i];
  }
  struct Case {
    int selected;
    int stored;
    int shown;  // 1..5, or 0 for none
  };
  const Case cases[] = {{2, 2, 2}, {4, 4, 4},  {0, 0, 0}, {5, 5, 5},
                        {7, 0, 0}, {-1, 0, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    if (c.selected != 2) arm.SelectPlatformMesh(c.selected);
    EXPECT_EQ(arm.GetPlatformMesh(), c.stored) << c.selected;
    for (int i = 0; i < kPlatformCount; ++i) {
      const WORD want = (i + 1 == c.shown) ? MESHVIS_ALWAYS : MESHVIS_VC;
      EXPECT_EQ(visual.Visibility(arm.GetPlatformEntry(i).meshIndex), want)
          << "selected " << c.selected << ", entry " << i + 1;
    }
  }
}

}  // namespace
