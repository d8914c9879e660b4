// What the live page's 3-D scene is fed: the viewer's own page data (app/view/view_data.h)
// made from the world's present frame alone, as the page's header (layout, meshes, vessels
// and their scenes), made again when the list of vessels or a vessel's scene changes; then
// each frame as a row of that layout and the vessels' discrete values, which the page plays
// with the viewer's code (viewer/src/live_scene.js).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/trace/trace_reader.h"
#include "app/trace/trace_writer.h"
#include "app/trace/world_view.h"
#include "app/view/page_row.h"

namespace sim {
class World;
}

namespace app {

struct LiveSnapshot;

// The resolution a live frame's row keeps: a change finer than this is not sent.
constexpr PageChannelSteps kLiveRowSteps{1e-4, 1e-6, 1e-3, 1e-3, 1e-3};

class LiveSceneFeed {
 public:
  explicit LiveSceneFeed(std::filesystem::path meshDir) : meshDir_(std::move(meshDir)) {}

  // Fills the snapshot's scene, row, rowSteps and discrete from the world, in the order of
  // its vessels; prev (may be null) lends what has not changed.
  void Take(sim::World& world, const std::string& reference, LiveSnapshot& s,
            const LiveSnapshot* prev);
  // Mesh files that could not be read, since the last call.
  std::vector<std::string> TakeWarnings() { return std::move(warnings_); }

 private:
  bool NeedsHeader() const;
  void MakeHeader(double t, const std::string& reference);

  std::filesystem::path meshDir_;
  ArmReader arms_;
  std::vector<TraceVessel> traces_;            // this frame's, in the world's order
  std::vector<RecordedVessel> records_;        // the same as a player reads them
  std::vector<RecordedVessel> discreteShown_;  // the discrete values last made text
  std::vector<std::string> headerNames_;       // the vessels the header has, in its order
  std::vector<TraceScene> headerScenes_;
  std::vector<PageVesselSlots> slots_;
  size_t width_ = 0;
  std::shared_ptr<const std::string> header_;
  std::shared_ptr<const std::vector<double>> steps_;
  std::vector<std::string> warnings_;
};

}  // namespace app
