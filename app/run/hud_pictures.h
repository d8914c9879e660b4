// Pictures of the focus vessel's head-up display taken during a run: at the times given
// with --at (or at the end of the run) into the --hud-png file, whose "%t" becomes the
// time, and wherever a script's "hud png FILE" asks. A picture shows the frame in which
// its time falls, drawn over a dark background. Taking one changes nothing in the run:
// the HUD is drawn every frame; a picture only paints that frame's calls as well.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/run/run_options.h"

namespace sim {
class World;
class HudCanvas;
}  // namespace sim

namespace app {

class Timeline;

class HudPictures {
 public:
  // With no times, the picture is of the run's last frame. Throws UsageError for a time
  // past the latest end of the run (s).
  HudPictures(std::optional<std::filesystem::path> pattern, std::vector<double> times,
              double runEnd);

  // A picture of the coming frame asked for by a script line ("s.vxs:4").
  void AddFromScript(std::filesystem::path file, std::string where);
  // Before a frame that ends at frameEnd (s): has the world paint it when a picture is due.
  // Nearly every frame has none: its lists are left as they are.
  void BeforeFrame(sim::World& world, double frameEnd) {
    if (scripted_.empty() && (next_ == times_.size() || times_[next_] > frameEnd + kTimeSlack)) {
      due_.clear();
      return;
    }
    TakeDue(world, frameEnd);
  }
  // After that frame: writes the pictures that were due. A script's picture that cannot
  // be written is a warning; a command line's throws std::runtime_error (a failed run).
  void AfterFrame(sim::World& world, Timeline& timeline,
                  const std::function<void(const std::string&)>& warn);
  // After the run's last frame, whenever it came: the picture of it, painted from what its
  // head-up display drew (the same picture as one painted while it was drawn).
  void AtEnd(sim::World& world, Timeline& timeline,
             const std::function<void(const std::string&)>& warn);

  // The pattern with each "%t" replaced by the time, as short as it reads ("30", "12.5").
  static std::filesystem::path FileFor(const std::filesystem::path& pattern, double t);

 private:
  struct Due {
    std::filesystem::path file;
    std::string where;  // the script line; empty for the command line
  };

  std::optional<std::filesystem::path> pattern_;
  std::vector<double> times_;  // ascending
  bool atEnd_ = false;         // a picture of the last frame
  size_t next_ = 0;
  std::vector<Due> scripted_;
  std::vector<Due> due_;  // in the frame being stepped

  void TakeDue(sim::World& world, double frameEnd);
  void Write(sim::World& world, Timeline& timeline, const sim::HudCanvas* picture,
             const std::function<void(const std::string&)>& warn);
};

}  // namespace app
