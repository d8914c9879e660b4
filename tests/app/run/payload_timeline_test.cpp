// The timeline's payload lines, from the arm states the observer reads: the closest object
// and why it may not be grappled, grapples, releases and losses, the highlighting, and the
// core ship's mass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run/arm_observer.h"
#include "app/trace/arm_state.h"
#include "host/arm_record.h"

namespace {

// A test edits one arm state in place and calls Frame after each change. The observer remembers
// what it saw before, so the lines depend on the order of the frames, and one left out changes
// what the next reports.
class PayloadTimeline : public ::testing::Test {
 protected:
  // An on-line arm attached to its core ship, so the first frame has nothing to say of the ship.
  // Its 250000 kg are the mass that later changes are measured from.
  PayloadTimeline() {
    state.mainStatus = 2;
    state.coreName = "STATION";
    state.coreFound = state.coreAttached = true;
    state.coreMass = 250000.0;
    state.payload.highlightEnabled = true;
  }
  app::PayloadState& p() { return state.payload; }
  // The one status line the timeline quotes after "can't grapple".
  std::string& checkMessage() { return state.payload.statusLines[4]; }
  // The lines this frame added.
  std::vector<std::string> Frame() {
    // The timeline only grows here, so the entries from this index on are the ones this frame
    // added.
    const size_t before = timeline.Entries().size();
    observer.Observe(t, "VEXA1", state, timeline);
    t += 0.02;
    std::vector<std::string> out;
    for (size_t i = before; i < timeline.Entries().size(); ++i) {
      const std::string& text = timeline.Entries()[i].text;
      // rfind gives 0 when the text starts with the word and something else when it does not. A
      // line is thus kept only if it starts with none of the three, which drops the status, mode
      // and camera lines of the first frame.
      if (text.rfind("manipulator", 0) && text.rfind("control mode", 0) &&
          text.rfind("camera", 0)) {
        out.push_back(text);
      }
    }
    return out;
  }
  using Lines = std::vector<std::string>;
  app::ArmState state;
  app::ArmObserver observer;
  app::Timeline timeline;
  double t = 0;
};

TEST_F(PayloadTimeline, TheClosestObjectAndWhyItMayNotBeGrappled) {
  EXPECT_EQ(Frame(), Lines{});
  p().closestName = "CARGO1";
  p().closestDistance = 0.4249;
  checkMessage() = "too heavy (>125.00t)";
  // The distance is rounded to two decimals, 0.4249 to 0.42.
  EXPECT_EQ(Frame(), (Lines{"closest object CARGO1 at 0.42 m",
                            "can't grapple CARGO1: too heavy (>125.00t)"}));
  p().closestDistance = 0.41;
  EXPECT_EQ(Frame(), Lines{}) << "the same object and message: no news";
  checkMessage() = "too fast rotation";
  EXPECT_EQ(Frame(), Lines{"can't grapple CARGO1: too fast rotation"});
  checkMessage() = "";
  // A message that goes away brings no line of its own.
  EXPECT_EQ(Frame(), Lines{});
  p().closestName = "TUG";
  p().closestDistance = 3.0;
  checkMessage() = "too far";
  EXPECT_EQ(Frame(), (Lines{"closest object TUG at 3.00 m", "can't grapple TUG: too far"}));
  p().closestName = "";
  checkMessage() = "";
  EXPECT_EQ(Frame(), Lines{});
}

TEST_F(PayloadTimeline, GrappledReleasedAndLostWithTheCoreShipsMass) {
  // The observer must first see the arm empty-handed. A payload there in its very first frame is
  // reported as held, not as grappled.
  Frame();
  p().payloadName = "CARGO1";
  p().addedMass = 850.0;
  state.coreMass = 250850.0;
  EXPECT_EQ(Frame(), (Lines{"grappled CARGO1 (850 kg)", "core ship STATION mass 250850 kg"}));
  state.coreMass = 250850.3;
  EXPECT_EQ(Frame(), Lines{}) << "less than a kilogram";
  // The mass is compared with the frame before and not with the last one reported: 250851.2 is 1.2
  // kg above the reported 250850 but only 0.9 above 250850.3, so no line comes.
  state.coreMass = 250851.2;
  EXPECT_EQ(Frame(), Lines{}) << "0.9 kg: still less than a kilogram";
  // Exactly one kilogram above the last frame is enough for a line.
  state.coreMass = 250852.2;
  EXPECT_EQ(Frame(), Lines{"core ship STATION mass 250852 kg"}) << "a kilogram";
  p().payloadName = "";
  p().addedMass = 0.0;
  state.coreMass = 250000.0;
  EXPECT_EQ(Frame(), (Lines{"released CARGO1", "core ship STATION mass 250000 kg"}));
  p().payloadName = "TUG";
  p().addedMass = 4500.0;
  Frame();
  p().payloadName = "";
  // The name vanishes as in a release, and the raised count of losses is what makes it a loss. The
  // core ship's mass was left at 250000 throughout, so no mass line joins it.
  p().payloadsLost = 1;
  EXPECT_EQ(Frame(), Lines{"payload lost: TUG"});
}

TEST_F(PayloadTimeline, HighlightingSwitchedAndAPayloadHeldFromTheStart) {
  p().payloadName = "CARGO1";
  p().addedMass = 800.0;
  p().highlightEnabled = false;
  EXPECT_EQ(Frame(), (Lines{"holding CARGO1 (800 kg)", "highlighting off"}));
  p().highlightEnabled = true;
  EXPECT_EQ(Frame(), Lines{"highlighting on"});
  p().highlightEnabled = false;
  EXPECT_EQ(Frame(), Lines{"highlighting off"});
}

TEST(ArmStateFromRecord, ReadsThePayloadFieldsEvenUnterminatedText) {
  // Zeroed, so that the text fields not set below read as empty.
  VexaArmRecord r{};
  VexaPayloadRecord& p = r.payload;
  p.hasPayload = 1;
  std::snprintf(p.closestName, sizeof p.closestName, "CARGO 1");
  std::snprintf(p.payloadName, sizeof p.payloadName, "TUG");
  p.addedMass = 4500;
  p.payloadsLost = 2;
  std::snprintf(p.statusLines[4], sizeof p.statusLines[4], "too far");
  // Fills the array to its last byte, so the reader has to stop at the array's size. The result
  // must be exactly VEXA_STATUS_LINE_SIZE letters, with none cut off and nothing taken from the
  // field behind it.
  for (char& c : p.statusLines[0]) c = 'x';  // no terminator at all
  const app::PayloadState s = app::ArmStateFromRecord(r).payload;
  EXPECT_EQ(s.closestName, "CARGO 1");
  EXPECT_EQ(s.payloadName, "TUG");
  EXPECT_DOUBLE_EQ(s.addedMass, 4500);
  EXPECT_EQ(s.payloadsLost, 2u);
  EXPECT_EQ(s.statusLines[4], "too far");
  EXPECT_EQ(s.statusLines[0], std::string(VEXA_STATUS_LINE_SIZE, 'x'));
}

}  // namespace
