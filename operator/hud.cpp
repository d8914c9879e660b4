// The arm's status display over the head-up display. It draws nothing yet and leaves
// the simulator's own display as it is.
#include "module/VEXA.h"

bool VEXA::clbkDrawHUD(int, const HUDPAINTSPEC*, oapi::Sketchpad*) { return true; }
