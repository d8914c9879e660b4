// The arm's status display, drawn over the simulator's head-up display: the status block
// of titles and values, the rail schematic and six joint dials below it, the payload or
// closest-object block and the key help at the right, a hint at the bottom, and, in
// target-point control with the root camera looking ahead, the target and end-effector
// markers projected from 3-D.
#pragma once

#include "host/host.h"
#include "hud/hud_cache.h"
#include "hud/hud_layout.h"
#include "hud/hud_view.h"

// Draws the display for one frame. The surface's text colour on entry is the HUD colour,
// and its text alignment is left and top. Fonts, pens and brushes are created and released
// within the call; the font selected on entry is selected again at its end. The cache
// carries from frame to frame what need not be worked out again (one per display).
void PaintHud(const HudView& view, const HudLayout& layout, HudCache& cache, oapi::Sketchpad& skp);
// The same with a cache of its own: everything worked out for this one frame.
void PaintHud(const HudView& view, const HudLayout& layout, oapi::Sketchpad& skp);

// Views this far or farther from the vessel's +z axis show no 3-D markers, degrees. An
// angle within kHudViewAngleSnapDeg of the limit counts as the limit: a view turned by
// exactly the limit, whichever way, comes out a hair below or above it after the turn
// and the change of frame, and must give the same answer both ways.
constexpr double kHudMarkerViewLimitDeg = 3.0;
constexpr double kHudViewAngleSnapDeg = 1e-6;
