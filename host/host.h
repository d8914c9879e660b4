// Everything a vessel module sees of the simulator.
#pragma once

#include "oapi.h"
#include "orbiter_types.h"
#include "sketchpad.h"
#include "vessel.h"
#include "win32.h"
