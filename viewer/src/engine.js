// The stand-in's animation engine, replayed from a scene's definitions: the page moves
// mesh groups by the per-frame animation states exactly as the simulation moved them.
//
// A component of an animation at state s moves by delta = f(s) - f(s0), where
// f(x) = clamp((x - state0) / (state1 - state0), 0, 1) and s0 is the animation's initial
// state (the mesh is modelled there): a rotation turns by delta x its angle about its
// pivot, a translation shifts by delta x its shift, a scale factor k becomes
// (1 + f(s)(k - 1)) / (1 + f(s0)(k - 1)) per axis. Children transform first, then their
// parents: W(c) = L(root) ... L(parent) L(c). A group moved by several components takes
// their maps in creation order.
//
// Rotation sense: unit axis a and angle phi take v (relative to the pivot) to
//   v cos phi + (a x v) sin phi + a (a . v)(1 - cos phi)
// with the ordinary cross product. Frames are the simulation's (left-handed); the page
// mirrors the whole scene once when it draws it.

// An affine map v -> m v + o; m is 3x3, rows first.
export function identity() {
  return { m: [1, 0, 0, 0, 1, 0, 0, 0, 1], o: [0, 0, 0] };
}

export function apply(a, v) {
  const m = a.m;
  return [
    m[0] * v[0] + m[1] * v[1] + m[2] * v[2] + a.o[0],
    m[3] * v[0] + m[4] * v[1] + m[5] * v[2] + a.o[1],
    m[6] * v[0] + m[7] * v[1] + m[8] * v[2] + a.o[2],
  ];
}

function linear(m, v) {
  return [
    m[0] * v[0] + m[1] * v[1] + m[2] * v[2],
    m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
    m[6] * v[0] + m[7] * v[1] + m[8] * v[2],
  ];
}

// `first`, then `second`.
export function compose(second, first) {
  const a = second.m, b = first.m, m = new Array(9);
  for (let i = 0; i < 3; ++i)
    for (let j = 0; j < 3; ++j)
      m[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
  return { m, o: apply(second, first.o) };
}

export function rotateAboutAxis(v, a, phi) {
  const c = Math.cos(phi), s = Math.sin(phi);
  const cross = [a[1] * v[2] - a[2] * v[1], a[2] * v[0] - a[0] * v[2], a[0] * v[1] - a[1] * v[0]];
  const dot = a[0] * v[0] + a[1] * v[1] + a[2] * v[2];
  return [0, 1, 2].map((i) => v[i] * c + cross[i] * s + a[i] * dot * (1 - c));
}

function rotationAbout(pivot, axis, phi) {
  const cols = [rotateAboutAxis([1, 0, 0], axis, phi), rotateAboutAxis([0, 1, 0], axis, phi),
                rotateAboutAxis([0, 0, 1], axis, phi)];
  const m = [cols[0][0], cols[1][0], cols[2][0], cols[0][1], cols[1][1], cols[2][1],
             cols[0][2], cols[1][2], cols[2][2]];
  const lp = linear(m, pivot);
  return { m, o: [pivot[0] - lp[0], pivot[1] - lp[1], pivot[2] - lp[2]] };
}

function scalingAbout(centre, f) {
  const m = [f[0], 0, 0, 0, f[1], 0, 0, 0, f[2]];
  return { m, o: [centre[0] * (1 - f[0]), centre[1] * (1 - f[1]), centre[2] * (1 - f[2])] };
}

function fraction(state, range) {
  const [s0, s1] = range;
  if (s1 === s0) return state >= s0 ? 1 : 0;
  return Math.min(1, Math.max(0, (state - s0) / (s1 - s0)));
}

function scaleRatio(k, f, f0) {
  const from = 1 + f0 * (k - 1);
  return Math.abs(from) < 1e-300 ? 1 + f * (k - 1) : (1 + f * (k - 1)) / from;
}

function local(c, f, f0) {
  const delta = f - f0;
  switch (c.type) {
    case 'rotate':
      return rotationAbout(c.pivot, c.axis, c.angle * delta);
    case 'translate':
      return { m: [1, 0, 0, 0, 1, 0, 0, 0, 1], o: c.shift.map((x) => x * delta) };
    case 'scale':
      return scalingAbout(c.pivot, c.scale.map((k) => scaleRatio(k, f, f0)));
    default:
      return identity();
  }
}

// The present map of every component (modelled -> present pose, parents included).
export function componentWorlds(components, initial, states) {
  const worlds = [];
  components.forEach((c, i) => {
    const s = c.animation < states.length ? states[c.animation] : initial[c.animation];
    const l = local(c, fraction(s, c.range), fraction(initial[c.animation], c.range));
    worlds[i] = c.parent === null || c.parent === undefined ? l : compose(worlds[c.parent], l);
  });
  return worlds;
}

// For each mesh index, a Map from group index to the components that list it, in order.
export function groupComponents(components) {
  const byMesh = new Map();
  components.forEach((c, i) => {
    if (c.mesh === undefined || c.mesh === null) return;
    if (!byMesh.has(c.mesh)) byMesh.set(c.mesh, new Map());
    const groups = byMesh.get(c.mesh);
    for (const g of c.groups) {
      if (!groups.has(g)) groups.set(g, []);
      const list = groups.get(g);
      if (!list.includes(i)) list.push(i);
    }
  });
  return byMesh;
}

// The map of one group: the maps of its components, applied in creation order.
export function groupTransform(worlds, componentList) {
  let total = identity();
  for (const i of componentList) total = compose(worlds[i], total);
  return total;
}

// The present positions of every point-list component's points (vessel frame).
export function pointLists(components, worlds) {
  const out = [];
  components.forEach((c, i) => {
    if (c.points) out.push(c.points.map((p) => apply(worlds[i], p)));
  });
  return out;
}
