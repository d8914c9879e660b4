// VESSEL::GetManualControlLevel: the operator's manual attitude controls reach only the
// vessel with the input focus.
#include "sim/input/input.h"

#include "host/vessel.h"
#include "sim/engine/world.h"
#include "sim/world/vessel.h"

double VESSEL::GetManualControlLevel(THGROUP_TYPE thgt, DWORD mode, DWORD device) const {
  sim::World* world = sim::World::Current();
  if (!world) return 0.0;
  const sim::Vessel* focus = world->Focus();
  if (!focus || focus->Handle() != hVessel_) return 0.0;
  return world->GetInput().ManualLevel(thgt, mode, device);
}
