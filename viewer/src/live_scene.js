// The live page's 3-D scene: the viewer's own scene (scene_view.js) fed by `vexa-sim live`
// over its socket instead of from a page's data. A header is a page's data for the run's
// present frame alone (app/view/view_data.h); then every frame brings the columns of its
// row that changed and the vessels' discrete values that changed. Only the newest frame is
// kept: a live page has no past to play, and its memory stays the same over a long run.
//
// live.html calls, through window.vexaLiveScene:
//   header(data)      a new header (the vessels, their scenes, the layout, the meshes)
//   frame(message)    a frame: {t, row: [column, value, ...], changes: {NAME: {...}}}
//   ghost(g)          where the arm will come to rest ({vessel, t, anim: [...]}) or null
//   camera(mode)      'free', 'follow', 'pilot' (the arm's camera in use) or 'arm:M'
import * as THREE from 'three';
import { makeRun, unpack } from './page_data.js';
import { FrameStore } from './frames.js';
import { SceneView } from './scene_view.js';
import { VesselView } from './vessel_view.js';

const CAMERA_NAMES = ['root', 'elbow', 'wrist'];

// The ghost: the arm as it will come to rest, see-through, drawn after the arm itself.
const GHOST_MATERIAL = new THREE.MeshPhongMaterial({
  color: 0x7fd4ff, emissive: 0x1a4a66, transparent: true, opacity: 0.35, depthWrite: false,
});

function emptyRun() {
  return makeRun({ reference: '', layout: { width: 1, head: { t: 0 }, vessels: [] }, meshes: [], vessels: [] });
}

class LiveScene extends SceneView {
  constructor(canvas) {
    super(emptyRun(), canvas);
    this.canvas = canvas;
    this.row = null;         // the newest frame, as its columns came
    this.changes = {};       // discrete values that came since the frame last shown
    this.headers = 0;        // a header's unpacking that a newer one overtook is dropped
    this.ready = false;
    this.framed = false;     // the free camera was put where it looks at the arm
    this.t = 0;
    this.sources = [null, null, null];
    this.cameraSources = this.sources;
    this.ghostData = null;
    this.ghostView = null;
    this.mode = 'free';
    new ResizeObserver(() => this.resize()).observe(canvas);
    this.resize();
    requestAnimationFrame((now) => this.tick(now));
  }

  setHeader(data) {
    const token = ++this.headers;
    this.layout = data.layout;
    this.row = new Float64Array(data.layout.width);
    this.changes = {};
    this.ready = false;
    return unpack(data.blob).then((bytes) => {
      if (token !== this.headers) return;
      if (this.ghostView) this.frameGroup.remove(this.ghostView.root);
      this.ghostView = null;
      this.setRun(makeRun(data, bytes));
      this.sources = [null, null, null];
      this.cameraSources = this.sources;
      this.ready = true;
      this.show();
      if (!this.framed) {
        this.place();
        this.frameCamera();
        this.framed = true;
      }
      this.chooseCamera(this.mode);
    });
  }

  addFrame(m) {
    if (!this.row) return;
    const r = m.row || [];
    for (let k = 0; k + 1 < r.length; k += 2) this.row[r[k]] = r[k + 1];
    this.row[this.layout.head.t] = m.t;
    for (const [name, c] of Object.entries(m.changes || {})) this.changes[name] = { ...(this.changes[name] || {}), ...c };
    this.t = m.t;
    if (this.ready) this.show();
  }

  // The newest frame into the store, which holds it alone.
  show() {
    this.store.count = 0;
    this.run.addFrame(this.row, { vessels: this.changes });
    this.changes = {};
    // An arm camera's place is known once the arm has used it.
    const found = this.findCameraSources();
    found.forEach((s, m) => { if (s && !this.sources[m]) this.sources[m] = s; });
    this.dirty = true;
  }

  setGhost(g) {
    this.ghostData = g;
    this.dirty = true;
  }

  // The camera choices: [value, text, available].
  cameras() {
    const list = [['free', 'free (mouse)', true], ['follow', 'follow the end effector', !!this.arm]];
    if (this.arm) {
      list.push(['pilot', `${this.arm.name}: the pilot's camera`, true]);
      CAMERA_NAMES.forEach((name, m) => list.push([`arm:${m}`, `${this.arm.name}: ${name} camera`, !!this.sources[m]]));
    }
    return list;
  }

  useCamera(mode) {
    this.mode = mode;
    return this.chooseCamera(mode);
  }

