// Reading the page's data at a moment of the run: the frame before it and how far it is
// to the next one, per-frame tracks (one row per frame, or one row for a value that never
// changes) and lists of changes.

// The frame at or before t (clamped to the run), and the fraction of the way to the next.
export function frameAt(times, t) {
  const n = times.length;
  if (n === 0 || t <= times[0]) return { i: 0, alpha: 0 };
  if (t >= times[n - 1]) return { i: n - 1, alpha: 0 };
  let lo = 0, hi = n - 1;  // times[lo] <= t < times[hi]
  while (hi - lo > 1) {
    const mid = (lo + hi) >> 1;
    if (times[mid] <= t) lo = mid; else hi = mid;
  }
  const span = times[hi] - times[lo];
  return { i: lo, alpha: span > 0 ? (t - times[lo]) / span : 0 };
}

export function row(track, i) {
  const { stride, rows } = track;
  if (stride === 0) return [];
  const at = rows.length === stride ? 0 : i * stride;
  return rows.slice(at, at + stride);
}

// Linear between two frames; a value that jumps by more than `maxJump` between them (a
// full-turn animation wrapping from 1 to 0) takes the nearer frame's value instead.
export function lerpRow(track, i, alpha, maxJump = Infinity) {
  const a = row(track, i);
  if (alpha === 0 || track.rows.length === track.stride) return a;
  const b = row(track, i + 1);
  return a.map((x, k) => (Math.abs(b[k] - x) > maxJump ? (alpha < 0.5 ? x : b[k]) : x + (b[k] - x) * alpha));
}

// The value of a list of [frame, value] changes at frame i (undefined before the first).
export function changeAt(changes, i) {
  let value;
  for (const [frame, v] of changes || []) {
    if (frame > i) break;
    value = v;
  }
  return value;
}

export function presentAt(spans, i) {
  return spans.some(([first, last]) => first <= i && i <= last);
}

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
