// The run a page carries, unpacked: its frames into a FrameStore, its discrete values into
// Changes, its meshes into typed arrays. A live run builds the same object from a header
// (everything but the frames) and then feeds it frame by frame through addFrame.
import { Changes } from './changes.js';
import { FrameStore, decodeColumns } from './frames.js';

const VESSEL_CHANGES = ['held', 'status', 'glowing', 'reached', 'lost', 'emissive'];

// base64 of zlib-packed bytes -> the bytes, through the browser's own decompressor.
export async function unpack(base64) {
  const text = atob(base64);
  const packed = new Uint8Array(text.length);
  for (let k = 0; k < text.length; ++k) packed[k] = text.charCodeAt(k);
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

function meshFrom(spec, bytes) {
  const at = (offset) => bytes.byteOffset + offset;
  return {
    materials: spec.materials,
    groups: spec.groups.map((g) => {
      const normals = new Int8Array(bytes.buffer, at(g.n), g.vertices * 3);
      return {
        p: new Float32Array(bytes.buffer.slice(at(g.p), at(g.p) + g.vertices * 12)),
        n: Float32Array.from(normals, (x) => x / 127),
        i: g.wide ? new Uint32Array(bytes.buffer.slice(at(g.i), at(g.i) + g.indices * 4))
                  : new Uint16Array(bytes.buffer.slice(at(g.i), at(g.i) + g.indices * 2)),
        material: g.material,
      };
    }),
  };
}

// The run with no frames yet: header is a page's data without its frames (or a live run's
// first message). Meshes come already unpacked when `bytes` is not given.
export function makeRun(header, bytes) {
  const run = {
    reference: header.reference,
    store: new FrameStore(header.layout),
    meshes: bytes ? header.meshes.map((m) => meshFrom(m, bytes)) : header.meshes,
    vessels: [],
    timeline: [],
    hud: { commands: header.hud ? header.hud.commands : [], lists: new Changes() },
  };
  run.addVessels = (list) => {
    for (const v of list) {
      const k = run.vessels.length;
      const entry = { name: v.name, class: v.class, scenes: v.scenes || [], slots: run.store.layout.vessels[k] };
      for (const key of VESSEL_CHANGES) if (v[key]) entry[key] = new Changes(v[key]);
      if (entry.slots.grapple !== undefined && !entry.held) entry.held = new Changes();
      run.vessels.push(entry);
    }
  };
  // One frame: its row of numbers and what changed with it:
  //   {vessels: {NAME: {held, status, glowing, reached, lost, emissive, scene}},
  //    hud: [command indices], timeline: [{t, vessel, text}]}
  run.addFrame = (row, changes = {}) => {
    const i = run.store.append(row);
    for (const [name, c] of Object.entries(changes.vessels || {})) {
      const v = run.vessels.find((x) => x.name === name);
      if (!v) continue;
      for (const key of VESSEL_CHANGES) {
        if (!(key in c)) continue;
        if (!v[key]) v[key] = new Changes();
        v[key].set(i, c[key]);
      }
      if (c.scene) v.scenes.push({ ...c.scene, from: i });
    }
    if (changes.hud) run.hud.lists.set(i, changes.hud);
    if (changes.timeline) run.timeline.push(...changes.timeline);
    return i;
  };
  run.addVessels(header.vessels || []);
  run.timeline.push(...(header.timeline || []));
  return run;
}

// The plots panel's charts as it takes them (plots.js): their times and curves, carried as
// columns of the blob (app/view/packed_plots.h), back into lists, null in a curve's gaps.
function plotsFrom(plots, bytes) {
  const column = (d) => Array.from(decodeColumns([d], bytes, plots.samples));
  return {
    t: column(plots.t),
    charts: plots.charts.map((chart) => ({
      ...chart,
      series: chart.series.map(({ gaps, ...s }) => {
        const values = column(s.values);
        for (const [first, count] of gaps || []) values.fill(null, first, first + count);
        return { ...s, values };
      }),
    })),
  };
}

// A page's run, every frame in. The page holds its data packed (app/view/page_codec.h): the
// header as deflated JSON text, the blob beside it; both unpack at once.
export async function loadPage(packed) {
  if (packed.format !== 3) throw new Error(`the page's data has the format ${packed.format}, this player reads 3`);
  const [text, bytes] = await Promise.all([unpack(packed.header), unpack(packed.blob)]);
  const data = JSON.parse(new TextDecoder().decode(text));
  const run = makeRun(data, bytes);
  run.plots = data.plots ? plotsFrom(data.plots, bytes) : null;  // when the page carries them
  run.store.appendRows(decodeColumns(data.columns, bytes, data.frames), data.frames);
  // The HUD's lists, each made from the one before and what changed.
  const { at, ints } = data.hud.lists;
  const stream = new Int32Array(bytes.buffer, bytes.byteOffset + at, ints);
  let list = new Int32Array(0);
  for (let k = 0; k < stream.length;) {
    const [frame, first, last, count] = stream.subarray(k, k + 4);
    const next = new Int32Array(first + count + last);
    next.set(list.subarray(0, first));
    next.set(stream.subarray(k + 4, k + 4 + count), first);
    next.set(list.subarray(list.length - last), first + count);
    run.hud.lists.set(frame, next);
    list = next;
    k += 4 + count;
  }
  return run;
}
