// The orbit's frame of a vessel (local vertical, local horizontal): a frame that flies the
// circular orbit the vessel was on at a chosen moment, turning once an orbit, so that
// what pushes a vessel off that orbit shows as motion. Its axes: x along the track (the
// way the vessel flies), y up (away from the body), z across. All in double precision:
// the body is at the global origin, millions of metres away.
//
// A frame's head has the reference vessel's global position P, velocity V and attitude q;
// a vessel's pose p and velocity v are relative to it, in its frame: global = P + R(q) p.

const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const scale = (a, s) => [a[0] * s, a[1] * s, a[2] * s];
const add = (a, b) => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const unit = (a) => scale(a, 1 / Math.hypot(a[0], a[1], a[2]));

// The rotation of a unit quaternion (x, y, z, w), rows first.
export function matrixOf(q) {
  const [x, y, z, w] = q;
  return [1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w),
          2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
          2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)];
}

const turn = (m, v) => [m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
                        m[6] * v[0] + m[7] * v[1] + m[8] * v[2]];

// The reference vessel's state at frame i (+ alpha of the way to the next).
export function headAt(store, i, alpha) {
  const h = store.layout.head;
  const q = store.lerp(i, alpha, h.refQuat, 4);
  const n = Math.hypot(...q);
  return { P: store.lerp(i, alpha, h.refPos, 3), V: store.lerp(i, alpha, h.refVel, 3),
           R: matrixOf(q.map((x) => x / n)) };
}

// A vessel's global position and velocity at frame i.
export function globalState(store, slots, i, alpha) {
  const { P, V, R } = headAt(store, i, alpha);
  const p = store.lerp(i, alpha, slots.pos, 3), v = store.lerp(i, alpha, slots.vel, 3);
  return { r: add(P, turn(R, p)), v: add(V, turn(R, v)) };
}

// The circular orbit through the vessel's state at frame i0, as the frame's definition.
export function orbitFrame(store, slots, i0) {
  const { r, v } = globalState(store, slots, i0, 0);
  const radius = Math.hypot(...r);
  const up = unit(r);
  const normal = unit(cross(r, v));
  const along = cross(normal, up);
  // The way it flies: the horizontal part of its velocity.
  const sense = dot(along, v) >= 0 ? 1 : -1;
  const rate = Math.hypot(...cross(r, v)) / (radius * radius);  // rad/s
  return { t0: store.time(i0), radius, up, along: scale(along, sense), rate: rate * sense };
}

// The frame's axes and origin at time t (global).
export function orbitAxes(frame, t) {
  const a = frame.rate * (t - frame.t0), c = Math.cos(a), s = Math.sin(a);
  const up = add(scale(frame.up, c), scale(frame.along, s));
  const along = sub(scale(frame.along, c), scale(frame.up, s));
  const across = cross(along, up);
  return { origin: scale(up, frame.radius), x: along, y: up, z: across };
}

// The affine map from the reference vessel's frame to the orbit frame at frame i:
// {m: 3x3 rows, o: offset}, display = m p + o.
export function orbitMap(frame, store, i, alpha) {
  const { P, R } = headAt(store, i, alpha);
  const t = store.time(i) + alpha * ((i + 1 < store.count ? store.time(i + 1) : store.time(i)) - store.time(i));
  const { origin, x, y, z } = orbitAxes(frame, t);
  const rows = [x, y, z];
  const m = [];
  for (const axis of rows) for (let c = 0; c < 3; ++c) m.push(axis[0] * R[c] + axis[1] * R[3 + c] + axis[2] * R[6 + c]);
  const d = sub(P, origin);
  return { m, o: rows.map((axis) => dot(axis, d)) };
}
