#include "sim/hud/hud_display.h"

#include <fmt/format.h>

#include "host/vessel.h"
#include "sim/base/diagnostics.h"
#include "sim/draw/hud_canvas.h"
#include "sim/draw/hud_sketchpad.h"
#include "sim/world/vessel.h"

namespace sim {
namespace {

std::string Counted(int n, const char* one, const char* many) {
  return fmt::format("{} {}", n, n == 1 ? one : many);
}

// Lines of the screen per degree of the vertical field of view, and per marker.
constexpr double kLinesPerDegree = 40.0;
constexpr int kLinesPerMarker = 24;

}  // namespace

HUDPAINTSPEC HudSpecForSize(int width, int height) {
  return {width, height, width / 2, height / 2, height / kLinesPerDegree, height / kLinesPerMarker};
}

HudDisplay::HudDisplay() = default;
HudDisplay::~HudDisplay() = default;

void HudDisplay::SetMode(int mode) {
  mode_ = mode;
  if (mode != HUD_NONE) shownMode_ = mode;
}

void HudDisplay::Show(bool on) { mode_ = on ? shownMode_ : HUD_NONE; }

// The last frame's list is handed to the next frame's sketchpad, and its name's room to
// the next name: a frame allocates nothing once the first frames have made room.
void HudDisplay::DrawFrame(Vessel* focus, bool cameraInternal, Diagnostics& warnings) {
  DisplayList reuse = std::move(frame_.commands);
  reuse.clear();
  frame_.drawn = false;
  frame_.vessel.clear();
  frame_.mode = HUD_NONE;
  std::unique_ptr<HudCanvas> canvas;
  if (pictureWanted_) {
    canvas = std::make_unique<HudCanvas>(settings_.spec.W, settings_.spec.H, settings_.background);
    pictureWanted_ = false;
  }
  auto* callbacks = focus ? dynamic_cast<VESSEL3*>(focus->Callbacks()) : nullptr;
  if (IsOn() && cameraInternal && callbacks != nullptr) {
    frame_.vessel = focus->Name();
    frame_.mode = mode_;
    HUDPAINTSPEC spec = settings_.spec;  // the vessel's own copy
    HudSketchpad skp(tools_, spec.W, spec.H, settings_.colour, canvas.get(), std::move(reuse));
    callbacks->clbkDrawHUD(mode_, &spec, &skp);
    frame_.commands = skp.TakeCommands();
    frame_.drawn = true;
  } else {
    frame_.commands = std::move(reuse);
  }
  ReportProblems(warnings, frame_.vessel);
  if (canvas) picture_ = std::move(canvas);
}

void HudDisplay::ReportProblems(Diagnostics& warnings, const std::string& vessel) {
  for (const std::string& problem : tools_.TakeProblems()) {
    const std::string text = "clbkDrawHUD " + problem;
    if (!warned_.insert(vessel + '\n' + text).second) continue;
    warnings.Add({vessel.empty() ? "head-up display" : vessel, 0, text});
  }
}

std::unique_ptr<HudCanvas> HudDisplay::TakePicture() { return std::move(picture_); }

void HudDisplay::ReportUnreleased(Diagnostics& out) const {
  const HudTools::Counts live = tools_.Live();
  if (live.Total() == 0) return;
  out.Add({"head-up display", 0,
           fmt::format("{}, {} and {} were made and never released",
                       Counted(live.fonts, "font", "fonts"), Counted(live.pens, "pen", "pens"),
                       Counted(live.brushes, "brush", "brushes"))});
}

}  // namespace sim
