// Handles of deleted vessels and points are recognised as stale and never followed.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/host.h"
#include "sim/base/diagnostics.h"
#include "sim/world/attachment_graph.h"
#include "sim/world/thruster.h"
#include "tests/support/sim_fixture.h"

namespace {

using simtest::SimHarness;

// Keeps handles past the life of what they named, or passes them to the wrong world or vessel, and
// checks that World, the attachment graph, the oapi functions and the VESSEL methods answer with
// null, false, zero or empty text. The oapi functions take no world and work on the current one,
// which the newest harness provides. The last test covers lookup by name, which has to follow
// creation and deletion in the same way.
TEST(SimHandles, DeletedVesselIsGoneForEveryCall) {
  SimHarness h;
  sim::World& w = h.World();
  sim::Vessel& cargo = w.CreateVessel("Box", "Cargo");
  sim::Vessel& tug = w.CreateVessel("Tug1", "Tug");
  // The handles are taken now because the cargo reference dangles once the vessel is deleted;
  // after that only these copies are used.
  OBJHANDLE gone = cargo.Handle();
  ATTACHMENTHANDLE gonePoint = cargo.Points(true)[0]->handle;
  THRUSTER_HANDLE goneThruster = cargo.ThrusterAt(0)->Handle();
  // Joined first, so that the deletion also has to free the tug's side of the attachment, which is
  // checked at the end.
  ASSERT_TRUE(w.Attachments().Attach(tug, cargo, tug.Points(false)[0]->handle, gonePoint));

  ASSERT_TRUE(w.DeleteVessel(gone));

  EXPECT_EQ(w.Find(gone), nullptr);
  EXPECT_FALSE(w.DeleteVessel(gone));
  EXPECT_FALSE(oapiIsVessel(gone));
  EXPECT_EQ(oapiGetVesselInterface(gone), nullptr);
  EXPECT_EQ(oapiGetMass(gone), 0.0);
  EXPECT_EQ(oapiGetVesselCount(), 1u);

  VESSEL4 ghost(gone);  // an interface object left holding the stale handle
  EXPECT_STREQ(ghost.GetName(), "");
  EXPECT_EQ(ghost.GetMass(), 0.0);
  EXPECT_EQ(ghost.AttachmentCount(true), 0u);
  EXPECT_EQ(ghost.GetThrusterCount(), 0u);
  EXPECT_EQ(ghost.GetThrusterMax(goneThruster), 0.0);
  EXPECT_EQ(ghost.CreateAttachment(false, _V(0, 0, 0), _V(0, 0, 1), _V(0, 1, 0), "X"), nullptr);
  // These return nothing to check; the test is that they come back without touching a vessel.
  ghost.AddForce(_V(1, 0, 0), _V(0, 0, 0));
  ghost.SetEmptyMass(5);

  VESSEL* t = tug.Interface();
  EXPECT_EQ(t->GetAttachmentStatus(tug.Points(false)[0]->handle), nullptr);  // detached
  EXPECT_EQ(t->GetAttachmentId(gonePoint), std::string());
  EXPECT_FALSE(t->AttachChild(gone, tug.Points(false)[0]->handle, gonePoint));
  EXPECT_EQ(w.Attachments().Resolve(gonePoint), nullptr);
}

TEST(SimHandles, ReusedSlotGetsNewGeneration) {
  SimHarness h;
  sim::World& w = h.World();
  OBJHANDLE first = w.CreateVessel("A", "Cargo").Handle();
  ATTACHMENTHANDLE firstPoint = w.Find(first)->Points(true)[0]->handle;
  w.DeleteVessel(first);
  sim::Vessel& second = w.CreateVessel("B", "Cargo");

  // Were the two handles equal, a holder of A's old handle would reach B without noticing.
  EXPECT_NE(second.Handle(), first);
  EXPECT_NE(second.Points(true)[0]->handle, firstPoint);
  EXPECT_EQ(w.Find(first), nullptr);
  EXPECT_EQ(w.Find(second.Handle()), &second);
  EXPECT_EQ(w.Attachments().Resolve(firstPoint), nullptr);
  EXPECT_EQ(oapiGetVesselByName("A"), nullptr);
  EXPECT_EQ(oapiGetVesselByName("b"), second.Handle());
}

TEST(SimHandles, HandlesOfAnotherWorldAreForeign) {
  // Both worlds live at once, and each makes the same first vessel, so handles that only counted
  // within a world would come out equal.
  SimHarness older;
  OBJHANDLE oldHandle = older.World().CreateVessel("A", "Cargo").Handle();
  SimHarness newer;  // current from here on
  sim::Vessel& same = newer.World().CreateVessel("A", "Cargo");
  EXPECT_EQ(newer.World().Find(oldHandle), nullptr);
  EXPECT_NE(same.Handle(), oldHandle);
  EXPECT_FALSE(oapiIsVessel(oldHandle));
}

TEST(SimHandles, ThrusterHandleIsCheckedAgainstItsVessel) {
  SimHarness h;
  sim::Vessel& tug = h.World().CreateVessel("Tug1", "Tug");
  sim::Vessel& cargo = h.World().CreateVessel("Box", "Cargo");
  THRUSTER_HANDLE main = tug.Interface()->GetThrusterHandleByIndex(0);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(tug.Interface()->GetThrusterMax(main), 20000.0);
  // The handle is valid, but for the tug, so the cargo has to refuse it and not report the tug's
  // 20000.
  EXPECT_EQ(cargo.Interface()->GetThrusterMax(main), 0.0);
  EXPECT_EQ(cargo.Interface()->GetThrusterLevel(main), 0.0);
  EXPECT_EQ(tug.Interface()->GetThrusterHandleByIndex(tug.ThrusterCount()), nullptr);
  // An address inside a thruster is no thruster.
  THRUSTER_HANDLE inside = reinterpret_cast<THRUSTER_HANDLE>(reinterpret_cast<char*>(main) + 8);
  // Eight bytes in, the address still lies within the tug's thrusters, so a range check alone
  // would accept it; it must also fall on the start of one.
  EXPECT_EQ(tug.Interface()->GetThrusterMax(inside), 0.0);
  EXPECT_EQ(tug.Interface()->GetThrusterLevel(inside), 0.0);
  // The last thruster is found; addresses just before the first and just past the last,
  // and null, are none.
  const size_t n = tug.ThrusterCount();
  // With no thrusters, n - 1 would wrap round to a huge unsigned index.
  ASSERT_GE(n, 1u);
  THRUSTER_HANDLE last = tug.Interface()->GetThrusterHandleByIndex(static_cast<DWORD>(n - 1));
  // A level other than 0 tells a thruster that was found from the 0.0 a refused handle gives.
  tug.SetThrusterLevel(n - 1, 0.75);
  EXPECT_EQ(tug.Interface()->GetThrusterLevel(last), 0.75);
  // A whole thruster's size keeps the address on an element boundary, so here only the bounds can
  // rule it out.
  const std::uintptr_t size = sizeof(sim::Thruster);
  for (THRUSTER_HANDLE none :
       {reinterpret_cast<THRUSTER_HANDLE>(reinterpret_cast<std::uintptr_t>(last) + size),
        reinterpret_cast<THRUSTER_HANDLE>(reinterpret_cast<std::uintptr_t>(main) - size),
        static_cast<THRUSTER_HANDLE>(nullptr)}) {
    EXPECT_EQ(tug.Interface()->GetThrusterLevel(none), 0.0);
    EXPECT_EQ(tug.Interface()->GetThrusterMax(none), 0.0);
  }
}

TEST(SimNames, FoundWithoutRegardToCaseAndFreedWhenTheirVesselGoes) {
  SimHarness h;
  sim::World& w = h.World();
  sim::Vessel& alpha = w.CreateVessel("Alpha", "Cargo");
  sim::Vessel& alpha2 = w.CreateVessel("ALPHA2", "Cargo");
  sim::Vessel& spaced = w.CreateVessel("alpha 3", "Cargo");
  // Only case is ignored: a prefix, a missing space and a trailing space each find nothing.
  const struct {
    const char* name;
    sim::Vessel* found;
  } lookups[] = {{"alpha", &alpha}, {"ALPHA", &alpha},   {"Alpha2", &alpha2}, {"ALPHA 3", &spaced},
                 {"alph", nullptr}, {"alpha3", nullptr}, {"", nullptr},       {"Alpha ", nullptr}};
  for (const auto& l : lookups) {
    EXPECT_EQ(w.FindByName(l.name), l.found) << l.name;
    EXPECT_EQ(oapiGetVesselByName(l.name), l.found ? l.found->Handle() : nullptr) << l.name;
  }
  EXPECT_THROW(w.CreateVessel("aLpHa", "Cargo"), sim::InputError);

  ASSERT_TRUE(w.DeleteVessel(alpha.Handle()));
  EXPECT_EQ(w.FindByName("Alpha"), nullptr);
  EXPECT_EQ(w.FindByName("alpha2"), &alpha2);
  sim::Vessel& again = w.CreateVessel("ALPHA", "Cargo");
  EXPECT_EQ(w.FindByName("alpha"), &again);
  // With Alpha gone, ALPHA2 and alpha 3 hold indices 0 and 1, so the new vessel is at 2.
  EXPECT_EQ(w.VesselAt(2), &again) << "a new vessel comes last in index order";
}

}  // namespace
