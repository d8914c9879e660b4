// The scenario document's ship list: each ship's key lines, trimmed, with their file lines,
// for as long as the document or a copy of it lives (the text they were read from may be
// gone by then).
#include "sim/files/scenario_document.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Line {
  std::string text;
  int line;
  bool operator==(const Line&) const = default;
};

std::vector<Line> LinesOf(const sim::ShipEntry& ship) {
  std::vector<Line> out;
  for (const sim::ScenarioLine& l : ship.lines) out.push_back({std::string(l.text), l.line});
  return out;
}

TEST(ScenarioDocument, ShipLinesOutliveTheTextAndTheDocumentTheyCameFrom) {
  std::optional<sim::ScenarioDocument> copy;
  {
    auto text = std::make_unique<std::string>(
        "BEGIN_SHIPS\n"
        "A:Cargo\n"
        "  STATUS Orbiting Earth\n"
        "\n"
        "\tRPOS 1 2 3  \n"
        "END\n"
        "B:Tug\n"
        "END\n"
        "C : Station\n"
        "  MYPLUGIN x\n"
        "END\n"
        "END_SHIPS\n");
    auto original =
        std::make_unique<sim::ScenarioDocument>(sim::ScenarioDocument::Parse(*text, "s.scn"));
    text.reset();
    copy = *original;
    original.reset();
  }
  const std::vector<sim::ShipEntry>& ships = copy->Ships();
  ASSERT_EQ(ships.size(), 3u);
  EXPECT_EQ(ships[0].name, "A");
  EXPECT_EQ(LinesOf(ships[0]),
            (std::vector<Line>{{"STATUS Orbiting Earth", 3}, {"RPOS 1 2 3", 5}}));
  EXPECT_EQ(ships[1].name, "B");
  EXPECT_TRUE(LinesOf(ships[1]).empty());
  EXPECT_EQ(ships[2].name, "C");
  EXPECT_EQ(ships[2].className, "Station");
  EXPECT_EQ(LinesOf(ships[2]), (std::vector<Line>{{"MYPLUGIN x", 10}}));
}

}  // namespace