  chooseCamera(mode) {
    const choice = this.cameras().find((c) => c[0] === mode);
    if (!choice || !choice[2]) {
      this.setCameraMode('free');
      return false;
    }
    this.setCameraMode(mode === 'follow' ? 'free' : mode);
    this.setFollow(mode === 'follow');
    return true;
  }

  place() {
    this.frameGroup.matrix.identity();
    this.frameGroup.matrixWorldNeedsUpdate = true;
    if (this.store.count === 0) return;
    this.placeAt(0, 0, this.t);
    this.placeGhost();
  }

  // The arm's copy at the ghost's animation states while the arm is still on its way.
  placeGhost() {
    const g = this.ghostData;
    const arm = g && g.anim && g.t > this.t + 1e-6 ? this.vessels.find((v) => v.name === g.vessel && v.slots.grapple !== undefined) : null;
    if (!arm || !arm.presentAt(0)) {
      if (this.ghostView) this.ghostView.root.visible = false;
      return;
    }
    if (!this.ghostView || this.ghostView.data !== arm.data) {
      if (this.ghostView) this.frameGroup.remove(this.ghostView.root);
      this.ghostStore = new FrameStore(this.store.layout);
      this.ghostView = new VesselView(arm.data, this.run.meshes, this.ghostStore);
      this.ghostView.root.name = `${arm.name} (ghost)`;
      this.frameGroup.add(this.ghostView.root);
    }
    const row = this.store.row(0).slice();
    const [first, count] = arm.slots.anim;
    for (let k = 0; k < count && k < g.anim.length; ++k) row[first + k] = g.anim[k];
    this.ghostStore.count = 0;
    this.ghostStore.append(row);
    const view = this.ghostView;
    view.update(0, 0, this.t);
    view.root.traverse((o) => {
      if (o.isMesh || o.isLine) { o.material = GHOST_MATERIAL; o.renderOrder = 5; }
      if (o.isPoints) o.visible = false;
    });
    if (view.effector) view.effector.visible = false;
    view.root.visible = true;
    view.root.updateMatrixWorld(true);
  }

  // For checks and for the page: the animation states of the layout's vessel i.
  animOf(i) {
    const slots = this.store.layout.vessels[i];
    return slots && this.row ? Array.from(this.row.subarray(slots.anim[0], slots.anim[0] + slots.anim[1])) : null;
  }

  // For checks: the world matrices of every mesh group drawn of the named vessel (or of
  // the ghost), as one list of numbers.
  objectMatrices(name) {
    this.place();
    const v = name === 'ghost' ? this.ghostView : this.vessels.find((x) => x.name === name);
    const out = [];
    if (v) v.root.traverse((o) => { if (o.isMesh && o.visible) out.push(...o.matrixWorld.elements.map((x) => Math.round(x * 1e4) / 1e4)); });
    return out;
  }

  ghostShown() {
    this.place();
    if (!this.ghostView || !this.ghostView.root.visible) return null;
    let meshes = 0, translucent = 0;
    this.ghostView.root.traverse((o) => {
      if (!o.isMesh) return;
      ++meshes;
      if (o.material.transparent && o.material.opacity < 1) ++translucent;
    });
    return { vessel: this.ghostView.root.name, meshes, translucent };
  }

  // For checks: the picture with the vessels hidden and the ghost alone shown.
  snapshotGhost() { return this.snapshot('\u0000'); }

  tick() {
    if (this.dirty && this.ready) {
      this.dirty = false;
      this.place();
      this.render();
    }
    requestAnimationFrame((t) => this.tick(t));
  }
}

// What live.html (and a check) calls.
function liveSceneApi(scene) {
  return {
    scene,
    get ready() { return scene.ready; },
    get vessels() { return scene.vessels; },
    header: (data) => scene.setHeader(data),
    frame: (m) => scene.addFrame(m),
    ghost: (g) => scene.setGhost(g),
    camera: (mode) => scene.useCamera(mode),
    cameras: () => scene.cameras(),
    animOf: (i) => scene.animOf(i),
    snapshot: (only) => scene.snapshot(only),
    snapshotGhost: () => scene.snapshotGhost(),
    objectMatrices: (name) => scene.objectMatrices(name),
    ghostShown: () => scene.ghostShown(),
  };
}

try {
  window.vexaLiveScene = liveSceneApi(new LiveScene(document.getElementById('view')));
} catch (e) {
  window.vexaLiveScene = null;
  window.vexaLiveSceneError = `this page needs WebGL for its 3-D scene, which this browser does not offer here (${e.message})`;
}
