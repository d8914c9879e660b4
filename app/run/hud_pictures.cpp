/*
 * Turns requests for head-up display pictures into PNG files. Times from the command line wait
 * sorted in times_, and script requests queue in scripted_; those that fall in the coming frame
 * move to due_, and the HUD is asked for one picture, which Write then saves under every due name.
 * BeforeFrame, the world's step and AfterFrame must therefore run in that order. With a pattern
 * but no times, AtEnd instead repaints the last frame's commands, once.
 */
#include "app/run/hud_pictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "app/run/run_options.h"
#include "app/trace/timeline.h"
#include "sim/base/diagnostics.h"
#include "sim/draw/hud_canvas.h"
#include "sim/draw/png_image.h"
#include "sim/engine/world.h"
#include "sim/hud/hud_display.h"

namespace app {

HudPictures::HudPictures(std::optional<std::filesystem::path> pattern, std::vector<double> times,
                         double runEnd)
    : pattern_(std::move(pattern)), times_(std::move(times)) {
  // Without a pattern the times go too, so TakeDue never dereferences an empty pattern_.
  if (!pattern_) times_.clear();
  atEnd_ = pattern_ && times_.empty();
  std::sort(times_.begin(), times_.end());
  if (!times_.empty() && times_.back() > runEnd + kTimeSlack) {
    throw UsageError(
        fmt::format("--at {:g} is after the end of the run at {:g} s", times_.back(), runEnd));
  }
}

// Only the file name is searched, so a "%t" in a folder's name stays. The format keeps six
// significant digits: 1234.561 and 1234.562 both become 1234.56, and so name the same file.
std::filesystem::path HudPictures::FileFor(const std::filesystem::path& pattern, double t) {
  const std::string time = fmt::format("{:g}", t);
  std::string name = pattern.filename().string();
  for (size_t at = name.find(kTimePlaceholder); at != std::string::npos;
       at = name.find(kTimePlaceholder, at + time.size())) {
    name.replace(at, std::string_view(kTimePlaceholder).size(), time);
  }
  return pattern.parent_path() / name;
}

void HudPictures::AddFromScript(std::filesystem::path file, std::string where) {
  scripted_.push_back({std::move(file), std::move(where)});
}

void HudPictures::TakeDue(sim::World& world, double frameEnd) {
  due_ = std::move(scripted_);
  scripted_.clear();
  // next_ only moves forward over the sorted times. With frames of 0.5 s, the times 1.2 and 1.4
  // both fall in the frame that ends at 1.5 and share its picture.
  for (; next_ < times_.size() && times_[next_] <= frameEnd + kTimeSlack; ++next_) {
    due_.push_back({FileFor(*pattern_, times_[next_]), ""});
  }
  if (!due_.empty()) world.Hud().RequestPicture();
}

void HudPictures::AfterFrame(sim::World& world, Timeline& timeline,
                             const std::function<void(const std::string&)>& warn) {
  if (due_.empty()) return;
  const std::unique_ptr<sim::HudCanvas> picture = world.Hud().TakePicture();
  Write(world, timeline, picture.get(), warn);
}

void HudPictures::AtEnd(sim::World& world, Timeline& timeline,
                        const std::function<void(const std::string&)>& warn) {
  if (!atEnd_) return;
  atEnd_ = false;
  const sim::HudSettings& settings = world.Hud().Settings();
  sim::HudCanvas picture(settings.spec.W, settings.spec.H, settings.background);
  picture.DrawAll(world.Hud().LastFrame().commands);
  due_ = {{*pattern_, ""}};
  Write(world, timeline, &picture, warn);
}

void HudPictures::Write(sim::World& world, Timeline& timeline, const sim::HudCanvas* picture,
                        const std::function<void(const std::string&)>& warn) {
  const sim::HudFrame& frame = world.Hud().LastFrame();
  for (const Due& d : due_) {
    if (!frame.drawn) {
      warn(
          fmt::format("{}: no head-up display was drawn at {:.2f} s (it is off, the camera is "
                      "outside, or no vessel has the focus): the picture is the background alone",
                      d.file.string(), world.SimTime()));
    }
    try {
      // A missing picture takes the same path as a failed write, so d.where decides between a
      // warning and an exception.
      if (!picture) throw sim::InputError({d.file.string(), 0, "cannot save: no picture"});
      sim::WritePngFile(d.file, *picture);
    } catch (const sim::InputError& e) {
      if (d.where.empty()) throw std::runtime_error(e.what());
      warn(fmt::format("{}: {}", d.where, e.what()));
      continue;
    }
    timeline.Add(world.SimTime(), frame.vessel, "hud picture " + d.file.string());
  }
  due_.clear();
}

}  // namespace app
