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

class KeeperWhileDrawing {
 public:
  KeeperWhileDrawing(HudTools& tools, OBJHANDLE vessel) : tools_(tools) { tools.SetKeeper(vessel); }
  ~KeeperWhileDrawing() { tools_.SetKeeper(nullptr); }
  KeeperWhileDrawing(const KeeperWhileDrawing&) = delete;
  KeeperWhileDrawing& operator=(const KeeperWhileDrawing&) = delete;

 private:
  HudTools& tools_;
};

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

// A vessel without a module has the stand-in's own interface, whose clbkDrawHUD is the
// default that draws nothing: its frame is what drawing it would leave (drawn, in the
// vessel's name and the mode, no commands, a picture of the background alone), made without
// a sketchpad, as a scene of such vessels has one for its focus every frame.
void HudDisplay::DrawFrame(Vessel* focus, bool cameraInternal, Diagnostics& warnings) {
  VESSEL3* callbacks = IsOn() && cameraInternal && focus ? focus->HudCallbacks() : nullptr;
  frame_.drawn = callbacks != nullptr;
  frame_.mode = callbacks ? mode_ : HUD_NONE;
  // A handle names one vessel for good (a deleted vessel's is never given again): the name
  // is copied when the focus changes, not every frame.
  const OBJHANDLE named = callbacks ? focus->Handle() : nullptr;
  if (named != namedFocus_) {
    namedFocus_ = named;
    if (callbacks) {
      frame_.vessel = focus->Name();
    } else {
      frame_.vessel.clear();
    }
  }
  VESSEL3* drawing = callbacks && focus->IsModuleVessel() ? callbacks : nullptr;
  if (drawing || pictureWanted_) {
    Draw(drawing, named);
  } else {
    frame_.commands.clear();
  }
  if (tools_.HasProblems()) ReportProblems(warnings, frame_.vessel);
}

// The last frame's list is handed to the next frame's sketchpad, and its name's room to
// the next name: a frame allocates nothing once the first frames have made room.
// What the vessel makes while it draws, it keeps.
void HudDisplay::Draw(VESSEL3* callbacks, OBJHANDLE vessel) {
  std::unique_ptr<HudCanvas> canvas;
  if (pictureWanted_) {
    canvas = std::make_unique<HudCanvas>(settings_.spec.W, settings_.spec.H, settings_.background);
    pictureWanted_ = false;
  }
  if (callbacks) {
    HUDPAINTSPEC spec = settings_.spec;  // the vessel's own copy
    HudSketchpad skp(tools_, spec.W, spec.H, settings_.colour, canvas.get(),
                     std::move(frame_.commands));
    const KeeperWhileDrawing keeper(tools_, vessel);
    callbacks->clbkDrawHUD(mode_, &spec, &skp);
    skp.TakeCommandsInto(frame_.commands);
  } else {
    frame_.commands.clear();
  }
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
  const HudTools::Counts live = tools_.Unkept();
  if (live.Total() == 0) return;
  out.Add({"head-up display", 0,
           fmt::format("{}, {} and {} were made and never released",
                       Counted(live.fonts, "font", "fonts"), Counted(live.pens, "pen", "pens"),
                       Counted(live.brushes, "brush", "brushes"))});
}

}  // namespace sim
