// The focus vessel's head-up display in the stand-in. While the HUD is on and the camera
// is in the cockpit, every frame calls the focus vessel's clbkDrawHUD with the surface of
// the settings (a HUDPAINTSPEC), on a fresh sketchpad whose text colour is the HUD colour
// and whose alignment is left and top. The frame's display list is kept until the next
// one; a frame asked for in advance is also painted on a canvas, for a picture.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "host/orbiter_types.h"
#include "sim/draw/hud_display_list.h"
#include "sim/draw/hud_tools.h"

class VESSEL3;

namespace sim {

class Vessel;
class HudCanvas;
class Diagnostics;

// The surface of a screen width x height px with the stand-in's 40 degree vertical field of
// view: centred, H / 40 px per degree, markers of trunc(H / 24) px (18 and 30 at 720 lines).
HUDPAINTSPEC HudSpecForSize(int width, int height);

struct HudSettings {
  // Surface 1280 x 720 px centred at (640, 360), 18 px per degree, markers of 30 px.
  HUDPAINTSPEC spec = HudSpecForSize(1280, 720);
  DWORD colour = 0x0000FF00;      // green, 0x00BBGGRR
  DWORD background = 0x00201410;  // the dark behind a picture
};

// What the focus vessel drew in the last frame.
struct HudFrame {
  bool drawn = false;  // its clbkDrawHUD was called
  std::string vessel;
  int mode = HUD_NONE;
  DisplayList commands;
};

class HudDisplay {
 public:
  HudDisplay();
  ~HudDisplay();
  HudDisplay(const HudDisplay&) = delete;
  HudDisplay& operator=(const HudDisplay&) = delete;

  HudSettings& Settings() { return settings_; }
  HudTools& Tools() { return tools_; }

  // HUD_NONE is off; the default is HUD_ORBIT.
  int Mode() const { return mode_; }
  void SetMode(int mode);
  bool IsOn() const { return mode_ != HUD_NONE; }
  // Off, or on again in the mode it had before.
  void Show(bool on);

  // Called by World::Step: the focus vessel's HUD for this frame (none without a focus or
  // outside the cockpit view); the tools' problems become warnings.
  void DrawFrame(Vessel* focus, bool cameraInternal, Diagnostics& warnings);
  const HudFrame& LastFrame() const { return frame_; }

  // The next frame is also painted over the dark background; TakePicture hands it over
  // after that frame (painted or, with no HUD drawn, the background alone).
  void RequestPicture() { pictureWanted_ = true; }
  std::unique_ptr<HudCanvas> TakePicture();

  // A warning for the fonts, pens and brushes that were made and never released: those no
  // vessel keeps (a vessel may keep what it made while drawing until its end).
  void ReportUnreleased(Diagnostics& out) const;
  // The vessel is gone: the tools it made while drawing and never released are left over.
  void VesselGone(OBJHANDLE vessel) { tools_.KeeperGone(vessel); }

 private:
  // The frame onto a sketchpad, and a canvas when a picture is wanted; callbacks null: a
  // frame that draws nothing.
  void Draw(VESSEL3* callbacks, OBJHANDLE vessel);
  void ReportProblems(Diagnostics& warnings, const std::string& vessel);

  HudSettings settings_;
  HudTools tools_;
  int mode_ = HUD_ORBIT;
  int shownMode_ = HUD_ORBIT;  // the mode Show(true) gives back
  HudFrame frame_;
  OBJHANDLE namedFocus_ = nullptr;  // the vessel frame_.vessel names, if any
  bool pictureWanted_ = false;
  std::unique_ptr<HudCanvas> picture_;
  std::set<std::string> warned_;  // each misuse is told once
};

}  // namespace sim
