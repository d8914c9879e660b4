// Empty bodies for the pieces still being built, so that main links meanwhile.
#include "host/vessel.h"

