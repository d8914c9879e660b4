// Reading a vessel's scene and beacons at a moment of the run.

// The scene in force at frame i: the last one that starts at or before it.
export function sceneIndexAt(scenes, i) {
  let index = -1;
  scenes.forEach((s, k) => { if (s.from <= i) index = k; });
  return index;
}

// Whether a beacon is lit at time t: on for `duration` of every `period`, shifted by tofs.
export function beaconLit(spec, t) {
  if (!spec || !(spec.period > 0)) return true;
  const phase = ((t + spec.tofs) % spec.period + spec.period) % spec.period;
  return phase < spec.duration;
}
