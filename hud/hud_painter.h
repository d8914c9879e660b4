// The arm's status display, drawn over the simulator's head-up display: the status block
// of titles and values, the rail schematic and six joint dials below it, the payload or
// closest-object block and the key help at the right, a hint at the bottom, and, in
// target-point control with the root camera looking ahead, the target and end-effector
// markers projected from 3-D.
#pragma once

#include "host/host.h"
#include "hud/hud_layout.h"
#include "hud/hud_view.h"

// Draws the display for one frame. The surface's text colour on entry is the HUD colour,
// and its text alignment is left and top. Fonts, pens and brushes are created and released
// within the call; the font selected on entry is selected again at its end.
void PaintHud(const HudView& view, const HudLayout& layout, oapi::Sketchpad& skp);

// Views closer than this to the vessel's +z axis show the 3-D markers, degrees.
constexpr double kHudMarkerViewLimitDeg = 3.0;
