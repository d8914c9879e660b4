// The arm mesh. Mesh units: the arm's geometry constants (metres at scale factor 1) x 0.1.
// Stow pose: the upper arm runs along +z from the shoulder to the elbow far out; the
// forearm folds back beside it (upper arm at -x, forearm at +x) to the wrist near the
// base, and the end effector looks back along -z.
#include <array>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "meshes/generator/mesh_builder.h"
#include "meshes/generator/meshes.h"

namespace meshgen {

namespace {

// Only the pivots and camera points just below are scaled by this; other lengths in the code are
// already in mesh units. The elbow's 6.5 m becomes z = 0.65, while the 0.03 half width of the base
// plate is used as written.
constexpr double kMeshUnit = 0.1;  // mesh units per metre of the arm at scale factor 1
const VECTOR3 kShoulderPivot = VECTOR3{0, 0.271, 0} * kMeshUnit;
const VECTOR3 kElbowPivot = VECTOR3{0, 0.135, 6.5} * kMeshUnit;
const VECTOR3 kHorizontalWristPivot = VECTOR3{0, 0, 1.45} * kMeshUnit;
const VECTOR3 kVerticalWristPivot = VECTOR3{0, 0, 1.17} * kMeshUnit;
const VECTOR3 kEndEffector = VECTOR3{0, 0, 0.274} * kMeshUnit;
const VECTOR3 kElbowCamera = VECTOR3{0, -0.114, 5.948} * kMeshUnit;
const VECTOR3 kWristCamera = VECTOR3{0, -0.114, 0.648} * kMeshUnit;

// With boom radii of 0.005 and 0.0048 the stowed booms keep 0.0042 between their surfaces, and
// 0.003 between the bands at 0.0056 and 0.0054. A thicker boom or band needs a larger offset.
constexpr double kBoomSideOffset = 0.007;  // booms sit this far either side of x = 0
// These four ends are computed from the pivots, so they must stay below them: constants at
// namespace scope are initialised in the order they are defined.
const VECTOR3 kUpperArmStart = kShoulderPivot + VECTOR3{-kBoomSideOffset, 0, 0};
const VECTOR3 kUpperArmEnd = kElbowPivot + VECTOR3{-kBoomSideOffset, 0, 0};
const VECTOR3 kForearmStart = kElbowPivot + VECTOR3{kBoomSideOffset, 0, 0};
const VECTOR3 kForearmEnd = kHorizontalWristPivot + VECTOR3{kBoomSideOffset, 0, 0};

// One-based indices returned by AddMaterial. ArmMesh fills the members by position, so their order
// here must match its list.
struct Materials {
  int boom, joint, dark, band, lens;
};

VECTOR3 Lerp(const VECTOR3& a, const VECTOR3& b, double t) { return a + (b - a) * t; }
VECTOR3 X(double x) { return {x, 0, 0}; }
VECTOR3 Y(double y) { return {0, y, 0}; }
VECTOR3 Z(double z) { return {0, 0, z}; }

// The groups of one joint: each piece fills the next of the joint's group indices.
using Shape = std::function<void(MeshBuilder&)>;
// A shape is stored as a function and run later, because the joints list their pieces in a
// different order from the one in which the mesh needs its groups.
struct Piece {
  std::string label;
  int material;
  Shape build;
};
// groups and pieces run in parallel: pieces[i] is drawn into mesh group groups[i]. ArmMesh throws
// if the two differ in length.
struct Joint {
  std::string name;
  std::vector<int> groups;  // mesh group indices, in the order the pieces fill them
  std::vector<Piece> pieces;
  // The position in the call sequence decides which group a piece gets, so moving or inserting an
  // Add call shifts every later piece of the joint to another group.
  void Add(const std::string& label, int material, Shape build) {
    pieces.push_back({label, material, std::move(build)});
  }
};

// Both ends are included, so Range(54, 63) gives ten indices; a last below first gives none.
std::vector<int> Range(int first, int last) {
  std::vector<int> out;
  for (int i = first; i <= last; ++i) out.push_back(i);
  return out;
}
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Segments of a boom from a to b (fractions t0..t1 of its length), as separate parts.
void AddBoomSegments(Joint& j, const std::string& name, const VECTOR3& a, const VECTOR3& b,
                     double t0, double t1, int count, double radius, int mtrl) {
  // The upper arm's 0.05 to 0.97 in 10 parts gives steps of 0.092, so the first segment covers
  // 0.05 to 0.142. Each segment's end uses the same expression as the next one's start, which
  // leaves no gap. t1 - t0 is a double, so the division by count is not an integer one.
  for (int i = 0; i < count; ++i) {
    const VECTOR3 p = Lerp(a, b, t0 + (t1 - t0) * i / count);
    const VECTOR3 q = Lerp(a, b, t0 + (t1 - t0) * (i + 1) / count);
    // The points are captured by value, since the function runs in ArmMesh long after these locals
    // are gone.
    j.Add(name + " segment " + std::to_string(i + 1), mtrl,
          [p, q, radius](MeshBuilder& m) { m.Cylinder(p, q, radius, 10); });
  }
}

void AddBands(Joint& j, const std::string& name, const VECTOR3& a, const VECTOR3& b,
              std::initializer_list<double> at, double radius, int mtrl) {
  // Half of the band's length, so a band is 0.006 long and centred on its fraction. Its radius
  // must exceed the boom's, or the band would be hidden inside it.
  const VECTOR3 d = unit(b - a) * 0.003;
  int n = 0;
  for (double t : at) {
    const VECTOR3 c = Lerp(a, b, t);
    j.Add(name + " band " + std::to_string(++n), mtrl,
          [c, d, radius](MeshBuilder& m) { m.Cylinder(c - d, c + d, radius, 10); });
  }
}

Joint Base(const Materials& mt) {
  // Eleven groups for eleven pieces: plate, four feet, conduit, four bolts and band. The band is
  // added last and so takes group 110.
  Joint j{"base", Join(Range(54, 63), {110}), {}};
  j.Add("base plate", mt.joint, [](MeshBuilder& m) { m.Box(Y(-0.004), {0.03, 0.004, 0.03}); });
  for (int sx : {-1, 1})
    for (int sz : {-1, 1})
      j.Add("base foot", mt.dark, [sx, sz](MeshBuilder& m) {
        // The feet span y = -0.010 to -0.008, from the underside of the plate down to -0.1 m at
        // scale factor 1, the height of the platforms' top faces.
        m.Box({sx * 0.025, -0.009, sz * 0.025}, {0.004, 0.001, 0.004});
      });
  j.Add("cable conduit", mt.dark, [](MeshBuilder& m) {
    m.Box({0, -0.004, -0.026}, {0.008, 0.003, 0.004});
  });
  for (int sx : {-1, 1})
    for (int sz : {-1, 1})
      j.Add("base bolt", mt.dark, [sx, sz](MeshBuilder& m) {
        m.Cylinder({sx * 0.024, 0, sz * 0.024}, {sx * 0.024, 0.0015, sz * 0.024}, 0.0015, 6);
      });
  j.Add("base band", mt.band, [](MeshBuilder& m) { m.Cylinder(Y(0), Y(0.002), 0.021, 16); });
  return j;
}

Joint Root(const Materials& mt) {
  // Ten groups, 40 to 49, for the parts that carry the shoulder: turntable, its band, two yoke
  // plates, yoke base, motor, motor cap, two cable boxes and marker.
  Joint j{"root", Range(40, 49), {}};
  j.Add("turntable", mt.joint, [](MeshBuilder& m) { m.Cylinder(Y(0.002), Y(0.012), 0.018, 16); });
  j.Add("turntable band", mt.band,
        [](MeshBuilder& m) { m.Cylinder(Y(0.005), Y(0.008), 0.0185, 16); });
  for (int sx : {-1, 1})
    j.Add("shoulder yoke plate", mt.joint, [sx](MeshBuilder& m) {
      // The plates' inner faces are at x = 0.0125 either side, just clear of the shoulder housing
      // that ends at 0.012. Their outer faces at 0.0155 are where the motor starts.
      m.Box({sx * 0.014, 0.021, 0}, {0.0015, 0.008, 0.008});
    });
  j.Add("yoke base", mt.joint, [](MeshBuilder& m) { m.Box(Y(0.013), {0.016, 0.0015, 0.009}); });
  j.Add("shoulder motor", mt.joint, [](MeshBuilder& m) {
    m.Cylinder(kShoulderPivot + X(0.0155), kShoulderPivot + X(0.023), 0.0055, 12);
  });
  j.Add("shoulder motor cap", mt.dark, [](MeshBuilder& m) {
    m.Cylinder(kShoulderPivot + X(0.023), kShoulderPivot + X(0.025), 0.0035, 12);
  });
  for (int sx : {-1, 1})
    j.Add("root cable box", mt.dark, [sx](MeshBuilder& m) {
      m.Box({sx * 0.009, 0.0155, -0.011}, {0.003, 0.002, 0.003});
    });
  // Sits on the turntable's top at y = 0.012, on the +z side, which is the way the upper arm
  // points when stowed.
  j.Add("heading marker", mt.band, [](MeshBuilder& m) {
    m.Box({0, 0.0125, 0.0165}, {0.002, 0.0005, 0.0015});
  });
  return j;
}

Joint Shoulder(const Materials& mt) {
  // Groups 50 to 52 take the housing and its two caps. From 64 on come the arm root, ten segments
  // (65 to 74), three bands, two clevis plates and four cable trays, 23 in all.
  Joint j{"shoulder", Join(Range(50, 52), Range(64, 83)), {}};
  j.Add("shoulder housing", mt.joint, [](MeshBuilder& m) {
    m.Cylinder(kShoulderPivot - X(0.012), kShoulderPivot + X(0.012), 0.009, 16);
  });
  for (int sx : {-1, 1})
    j.Add("shoulder cap", mt.dark, [sx](MeshBuilder& m) {
      m.Cylinder(kShoulderPivot + X(sx * 0.012), kShoulderPivot + X(sx * 0.0128), 0.006, 12);
    });
  const VECTOR3 a = kUpperArmStart, b = kUpperArmEnd;
  j.Add("upper arm root", mt.joint, [a, b](MeshBuilder& m) {
    m.BoxAlong(Lerp(a, b, 0.005), Lerp(a, b, 0.05), 0.0065, 0.0065, {1, 0, 0});
  });
  AddBoomSegments(j, "upper arm", a, b, 0.05, 0.97, 10, 0.005, mt.boom);
  AddBands(j, "upper arm", a, b, {0.25, 0.5, 0.75}, 0.0056, mt.band);
  for (double x : {-0.017, 0.0})  // either side of the upper arm, outside the elbow housing
    j.Add("elbow clevis plate", mt.joint, [x](MeshBuilder& m) {
      m.Box(kElbowPivot + X(x), {0.0015, 0.008, 0.01});
    });
  // The boom's radius of 0.005 plus the tray's half height of 0.0008, so that the tray rests on
  // the boom's surface. Change it along with either of them.
  const VECTOR3 up{0, 0.0058, 0};
  for (int i = 0; i < 4; ++i)
    j.Add("upper arm cable tray", mt.dark, [a, b, up, i](MeshBuilder& m) {
      // Trays cover 0.10 to 0.28, 0.30 to 0.48, 0.50 to 0.68 and 0.70 to 0.88 of the arm, with a
      // gap of 0.02 between neighbours.
      m.BoxAlong(Lerp(a, b, 0.1 + 0.2 * i) + up, Lerp(a, b, 0.28 + 0.2 * i) + up, 0.0015, 0.0008,
                 {1, 0, 0});
    });
  return j;
}

Joint Elbow(const Materials& mt) {
  // The housing takes group 53, the pieces after it 84 to 108 in order, and the elbow band, added
  // last, 111. That makes 27, with the twelve forearm segments at 87 to 98.
  Joint j{"elbow", Join(Join({53}, Range(84, 108)), {111}), {}};
  j.Add("elbow housing", mt.joint, [](MeshBuilder& m) {
    m.Cylinder(kElbowPivot - X(0.014), kElbowPivot + X(0.014), 0.0085, 16);
  });
  for (int sx : {-1, 1})
    j.Add("elbow cap", mt.dark, [sx](MeshBuilder& m) {
      m.Cylinder(kElbowPivot + X(sx * 0.014), kElbowPivot + X(sx * 0.0148), 0.0055, 12);
    });
  // The forearm is drawn from the elbow back towards the base, so a growing fraction means a
  // falling z, from 0.65 to 0.145.
  const VECTOR3 a = kForearmStart, b = kForearmEnd;
  j.Add("forearm root", mt.joint, [a, b](MeshBuilder& m) {
    m.BoxAlong(Lerp(a, b, 0.0), Lerp(a, b, 0.05), 0.006, 0.006, {1, 0, 0});
  });
  AddBoomSegments(j, "forearm", a, b, 0.05, 0.94, 12, 0.0048, mt.boom);
  AddBands(j, "forearm", a, b, {0.2, 0.4, 0.6, 0.8}, 0.0054, mt.band);
  j.Add("forearm wrist end", mt.joint, [a, b](MeshBuilder& m) {
    m.BoxAlong(Lerp(a, b, 0.94), Lerp(a, b, 0.975), 0.0055, 0.0055, {1, 0, 0});
  });
  // The camera point is the centre of the lens's rear face: the body extends from there towards +z
  // and the lens towards -z. The bracket rises from the body's top to the underside of the
  // forearm.
  const VECTOR3 cam = kElbowCamera;
  j.Add("elbow camera bracket", mt.joint, [cam](MeshBuilder& m) {
    m.Box(cam + VECTOR3{0.0045, 0.0105, 0.003}, {0.0015, 0.0085, 0.0015});
  });
  j.Add("elbow camera", mt.dark, [cam](MeshBuilder& m) {
    m.Box(cam + VECTOR3{0.002, 0, 0.004}, {0.004, 0.0025, 0.004});
  });
  j.Add("elbow camera lens", mt.lens,
        [cam](MeshBuilder& m) { m.Cylinder(cam + Z(0), cam + Z(-0.001), 0.0015, 10); });
  // Again boom radius plus tray half height, here 0.0048 + 0.0008.
  const VECTOR3 up{0, 0.0056, 0};
  for (int i = 0; i < 2; ++i)
    j.Add("forearm cable tray", mt.dark, [a, b, up, i](MeshBuilder& m) {
      m.BoxAlong(Lerp(a, b, 0.15 + 0.35 * i) + up, Lerp(a, b, 0.45 + 0.35 * i) + up, 0.0015, 0.0008,
                 {1, 0, 0});
    });
  j.Add("elbow band", mt.band, [](MeshBuilder& m) {
    m.Cylinder(kElbowPivot - X(0.002), kElbowPivot + X(0.002), 0.0088, 16);
  });
  return j;
}

Joint HorizontalWrist(const Materials& mt) {
  // Nineteen groups, 0 to 18, filled strictly in the order of the calls below.
  Joint j{"horizontal wrist", Range(0, 18), {}};
  const VECTOR3 p = kHorizontalWristPivot;
  // The barrel is off centre, from x = -0.003 to 0.013, because the forearm lies at x = 0.007
  // while the parts beyond this joint lie on x = 0.
  j.Add("horizontal wrist joint", mt.joint,
        [p](MeshBuilder& m) { m.Cylinder(p - X(0.003), p + X(0.013), 0.0065, 14); });
  j.Add("horizontal wrist cap", mt.dark,
        [p](MeshBuilder& m) { m.Cylinder(p - X(0.0038), p - X(0.003), 0.0045, 12); });
  j.Add("horizontal wrist cap", mt.dark,
        [p](MeshBuilder& m) { m.Cylinder(p + X(0.013), p + X(0.0138), 0.0045, 12); });
  j.Add("wrist housing", mt.joint, [p](MeshBuilder& m) {
    m.Box(p - Z(0.008), {0.0055, 0.0055, 0.004});
  });
  for (int sy : {-1, 1})
    j.Add("vertical wrist clevis", mt.joint, [sy](MeshBuilder& m) {
      // Placed around the next joint's pivot but owned by this one. The plates fill y = 0.0065 to
      // 0.0085 on both sides, exactly between the vertical wrist's barrel and its caps, so the
      // three sizes must change together.
      m.Box(kVerticalWristPivot + VECTOR3{0, sy * 0.0075, 0.006}, {0.005, 0.001, 0.0075});
    });
  for (int sx : {-1, 1})
    for (int sy : {-1, 1})
      j.Add("wrist housing bolt", mt.dark, [p, sx, sy](MeshBuilder& m) {
        // Starts on the housing's side face at x = 0.0055 either way and points outwards.
        const VECTOR3 c = p + VECTOR3{sx * 0.0055, sy * 0.003, -0.008};
        m.Cylinder(c, c + X(sx * 0.0008), 0.0009, 6);
      });
  j.Add("wrist motor", mt.joint, [p](MeshBuilder& m) {
    m.Cylinder(p + VECTOR3{0, 0.0055, -0.008}, p + VECTOR3{0, 0.0085, -0.008}, 0.003, 10);
  });
  j.Add("wrist motor cap", mt.dark, [p](MeshBuilder& m) {
    m.Cylinder(p + VECTOR3{0, 0.0085, -0.008}, p + VECTOR3{0, 0.0095, -0.008}, 0.002, 10);
  });
  for (int sx : {-1, 1})
    j.Add("wrist cable box", mt.dark, [p, sx](MeshBuilder& m) {
      m.Box(p + VECTOR3{sx * 0.0065, -0.003, -0.006}, {0.001, 0.0015, 0.002});
    });
  for (int sx : {-1, 1})
    j.Add("wrist rib", mt.joint, [p, sx](MeshBuilder& m) {
      m.Box(p + VECTOR3{sx * 0.004, 0, -0.0125}, {0.0006, 0.004, 0.0005});
    });
  j.Add("horizontal wrist band", mt.band,
        [p](MeshBuilder& m) { m.Cylinder(p + X(0.004), p + X(0.0065), 0.0068, 14); });
  j.Add("wrist link", mt.joint,
        [p](MeshBuilder& m) { m.Cylinder(p - Z(0.012), p - Z(0.014), 0.0045, 12); });
  j.Add("wrist label plate", mt.band, [p](MeshBuilder& m) {
    m.Box(p + VECTOR3{-0.0056, 0, -0.008}, {0.0002, 0.002, 0.002});
  });
  return j;
}

Joint VerticalWrist(const Materials& mt) {
  // Nine groups, 19 to 27: barrel, two caps, roll housing, two ribs, link and two bolts.
  Joint j{"vertical wrist", Range(19, 27), {}};
  const VECTOR3 p = kVerticalWristPivot;
  j.Add("vertical wrist joint", mt.joint,
        [p](MeshBuilder& m) { m.Cylinder(p - Y(0.0065), p + Y(0.0065), 0.0055, 14); });
  for (int sy : {-1, 1})
    j.Add("vertical wrist cap", mt.dark, [p, sy](MeshBuilder& m) {
      m.Cylinder(p + Y(sy * 0.0085), p + Y(sy * 0.0093), 0.004, 12);
    });
  j.Add("roll housing", mt.joint, [p](MeshBuilder& m) {
    m.Box(p - Z(0.0085), {0.005, 0.005, 0.003});
  });
  for (int sx : {-1, 1})
    j.Add("roll housing rib", mt.joint, [p, sx](MeshBuilder& m) {
      m.Box(p + VECTOR3{sx * 0.0053, 0, -0.0075}, {0.0003, 0.0035, 0.0035});
    });
  // Runs from the roll housing's front at z = 0.1055 to z = 0.095, where the roll joint begins.
  j.Add("roll link", mt.joint,
        [p](MeshBuilder& m) { m.Cylinder(p - Z(0.0115), p - Z(0.022), 0.0045, 12); });
  for (int sy : {-1, 1})
    j.Add("roll housing bolt", mt.dark, [p, sy](MeshBuilder& m) {
      const VECTOR3 c = p + VECTOR3{0, sy * 0.005, -0.0085};
      m.Cylinder(c, c + Y(sy * 0.0008), 0.0009, 6);
    });
  return j;
}

Joint WristRoll(const Materials& mt) {
  // Thirteen groups; the grapple pin comes last and takes 109, away from the run of 28 to 39.
  Joint j{"wrist roll", Join(Range(28, 39), {109}), {}};
  // The parts on the axis abut along falling z: 0.095, 0.080, 0.072, 0.031, 0.029. Moving one
  // boundary means moving it in both neighbours.
  j.Add("roll joint", mt.joint, [](MeshBuilder& m) { m.Cylinder(Z(0.095), Z(0.080), 0.006, 14); });
  j.Add("roll band", mt.band, [](MeshBuilder& m) { m.Cylinder(Z(0.089), Z(0.086), 0.0063, 14); });
  j.Add("roll motor", mt.joint, [](MeshBuilder& m) { m.Cylinder(Z(0.080), Z(0.072), 0.0055, 14); });
  j.Add("end effector", mt.dark,
        [](MeshBuilder& m) { m.Cylinder(Z(0.072), Z(0.031), 0.0068, 16); });
  j.Add("end effector face", mt.dark,
        [](MeshBuilder& m) { m.Cylinder(Z(0.031), Z(0.029), 0.0072, 16); });
  for (int k = 0; k < 3; ++k)
    j.Add("snare jaw", mt.joint, [k](MeshBuilder& m) {
      // Three jaws at 0, 120 and 240 degrees; the second is centred near x = -0.0026, y = 0.0045.
      // Passing the radial direction as the side makes 0.0008 the half thickness outwards and
      // 0.0012 the half width around the ring.
      const double t = 2 * std::numbers::pi * k / 3;
      const VECTOR3 c{0.0052 * std::cos(t), 0.0052 * std::sin(t), 0};
      m.BoxAlong(c + kEndEffector + Z(0.0016), c + kEndEffector, 0.0008, 0.0012,
                 {std::cos(t), std::sin(t), 0});
    });
  const VECTOR3 cam = kWristCamera;
  j.Add("wrist camera", mt.dark, [cam](MeshBuilder& m) {
    m.Box(cam + Z(0.003), {0.0025, 0.0022, 0.003});
  });
  j.Add("wrist camera bracket", mt.joint, [cam](MeshBuilder& m) {
    m.Box(cam + VECTOR3{0, 0.0042, 0.003}, {0.0012, 0.002, 0.002});
  });
  j.Add("wrist camera lens", mt.lens,
        [cam](MeshBuilder& m) { m.Cylinder(cam, cam - Z(0.0008), 0.0013, 10); });
  j.Add("wrist light", mt.band, [](MeshBuilder& m) {
    m.Box({0, 0.0075, 0.050}, {0.002, 0.0008, 0.003});
  });
  // Stops 0.0002 short of the jaw tips, which end at the end effector point.
  j.Add("grapple pin", mt.band,
        [](MeshBuilder& m) { m.Cylinder(Z(0.029), kEndEffector + Z(0.0002), 0.0015, 10); });
  return j;
}

}  // namespace

sim::MeshModel ArmMesh() {
  MeshBuilder builder;
  // The calls run left to right and yield 1 to 5. The third, named "end_effector", is what the
  // joints use as mt.dark.
  const Materials mt{builder.AddMaterial("boom", {0.92f, 0.92f, 0.9f}, 0.3f, 20),
                     builder.AddMaterial("joint", {0.55f, 0.56f, 0.58f}, 0.4f, 30),
                     builder.AddMaterial("end_effector", {0.13f, 0.13f, 0.14f}, 0.2f, 10),
                     builder.AddMaterial("band", {0.95f, 0.45f, 0.08f}, 0.1f, 5),
                     builder.AddMaterial("lens", {0.02f, 0.02f, 0.03f}, 0.9f, 60)};
  constexpr int kGroups = 112;
  // Null marks a group that no joint has claimed yet.
  std::array<const Piece*, kGroups> slot{};
  // The order of this list does not affect the mesh. The slots point into these vectors, so joints
  // must outlive the last build call and stay unchanged.
  const std::vector<Joint> joints = {
      Base(mt),          Root(mt),     Shoulder(mt), Elbow(mt), HorizontalWrist(mt),
      VerticalWrist(mt), WristRoll(mt)};
  for (const Joint& j : joints) {
    // Without this check a forgotten or extra piece would read past the end of a list or be
    // dropped silently.
    if (j.pieces.size() != j.groups.size())
      throw std::logic_error(j.name + ": " + std::to_string(j.pieces.size()) + " pieces for " +
                             std::to_string(j.groups.size()) + " groups");
    for (size_t i = 0; i < j.groups.size(); ++i) {
      // A reference, so the assignment below writes into the array. at() throws for an index of
      // 112 or more, and for a negative one, which the cast turns into a huge number.
      const Piece*& at = slot.at(static_cast<size_t>(j.groups[i]));
      if (at) throw std::logic_error("group " + std::to_string(j.groups[i]) + " assigned twice");
      at = &j.pieces[i];
    }
  }
  // Writing by group number makes a group's position in the mesh equal its index: the elbow
  // housing (53) comes between a shoulder cap (52) and the base plate (54). A hole would shift all
  // later groups, so it throws instead.
  for (int g = 0; g < kGroups; ++g) {
    if (!slot[g]) throw std::logic_error("group " + std::to_string(g) + " not assigned");
    builder.BeginGroup(slot[g]->label, slot[g]->material);
    slot[g]->build(builder);
  }
  return builder.Take();
}

}  // namespace meshgen
