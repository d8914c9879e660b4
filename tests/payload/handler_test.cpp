// The payload handler on its own, bound to a plain vessel as its arm: the grapple checks and
// their limits at every scale, grapple, release and a refused grapple, the mass on the core
// ship, the thrust transfer, the status lines, the grapple again after a load, and vessels
// that leave while they are held or looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "payload/payload_events.h"
#include "sim/visual/vessel_visual.h"
#include "sim/world/attachment.h"
#include "tests/support/payload_scene.h"

namespace {

using payloadtest::PayloadScene;
using payloadtest::ShipSpec;

// `lines` is handed on verbatim as extra state text for the vessel, so it brings its own indent
// and line end, as in "  ATTACHED 0:0,BERTH\n". `arot` is in degrees.
ShipSpec Ship(std::string name, std::string cls, VECTOR3 pos, std::string lines = "",
              VECTOR3 arot = {0, 0, 0}) {
  return {std::move(name), std::move(cls), pos, arot, std::move(lines)};
}

// A free core ship far away, the arm's vessel at the origin, and a 2 x 2 x 3 m cargo box
// whose -x face lies `gap` metres from the end effector at the origin.
std::vector<ShipSpec> CargoAt(double gap) {
  // The box is 2 m wide in x, so its centre sits 1.0 m beyond the face: a gap of 0.3 puts it at x
  // = 1.3. DOCKEE is 500 m off, so it stays available for docking without being nearer than the
  // cargo.
  return {Ship("Core", "Holder", {-60, 0, 0}), Ship("Own", "Holder", {0, 0, 0}),
          Ship("CARGO", "Block", {1.0 + gap, 0, 0}), Ship("DOCKEE", "Block", {0, 0, -500})};
}

// Searches at once instead of waiting for a Step, then reads the last status line, which holds the
// reason for a refusal or is empty. The name is checked first, because a message about some other
// vessel would prove nothing about the cargo.
std::string CheckMessage(PayloadScene& scene) {
  scene.Handler().FindClosestObject(true);
  EXPECT_STREQ(scene.Handler().ClosestName(), "CARGO");
  return scene.Handler().StatusLine(4);
}

// Gives the VESSEL side of a simulated vessel, for the mass and attachment calls that go through
// that interface. The other state is set directly on sim::Vessel.
const VESSEL& Iface(PayloadScene& scene, const char* name) {
  return *scene.Vessel(name).Interface();
}

// ---- the checks ------------------------------------------------------------------------

struct CheckCase {
  // Printed with a failed expectation, since the cases share the same lines of code.
  const char* what;
  double gap;  // m from the end effector to the cargo's surface
  std::function<void(PayloadScene&)> setup;
  const char* message;  // "" when the cargo may be grappled
};

// Each limit is tried on both sides, and pairs of broken limits show which check speaks first.
// Distance comes before mass, mass before spin, and speed before docking. The grapple distance
// itself is already refused, while mass, spin and speed are still accepted exactly at their
// limits.
TEST(GrappleChecks, MessagesInTheirOrderWithTheirBoundaries) {
  auto mass = [](double kg) {
    return [kg](PayloadScene& s) { Iface(s, "CARGO").SetEmptyMass(kg); };
  };
  auto spin = [](double rate) {
    return [rate](PayloadScene& s) { s.Vessel("CARGO").SetAngularVel({0, rate, 0}); };
  };
  auto speed = [](double v) {
    return [v](PayloadScene& s) { s.Vessel("CARGO").SetGlobalVel({0, 0, v}); };
  };
  auto docked = [](PayloadScene& s) {
    // A failed ASSERT leaves this lambda, not the test around it, so the case would still run on
    // with an undocked cargo and then fail on its message.
    ASSERT_TRUE(s.World().Dock(s.Handle("CARGO"), 0, s.Handle("DOCKEE"), 0));
  };
  // Applies two setups to one scene, so that two checks would fail and the message shows which of
  // them is reported.
  auto both = [](auto a, auto b) {
    return [a, b](PayloadScene& s) {
      a(s);
      b(s);
    };
  };
  const CheckCase cases[] = {
      {"just inside the grapple distance", 0.4999, [](PayloadScene&) {}, ""},
      {"exactly at the grapple distance", 0.5, [](PayloadScene&) {}, "too far"},
      {"125000 kg", 0.3, mass(125000.0), ""},
      {"125000.1 kg", 0.3, mass(125000.1), "too heavy (>125.00t)"},
      {"spinning at the limit", 0.3, spin(0.5), ""},
      {"spinning faster", 0.3, spin(0.5001), "too fast rotation"},
      {"too heavy and spinning", 0.3, both(mass(2e5), spin(3.0)), "too heavy (>125.00t)"},
      {"moving at the limit", 0.3, speed(2.0), ""},
      {"moving faster", 0.3, speed(2.001), "too fast object"},
      {"docked", 0.3, docked, "object is docked"},
      {"docked and too fast", 0.3, both(docked, speed(5.0)), "too fast object"},
      {"too far and too heavy", 0.7, mass(2e5), "too far"},
  };
  for (const CheckCase& c : cases) {
    // Each case builds its own scene, so a mass, spin or docking from one case can't leak into the
    // next.
    PayloadScene scene(CargoAt(c.gap));
    c.setup(scene);
    EXPECT_EQ(CheckMessage(scene), c.message) << c.what;
    // The message and the flag have to agree: an empty message means the grapple is allowed, and a
    // text means it is refused.
    EXPECT_EQ(scene.Handler().GrappleAllowed(), c.message[0] == '\0') << c.what;
  }
}

struct ScaleCase {
  double s;
  double distance, speed, rate, mass, range;  // limits worked out from the scale rules
  // Null where just the start "too heavy" is compared and the printed number is left open.
  const char* heavy;                          // the mass message
};

TEST(GrappleChecks, LimitsGrowWithTheScale) {
  // Below scale 1 the distance is 0.5 * s and the mass limit 125000 * s / 4, so 0.999 gives
  // 31218.75 kg and the limit jumps to 125000 kg at 1. From 1 up, mass and range grow in
  // proportion, while distance, speed and rate run linearly to their values at 1000: at 10 the
  // distance is 0.5 + 9 * 59.5 / 999 = 1.036 m. Speed, rate and range don't shrink below 1.
  const ScaleCase cases[] = {
      {0.4, 0.2, 2.0, 0.5, 12500.0, 100.0, "too heavy (> 12.50t)"},
      {0.5, 0.25, 2.0, 0.5, 15625.0, 100.0, nullptr},
      {0.999, 0.4995, 2.0, 0.5, 31218.75, 100.0, nullptr},
      {1.0, 0.5, 2.0, 0.5, 125000.0, 100.0, "too heavy (>125.00t)"},
      {10.0, 1.036036036036036, 10.99099099099099, 0.5855855855855856, 1.25e6, 1000.0,
       "too heavy (>1250.00t)"},
      {1000.0, 60.0, 1000.0, 10.0, 1.25e8, 1e5, "too heavy (>125000.00t)"},
  };
  // One part in a million to either side of a limit: close enough to pin the value, yet wide
  // enough that rounding in the positions doesn't decide the result.
  constexpr double kIn = 1.0 - 1e-6, kOut = 1.0 + 1e-6;
  for (const ScaleCase& c : cases) {
    const std::string at = "scale " + std::to_string(c.s);
    PayloadScene scene(CargoAt(0.0));
    scene.Handler().SetScale(c.s);
    sim::Vessel& cargo = scene.Vessel("CARGO");
    // Kept before the first check, because each check overwrites the cargo's empty mass and the
    // later ones need the ordinary mass back.
    const double mass = cargo.Shape().emptyMass;
    // The cargo `gap` from the end effector, with the mass, spin and speed given.
    auto check = [&](double gap, double kg, double spin, double speed) {
      // All four quantities are set on each call, so a value that broke a limit in the previous
      // check is gone in this one.
      cargo.SetGlobalPos({1.0 + gap, 0, 0});
      cargo.Shape().emptyMass = kg;
      cargo.SetAngularVel({spin, 0, 0});
      cargo.SetGlobalVel({0, speed, 0});
      return CheckMessage(scene);
    };
    // Half the permitted distance keeps the distance check quiet while mass, spin and speed are
    // tried. A fixed gap wouldn't do, as the limit runs from 0.2 m to 60 m.
    const double gap = c.distance / 2;
    EXPECT_EQ(check(c.distance * kIn, mass, 0, 0), "") << at;
    EXPECT_EQ(check(c.distance * kOut, mass, 0, 0), "too far") << at;
    EXPECT_EQ(check(gap, c.mass, 0, 0), "") << at;
    const std::string heavy = check(gap, c.mass * kOut, 0, 0);
    EXPECT_EQ(heavy.rfind("too heavy", 0), 0u) << at;
    if (c.heavy) {
      EXPECT_EQ(heavy, c.heavy) << at;
    }
    EXPECT_EQ(check(gap, mass, c.rate * kIn, 0), "") << at;
    EXPECT_EQ(check(gap, mass, c.rate * kOut, 0), "too fast rotation") << at;
    EXPECT_EQ(check(gap, mass, 0, c.speed * kIn), "") << at;
    EXPECT_EQ(check(gap, mass, 0, c.speed * kOut), "too fast object") << at;

    // The search range: a single-vertex vessel is measured by its origin distance.
    PayloadScene far({Ship("Core", "Holder", {-1e7, 0, 0}), Ship("Own", "Holder", {0, 0, 0}),
                      Ship("DOT", "Dot", {0, 0, 0})});
    far.Handler().SetScale(c.s);
    // At scale 1 the range is 100 m, so the dot is found at 99.9999 m and not at 100.0001 m. The
    // core ship is 1e7 m away, well outside even the widest range of 1e5 m.
    for (const auto& [factor, found] : {std::pair{kIn, true}, std::pair{kOut, false}}) {
      far.Vessel("DOT").SetGlobalPos({0, c.range * factor, 0});
      far.Handler().FindClosestObject(true);
      EXPECT_EQ(far.Handler().ClosestObject() != nullptr, found) << at << " range x" << factor;
    }
  }
}

// ---- grapple and release ---------------------------------------------------------------

// The cargo hangs on a berth 4 m up; the end effector waits 0.3 m below the cargo.
std::vector<ShipSpec> BerthedCargo() {
  return {Ship("Core", "Holder", {-60, 0, 0}), Ship("Own", "Holder", {0, 0, 0}),
          Ship("BERTH", "Holder", {0, 5, 0}),
          Ship("CARGO", "Block", {0, 0, 0}, "  ATTACHED 0:0,BERTH\n")};
}
constexpr VECTOR3 kBelowCargo{0.5, 2.7, 0.0};  // Own's frame: the cargo's lower face is at y = 3

// Counts instead of just looking for one, so that a point left over from an earlier grapple shows
// up as a 2.
int PointsNamed(const sim::Vessel& v, const std::string& id) {
  int n = 0;
  for (const auto& p : v.Points(true)) n += p->id == id;
  return n;
}

void ExpectNear(const VECTOR3& a, const VECTOR3& b, double tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Follows one cargo through grapple, release and a second grapple. The attachment point PL_PNT is
// made for the grapple and has to go with the release, or the cargo would collect another one each
// time it is picked up.
TEST(Grapple, HoldsTheCargoWhereItWasAndReleaseLetsItGoWithoutItsPoint) {
  PayloadScene scene(BerthedCargo());
  scene.SetEndEffector(kBelowCargo);
  PayloadHandler& h = scene.Handler();
  sim::Vessel& cargo = scene.Vessel("CARGO");
  const VECTOR3 before = cargo.GlobalPos();
  // The grapple command works on the object found by the last search, so a Step has to come before
  // it.
  h.Step(0.1, true);
  ASSERT_TRUE(h.GrappleAllowed()) << h.StatusLine(4);
  EXPECT_NEAR(h.ClosestDistance(), 0.3, 1e-12);

  h.GrappleOrRelease();
  // Masked, because other event bits may be set in the same value.
  EXPECT_EQ(h.TakeEvents() & payload_event::COMMAND_DONE, payload_event::COMMAND_DONE);
  ASSERT_TRUE(h.HasPayload());
  EXPECT_STREQ(h.PayloadName(), "CARGO");
  EXPECT_EQ(h.ClosestObject(), nullptr);
  EXPECT_EQ(cargo.Parent(), &scene.Vessel("Own"));
  EXPECT_EQ(scene.Vessel("BERTH").Points(false)[0]->peer, nullptr) << "taken off the berth";
  ExpectNear(cargo.GlobalPos(), before, 1e-9, "held where it was");
  ASSERT_EQ(PointsNamed(cargo, "PL_PNT"), 1);
  // The new point is expected at the end of the cargo's list, behind the points the vessel already
  // had.
  const sim::Attachment& point = *cargo.Points(true).back();
  // In the cargo's frame the lower face is 1 m below the centre and the end effector another 0.3 m
  // below that, hence y = -1.3.
  ExpectNear(point.pos, {0.0, -1.3, 0.0}, 1e-9, "PL_PNT at the end effector");
  ExpectNear(point.dir, {0, -1, 0}, 1e-12, "against GR_PNT's direction");
  ExpectNear(point.rot, {0, 0, 1}, 1e-12, "with its rotation");
  const ATTACHMENTHANDLE first = point.handle;

  h.GrappleOrRelease();
  EXPECT_FALSE(h.HasPayload());
  EXPECT_EQ(cargo.Parent(), nullptr);
  EXPECT_EQ(PointsNamed(cargo, "PL_PNT"), 0);
  // The grapple cleared the closest object, so a new search is made before the next command.
  h.Step(0.1, true);
  h.GrappleOrRelease();
  ASSERT_TRUE(h.HasPayload());
  ASSERT_EQ(PointsNamed(cargo, "PL_PNT"), 1);
  EXPECT_NE(cargo.Points(true).back()->handle, first) << "a new point";
}

// The checks pass here and the attachment itself fails, which the handler learns only when it
// tries. Afterwards the cargo must hang on the berth as before, without a spare PL_PNT, and the
// message must give the reason.
TEST(Grapple, RefusedByTheHostLeavesTheCargoOnItsBerthAndSaysSo) {
  std::vector<ShipSpec> ships = BerthedCargo();
  ships.push_back(Ship("PROBE", "DravnetProbe", {0, -30, 0}));
  PayloadScene scene(ships);
  scene.SetEndEffector(kBelowCargo);
  // Something the handler does not hold already hangs on GR_PNT: the host refuses another.
  const VESSEL& own = Iface(scene, "Own");
  // Attached through the arm vessel's own interface and not by a grapple command, so the handler
  // still counts itself as empty.
  ASSERT_TRUE(own.AttachChild(scene.Handle("PROBE"), scene.GrapplePoint(),
                              Iface(scene, "PROBE").GetAttachmentHandle(true, 0)));
  sim::Vessel& cargo = scene.Vessel("CARGO");
  const VECTOR3 before = cargo.GlobalPos();
  PayloadHandler& h = scene.Handler();
  h.Step(0.1, true);
  ASSERT_STREQ(h.ClosestName(), "CARGO");
  ASSERT_TRUE(h.GrappleAllowed()) << h.StatusLine(4);

  h.GrappleOrRelease();
  EXPECT_FALSE(h.HasPayload());
  EXPECT_STREQ(h.StatusLine(4), "can't attach");
  EXPECT_FALSE(h.GrappleAllowed());
  EXPECT_EQ(cargo.Parent(), &scene.Vessel("BERTH"));
  // Compares the points themselves and not just the parent, since a return to a different point of
  // the berth would also give the right parent.
  EXPECT_EQ(scene.Vessel("BERTH").Points(false)[0]->peer, cargo.Points(true)[0].get())
      << "on the same points as before";
  EXPECT_EQ(PointsNamed(cargo, "PL_PNT"), 0);
  ExpectNear(cargo.GlobalPos(), before, 1e-9, "not moved");
  EXPECT_EQ(scene.Vessel("PROBE").Parent(), &scene.Vessel("Own"));
}

TEST(Grapple, NothingHappensWithoutAClosestObjectOrAfterFailedChecks) {
  // At the default scale the grapple distance is 0.5 m, so both gaps are too large. COMMAND_DONE
  // is still raised: it says that the command was dealt with, not that something was grappled.
  for (double gap : {0.7, 50.0}) {
    PayloadScene scene(CargoAt(gap));
    PayloadHandler& h = scene.Handler();
    h.Step(0.1, true);
    h.GrappleOrRelease();
    EXPECT_FALSE(h.HasPayload()) << gap;
    EXPECT_EQ(scene.Vessel("CARGO").Parent(), nullptr) << gap;
    EXPECT_EQ(h.TakeEvents() & payload_event::COMMAND_DONE, payload_event::COMMAND_DONE)
        << "the command is done all the same";
  }
}

// The handler still remembers the cargo from the Step when the command arrives. It must notice
// that the vessel has gone before using it, and the next search must not bring it back.
TEST(Grapple, AClosestObjectDeletedBeforeTheCommandIsNotTouched) {
  PayloadScene scene(CargoAt(0.2));
  PayloadHandler& h = scene.Handler();
  h.Step(0.1, true);
  ASSERT_TRUE(h.GrappleAllowed());
  scene.World().DeleteVessel(scene.Handle("CARGO"));
  h.GrappleOrRelease();
  EXPECT_FALSE(h.HasPayload());
  h.Step(0.1, true);
  EXPECT_EQ(h.ClosestObject(), nullptr);
}

// ---- mass, load factor and a payload that goes ------------------------------------------

TEST(PayloadMass, WeighsOnTheCoreShipWhileHeldAndLeavesWithThePayload) {
  // Three ways to lose a payload: by command, by deletion of the vessel, and by a detach the
  // handler had no part in. All three must give the core ship its own mass back, and the last two
  // are also reported as PAYLOAD_LOST.
  for (const char* how : {"released", "deleted", "detached by someone else"}) {
    PayloadScene scene(CargoAt(0.2));
    PayloadHandler& h = scene.Handler();
    const VESSEL& core = Iface(scene, "Core");
    const double empty = core.GetEmptyMass();
    h.Step(0.1, true);
    h.GrappleOrRelease();
    // Reading the events also clears them, so what is read later belongs to later steps.
    h.TakeEvents();
    h.Step(0.1, true);
    EXPECT_DOUBLE_EQ(core.GetEmptyMass(), empty + 800.0) << how;
    // The load factor is payload mass over the mass limit at this scale: 800 / 125000 = 0.0064.
    EXPECT_DOUBLE_EQ(h.LoadFactor(), 800.0 / 125000.0) << how;
    if (std::string(how) == "released") {
      h.GrappleOrRelease();
    } else if (std::string(how) == "deleted") {
      scene.World().DeleteVessel(scene.Handle("CARGO"));
    } else {
      Iface(scene, "Own").DetachChild(scene.GrapplePoint(), 0.0);
    }
    // Emptied once more before the Step, so a PAYLOAD_LOST seen below was raised by that Step.
    h.TakeEvents();
    h.Step(0.1, true);
    EXPECT_FALSE(h.HasPayload()) << how;
    EXPECT_DOUBLE_EQ(core.GetEmptyMass(), empty) << how;
    EXPECT_DOUBLE_EQ(h.LoadFactor(), 0.0) << how;
    EXPECT_STREQ(h.PayloadName(), "") << how;
    const bool lost = std::string(how) != "released";
    EXPECT_EQ((h.TakeEvents() & payload_event::PAYLOAD_LOST) != 0, lost) << how;
    // The deleted cargo can't be asked for its points, so this is checked where the vessel still
    // exists.
    if (std::string(how) == "detached by someone else") {
      EXPECT_EQ(PointsNamed(scene.Vessel("CARGO"), "PL_PNT"), 0) << "its point went with it";
    }
  }
}

// RemovePayloadMass takes the payload's 800 kg off the core ship without letting go of the
// payload. The next Step puts it back once, so a caller needs no call to undo it.
TEST(PayloadMass, RemovedForASaveAndBackWithTheNextStep) {
  PayloadScene scene(CargoAt(0.2));
  PayloadHandler& h = scene.Handler();
  const VESSEL& core = Iface(scene, "Core");
  const double empty = core.GetEmptyMass();
  h.Step(0.1, true);
  h.GrappleOrRelease();
  h.Step(0.1, true);
  h.RemovePayloadMass();
  EXPECT_DOUBLE_EQ(core.GetEmptyMass(), empty);
  h.Step(0.1, true);
  EXPECT_DOUBLE_EQ(core.GetEmptyMass(), empty + 800.0);
}

// ---- thrust ----------------------------------------------------------------------------

struct ThrustCase {
  const char* what;
  VECTOR3 pusherRot, coreRot;  // AROT, deg
  // When set, the force has to arrive at that vessel, because the core ship is then only a part of
  // the attached tree.
  bool coreOnRoot;             // the core ship hangs on a vessel of its own
};

// The payload's thrust is passed on as a force at a point, so position and both orientations
// matter. The turned cases would expose a swapped frame or a wrong lever arm that the aligned one
// hides.
TEST(ThrustTransfer, ThePayloadsThrustPushesTheRootOfTheCoreShipsTree) {
  const ThrustCase cases[] = {
      {"aligned", {0, 0, 0}, {0, 0, 0}, false},
      {"turned", {20, -35, 60}, {-10, 50, 5}, false},
      {"core ship on another vessel", {20, -35, 60}, {0, 0, 0}, true},
  };
  for (const ThrustCase& c : cases) {
    PayloadScene scene({Ship("ROOT", "Holder", {-60, 0, 0}, "", {30, 40, 50}),
                        Ship("Core", "Holder", {-70, 0, 0},
                             c.coreOnRoot ? "  ATTACHED 0:0,ROOT\n" : "", c.coreRot),
                        Ship("Own", "Holder", {0, 0, 0}),
                        Ship("PUSHER", "Pusher", {0, 0, 5}, "", c.pusherRot)});
    sim::Vessel& pusher = scene.Vessel("PUSHER");
    // The end effector 0.2 m below the pusher's lower face, in the pusher's frame.
    scene.SetEndEffector(mul(pusher.Rotation(), {0, -1.2, 0}) + pusher.GlobalPos());
    PayloadHandler& h = scene.Handler();
    h.Step(0.1, true);
    h.GrappleOrRelease();
    ASSERT_TRUE(h.HasPayload()) << c.what << ": " << h.StatusLine(4);
    // Half thrust gives the 1000 N used below, so the engine's full thrust is 2000 N.
    pusher.SetThrusterLevel(0, 0.5);

    sim::Vessel& target = scene.Vessel(c.coreOnRoot ? "ROOT" : "Core");
    sim::Vessel& core = scene.Vessel("Core");
    // Cleared just before the Step, so the sums read afterwards hold what this one Step added.
    target.ClearForces();
    core.ClearForces();
    h.Step(0.1, true);
    // Worked out here: 1000 N along the pusher's +z, at its engine, in the target's frame.
    const MATRIX3 rt = target.Rotation();
    const VECTOR3 forceGlobal = mul(pusher.Rotation(), {0, 0, 1000.0});
    const VECTOR3 atGlobal = mul(pusher.Rotation(), {0.3, 0.2, -1.5}) + pusher.GlobalPos();
    const VECTOR3 force = tmul(rt, forceGlobal);
    // The engine's position relative to the target's origin, turned into the target's frame as the
    // force was. Both have to be in the same frame for the cross product.
    const VECTOR3 at = tmul(rt, atGlobal - target.GlobalPos());
    ExpectNear(target.Force(), force, 1e-9, std::string(c.what) + ": force");
    // The tolerance is wider than for the force, because a lever arm of some 60 m multiplies its
    // rounding error.
    ExpectNear(target.Torque(), crossp(at, force), 1e-7, std::string(c.what) + ": torque");
    if (c.coreOnRoot) ExpectNear(core.Force(), {0, 0, 0}, 0.0, "none on the attached core ship");
    if (std::string(c.what) == "aligned") ExpectNear(force, {0, 0, 1000.0}, 1e-9, "along +z");

    // A level changed while held pushes with the new level from the next step on.
    pusher.SetThrusterLevel(0, -0.25);
    target.ClearForces();
    h.Step(0.1, true);
    // -0.25 of 2000 N is -500 N, which is -0.5 times the first force. The level is therefore read
    // anew at each Step and not kept from the grapple.
    ExpectNear(target.Force(), force * -0.5, 1e-9, std::string(c.what) + ": new level");

    h.GrappleOrRelease();
    target.ClearForces();
    h.Step(0.1, true);
    ExpectNear(target.Force(), {0, 0, 0}, 0.0, std::string(c.what) + ": after release");
  }
}

// ---- status lines -----------------------------------------------------------------------

TEST(StatusLines, DescribeThePayloadOrTheClosestObjectOrNothing) {
  PayloadScene scene(CargoAt(0.421));
  PayloadHandler& h = scene.Handler();
  auto lines = [&] {
    std::vector<std::string> out;
    // Copied into strings, so that the lines can be compared as a whole and a later Step can't
    // change them.
    for (int i = 0; i < 5; ++i) out.push_back(h.StatusLine(i));
    return out;
  };
  using Lines = std::vector<std::string>;
  h.Step(0.1, true);
  EXPECT_EQ(lines(), (Lines{"CARGO", "mass   800 kg", "distance 0.42 m", "", ""}));
  scene.Vessel("CARGO").SetGlobalPos({1.7, 0, 0});
  h.Step(0.1, true);
  EXPECT_EQ(lines(),
            (Lines{"CARGO", "mass   800 kg", "distance 0.70 m", "can't grapple", "too far"}));
  // With false as the second argument the closest object is dropped, although the cargo hasn't
  // moved.
  h.Step(0.1, false);
  EXPECT_EQ(lines(), (Lines{"no close objects", "", "", "", ""}));
  scene.Vessel("CARGO").SetGlobalPos({1.2, 0, 0});
  h.Step(0.1, true);
  h.GrappleOrRelease();
  h.Step(0.1, true);
  // A held payload shows its name and mass but no distance, and the refusal lines are empty.
  EXPECT_EQ(lines(), (Lines{"CARGO", "mass   800 kg", "", "", ""}));
}

// Steps of 0.5 s reach exactly 2.0 s at frame 4, which isn't yet more than 2 s, so the first event
// comes at frame 5. The count then starts again from zero: carrying the extra 0.5 s over would
// bring the second event at frame 9 instead of 10.
TEST(StatusLines, AskTheDialogToRereadThemOnceThePeriodHasPassed) {
  PayloadScene scene(CargoAt(0.3));
  PayloadHandler& h = scene.Handler();
  std::vector<int> refreshedAt;
  for (int frame = 1; frame <= 12; ++frame) {
    h.Step(0.5, true);
    if (h.TakeEvents() & payload_event::STATUS_REFRESH) refreshedAt.push_back(frame);
  }
  EXPECT_EQ(refreshedAt, (std::vector<int>{5, 10})) << "when more than 2 s have passed";
}

// ---- grappled again after a load --------------------------------------------------------

// The arm on its core ship, the core ship on a carrier, the cargo on a berth, a mock-up.
std::vector<ShipSpec> RestoreScene() {
  return {Ship("H1", "Holder", {0, 20, 0}),
          Ship("Core", "Holder", {0, 0, 0}, "  ATTACHED 0:0,H1\n"),
          Ship("Own", "Holder", {0, 0, 0}, "  ATTACHED 0:0,Core\n"),
          Ship("BERTH", "Holder", {0, 5, 0}),
          Ship("CARGO", "Block", {0, 0, 0}, "  ATTACHED 0:0,BERTH\n"),
          Ship("MOCKUP", "VEXA_Mockup", {0, -5, 0}),
          Ship("Arm 2", "Block", {0, -9, 0})};
}

TEST(RestorePayload, GrapplesTheNamedVesselAgainOnTheSavedPoint) {
  PayloadScene scene(RestoreScene());
  PayloadHandler& h = scene.Handler();
  // The key is accepted in lower case, and the blanks around the name are not part of it.
  h.LoadState("cargo_name   CARGO  ");
  // Three vectors in the cargo's frame: position, direction and rotation of the point. LoadState
  // just keeps them, and the vessel is grappled by RestorePayload.
  h.LoadState("PL_POINT 0.25000 -1.30000 0.50000 0.00000 -1.00000 0.00000 0.00000 0.00000 1.00000");
  h.RestorePayload();
  ASSERT_TRUE(h.HasPayload());
  EXPECT_FALSE(h.GrappleAllowed());
  sim::Vessel& cargo = scene.Vessel("CARGO");
  EXPECT_EQ(cargo.Parent(), &scene.Vessel("Own"));
  EXPECT_EQ(scene.Vessel("BERTH").Points(false)[0]->peer, nullptr);
  const sim::Attachment& point = *cargo.Points(true).back();
  EXPECT_EQ(point.id, "PL_PNT");
  // Zero tolerance, since the point must be the saved one and not one worked out again from where
  // the end effector is now.
  ExpectNear(point.pos, {0.25, -1.3, 0.5}, 0.0, "the saved point");
}

// The whole text is tried as a name first, which finds "Arm 2", and then its first word, which
// finds CARGO in "CARGO and more". Nothing between the two is tried, so "Arm 2 and more" fails
// although "Arm 2" exists. No PL_POINT is loaded here, and the grapple works without one.
TEST(RestorePayload, ANameWithABlankAndOneWithTextAfterIt) {
  struct Case {
    const char* line;
    const char* grappled;  // null: nothing
  };
  const Case cases[] = {{"CARGO_NAME Arm 2", "Arm 2"},
                        {"CARGO_NAME CARGO and more", "CARGO"},  // the first word
                        {"CARGO_NAME Arm", nullptr},
                        {"CARGO_NAME Arm 2 and more", nullptr}};  // "Arm" names nothing
  for (const Case& c : cases) {
    PayloadScene scene(RestoreScene());
    PayloadHandler& h = scene.Handler();
    h.LoadState(c.line);
    h.RestorePayload();
    ASSERT_EQ(h.HasPayload(), c.grappled != nullptr) << c.line;
    if (c.grappled) {
      EXPECT_EQ(h.Payload(), scene.Handle(c.grappled)) << c.line;
    }
    // 11 is the length of "CARGO_NAME " with its blank, so the rest of the line is the name as it
    // was written.
    EXPECT_STREQ(h.PayloadName(), c.line + 11) << "kept as written: " << c.line;
  }
}

// A saved name bypasses the search, so the same exclusions have to hold here: the arm, its core
// ship, what that hangs on, and classes named like an arm. The point needs a direction and a
// rotation that are neither zero nor parallel, or they don't define an orientation.
TEST(RestorePayload, RefusesWhatTheSearchWouldNeverFindAndUnusablePoints) {
  struct Case {
    const char* what;
    const char* name;
    const char* point;
  };
  const char* good = "0 -1.3 0  0 -1 0  0 0 1";
  const Case cases[] = {
      {"the arm itself", "Own", good},
      {"its core ship", "Core", good},
      {"a vessel the core ship hangs on", "H1", good},
      {"a vessel of a class named like an arm", "MOCKUP", good},
      {"a zero direction", "CARGO", "0 -1.3 0  0 0 0  0 0 1"},
      {"a zero rotation", "CARGO", "0 -1.3 0  0 -1 0  0 0 0"},
      {"direction and rotation parallel", "CARGO", "0 -1.3 0  0 -1 0  0 2 0"},
  };
  for (const Case& c : cases) {
    PayloadScene scene(RestoreScene());
    PayloadHandler& h = scene.Handler();
    h.LoadState((std::string("CARGO_NAME ") + c.name).c_str());
    h.LoadState((std::string("PL_POINT ") + c.point).c_str());
    sim::Vessel& named = scene.Vessel(c.name);
    // Taken before the restore, as some of these vessels already hang on another one. A refusal
    // must leave that link alone, so a null parent isn't the right expectation for them.
    const sim::Vessel* parent = named.Parent();
    const size_t points = named.Points(true).size();
    h.RestorePayload();
    EXPECT_FALSE(h.HasPayload()) << c.what;
    EXPECT_STREQ(h.PayloadName(), c.name) << c.what << ": the name is kept";
    EXPECT_EQ(named.Parent(), parent) << c.what << ": left where it hangs";
    EXPECT_EQ(named.Points(true).size(), points) << c.what << ": no new point";
  }
}

// ---- the record ------------------------------------------------------------------------

// Without the display lines the record leaves status lines 1 to 4 empty and still says
// why the closest object may not be grappled.
TEST(PayloadRecord, WithoutTheDisplayLinesKeepsTheCheckMessage) {
  PayloadScene scene(CargoAt(5.0));
  PayloadHandler& h = scene.Handler();
  EXPECT_EQ(CheckMessage(scene), "too far");
  h.Step(0.1, true);
  VexaPayloadRecord all;
  h.FillRecord(all);
  EXPECT_STREQ(all.statusLines[0], "CARGO");
  EXPECT_STREQ(all.statusLines[2], "distance 5.00 m");
  EXPECT_STREQ(all.statusLines[4], "too far");
  VexaPayloadRecord some;
  // Filled with a non-zero pattern, so the empty lines below must have been written by FillRecord
  // and can't be zeros that were there before.
  std::memset(&some, 0xAB, sizeof some);
  h.FillRecord(some, false);
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(some.statusLines[i], "") << "line " << i + 1;
  EXPECT_STREQ(some.statusLines[4], "too far");
  EXPECT_STREQ(some.closestName, "CARGO");
  EXPECT_DOUBLE_EQ(some.closestDistance, 5.0);
}

// Filling the record is a pure read: however often it is called, it must not add the payload's
// mass again, drop the payload or use up pending events.
TEST(PayloadRecord, SaysWhatTheHandlerKnowsAndChangesNothing) {
  PayloadScene scene(CargoAt(0.3));
  PayloadHandler& h = scene.Handler();
  h.Step(0.1, true);
  VexaPayloadRecord r;
  h.FillRecord(r);
  EXPECT_EQ(r.hasPayload, 0);
  EXPECT_EQ(r.grappleNotAllowed, 0);
  EXPECT_EQ(r.highlightEnabled, 1);
  EXPECT_EQ(r.glowing, 1);
  EXPECT_STREQ(r.closestName, "CARGO");
  EXPECT_DOUBLE_EQ(r.closestDistance, 0.3);
  // The cargo's centre is at x = 1.3 and its near face 1 m closer, at 0.3.
  EXPECT_DOUBLE_EQ(r.closestPoint[0], 0.3);  // the cargo's face, arm frame
  EXPECT_STREQ(r.statusLines[2], "distance 0.30 m");

  h.GrappleOrRelease();
  h.Step(0.1, true);
  const double coreMass = Iface(scene, "Core").GetEmptyMass();
  // The same record is filled again, so the closest name from before the grapple has to be
  // overwritten with an empty one.
  for (int i = 0; i < 3; ++i) h.FillRecord(r);
  EXPECT_EQ(r.hasPayload, 1);
  EXPECT_STREQ(r.payloadName, "CARGO");
  EXPECT_STREQ(r.closestName, "");
  EXPECT_DOUBLE_EQ(r.addedMass, 800.0);
  EXPECT_EQ(r.glowing, 0);
  EXPECT_DOUBLE_EQ(Iface(scene, "Core").GetEmptyMass(), coreMass);
  EXPECT_TRUE(h.HasPayload());
  // The event from the grapple is still waiting after a Step and three records, since only
  // TakeEvents clears it.
  EXPECT_EQ(h.TakeEvents() & payload_event::COMMAND_DONE, payload_event::COMMAND_DONE);
}

}  // namespace
