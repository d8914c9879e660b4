// The viewer page: plays a traced run of vexa-sim in 3-D. The run's data is embedded in
// the page (see app/view/view_data.h for its form); nothing is fetched. The player reads
// frames from a FrameStore, which a page fills at once and a live run frame by frame
// (run.addFrame, then player.runChanged()).
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { loadPage } from './page_data.js';
import { VesselView } from './vessel_view.js';
import { Timing } from './timing.js';
import { EVENT_KINDS, runEvents } from './events.js';
import { globalState, orbitFrame, orbitMap } from './orbit.js';
import { drawHud } from './hud_canvas.js';
import { PlotsPanel } from './plots.js';

const MAIN_STATUS = ['stowed', 'stowing', 'on-line'];
const CONTROL_MODE = ['target point', 'shoulder', 'elbow', 'wrist'];
const CAMERA_MODE = ['root', 'elbow', 'wrist'];
const PILOT_FOV = 40;  // degrees, vertical: the simulator's cockpit view

const $ = (id) => document.getElementById(id);

function showMessage(text) {
  const m = $('message');
  m.textContent = text;
  m.style.display = 'flex';
}

function formatTime(t) { return `${t.toFixed(2)} s`; }

class Player {
  constructor(run) {
    this.run = run;
    this.store = run.store;
    this.time = this.start;
    this.playing = false;
    this.speed = 1;
    this.follow = false;
    this.timing = new Timing();
    this.dirty = true;
    this.pickedLine = null;  // the timeline line clicked, while the time is still its own
    this.orbit = null;       // the orbit frame in use; null: seen from the reference vessel
    this.cameraMode = 'free';

    const canvas = $('view');
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias: true });
    this.renderer.setPixelRatio(window.devicePixelRatio || 1);
    this.scene = new THREE.Scene();
    this.scene.background = new THREE.Color(0x05070b);
    this.scene.add(new THREE.HemisphereLight(0xc8d4ff, 0x302820, 1.2));
    const sun = new THREE.DirectionalLight(0xffffff, 2.2);
    sun.position.set(40, 80, 30);
    this.scene.add(sun);

    // The simulation's frames are left-handed, three.js's right-handed: one mirror of the
    // whole scene turns the first into the second (three.js keeps the faces' sense under it).
    // Inside it the view's frame: the reference vessel's (identity) or an orbit frame.
    this.space = new THREE.Group();
    this.space.scale.set(1, 1, -1);
    this.scene.add(this.space);
    this.frameGroup = new THREE.Group();
    this.frameGroup.matrixAutoUpdate = false;
    this.space.add(this.frameGroup);
    // The orbit frame's floor: fixed in that frame, so motion against it shows.
    this.grid = new THREE.GridHelper(400, 80, 0x3a6ea5, 0x1e2a3a);
    this.grid.position.y = -20;
    this.grid.visible = false;
    this.space.add(this.grid);

    this.vessels = [];
    this.addVesselViews();
    this.arm = this.vessels.find((v) => v.slots.grapple !== undefined) || null;

    this.camera = new THREE.PerspectiveCamera(45, 1, 0.05, 20000);
    this.pilotCamera = new THREE.PerspectiveCamera(PILOT_FOV, 1, 0.02, 20000);
    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.enableDamping = false;
    this.controls.addEventListener('change', () => { this.dirty = true; });

    this.hud = $('hud').getContext('2d');
    this.hudList = null;

    this.resize();
    window.addEventListener('resize', () => this.resize());
    this.place();
    this.frameCamera();
    this.buildControls();
    this.runChanged();
    this.lastWall = null;
    requestAnimationFrame((now) => this.tick(now));
  }

  addPlots() {
    this.plots = new PlotsPanel($('plots'), this.run.plots, { onPick: (t) => this.setTime(t) });
    this.plots.setTime(this.time);
    this.plotsMs = performance.now();
  }

  get start() { return this.store.start; }
  get end() { return this.store.end; }
  get times() { return this.store.times.subarray(0, this.store.count); }

  addVesselViews() {
    for (let k = this.vessels.length; k < this.run.vessels.length; ++k) {
      const v = new VesselView(this.run.vessels[k], this.run.meshes, this.store);
      this.vessels.push(v);
      this.frameGroup.add(v.root);
    }
  }

  // After frames, vessels or timeline lines came (a live run): everything that lists them.
  runChanged() {
    this.addVesselViews();
    const slider = $('time-slider');
    slider.min = this.start;
    slider.max = this.end;
    this.buildFrameChoice();
    this.buildTimeline();
    this.events = runEvents(this.run);
    this.buildMarks();
    this.cameraSources = this.findCameraSources();
    this.buildCameraChoice();
    this.dirty = true;
  }

  resize() {
    const canvas = this.renderer.domElement;
    const w = canvas.clientWidth || 1, h = canvas.clientHeight || 1;
    this.renderer.setSize(w, h, false);
    for (const c of [this.camera, this.pilotCamera]) {
      c.aspect = w / h;
      c.updateProjectionMatrix();
    }
    this.dirty = true;
  }

  // Looks at the arm and what floats near it (everything, when there is no arm), from
  // above and aside: the arm is what a user came to watch, the station around it is large.
  frameCamera() {
    this.scene.updateMatrixWorld(true);
    const sphere = this.interestingSphere();
    const radius = Math.max(sphere.radius, 1);
    const distance = (radius / Math.sin(THREE.MathUtils.degToRad(this.camera.fov / 2))) * 0.9;
    const dir = new THREE.Vector3(0.8, 0.55, 0.45).normalize();
    this.controls.target.copy(sphere.center);
    this.camera.position.copy(sphere.center).addScaledVector(dir, distance);
    this.camera.near = Math.max(0.01, distance / 2000);
    this.camera.far = distance * 100;
    this.camera.updateProjectionMatrix();
    this.controls.update();
    this.dirty = true;
  }

  interestingSphere() {
    const box = new THREE.Box3();
    if (this.arm && this.arm.root.visible) {
      const base = this.arm.root.getWorldPosition(new THREE.Vector3());
      box.expandByObject(this.arm.root);
      const reference = this.vessels.find((v) => v.name === this.run.reference);
      for (const v of this.vessels) {
        if (v === this.arm || v === reference || !v.root.visible) continue;
        const at = v.root.getWorldPosition(new THREE.Vector3());
        if (at.distanceTo(base) < 40) box.expandByObject(v.root);
      }
      const sphere = box.getBoundingSphere(new THREE.Sphere());
      sphere.radius = Math.max(sphere.radius * 1.3, 8);
      return sphere;
    }
    for (const v of this.vessels) if (v.root.visible) box.expandByObject(v.root);
    if (box.isEmpty()) box.set(new THREE.Vector3(-10, -10, -10), new THREE.Vector3(10, 10, 10));
    return box.getBoundingSphere(new THREE.Sphere());
  }

  buildControls() {
    const slider = $('time-slider');
    slider.addEventListener('input', () => this.setTime(parseFloat(slider.value)));
    $('play').addEventListener('click', () => this.setPlaying(!this.playing));
    $('speed').addEventListener('change', (e) => { this.speed = parseFloat(e.target.value); });
    $('follow').addEventListener('change', (e) => this.setFollow(e.target.checked));
    $('reset-view').addEventListener('click', () => this.resetView());
    $('frame').addEventListener('change', (e) => this.setFrame(e.target.value));
    $('camera').addEventListener('change', (e) => this.setCameraMode(e.target.value));
    $('timeline-filter').addEventListener('input', (e) => this.filterTimeline(e.target.value));
    $('hud').addEventListener('click', () => $('hud-box').classList.toggle('big'));
    window.addEventListener('keydown', (e) => {
      if (e.code !== 'Space' || ['INPUT', 'SELECT', 'BUTTON'].includes(e.target.tagName)) return;
      e.preventDefault();
      this.setPlaying(!this.playing);
    });
  }

  buildFrameChoice() {
    const select = $('frame');
    const chosen = select.value;
    select.replaceChildren();
    const add = (value, text) => {
      const o = document.createElement('option');
      o.value = value;
      o.textContent = text;
      select.append(o);
    };
    add('reference', `fixed to ${this.run.reference}`);
    for (const v of this.vessels) if (v.slots.vel !== undefined) add(`orbit:${v.name}`, `orbit frame of ${v.name}`);
    if ([...select.options].some((o) => o.value === chosen)) select.value = chosen;
  }

  // The view's frame: fixed to the reference vessel, or the orbit frame of a vessel: the
  // circular orbit it is on at the shown time (or when it first appears, if later).
  setFrame(value) {
    const name = value.startsWith('orbit:') ? value.slice(6) : null;
    const v = name && this.vessels.find((x) => x.name === name);
    if (v) {
      let at = this.store.frameAt(this.time).i;
      while (at < this.store.count - 1 && !v.presentAt(at)) ++at;
      this.orbit = { vessel: v.name, frame: orbitFrame(this.store, v.slots, at) };
    } else {
      this.orbit = null;
    }
    $('frame').value = v ? value : 'reference';
    this.grid.visible = !!this.orbit;
    this.place();
    this.frameCamera();
    if (this.follow) this.setFollow(true);
  }

  // Where each of the arm's cameras sits, from frames where the pilot used it: the elbow
  // and wrist cameras ride on tracked point lists (the list whose first point is where the
  // traced camera was), the root camera is fixed on the base.
  findCameraSources() {
    const sources = [null, null, null];
    const arm = this.arm;
    if (!arm || !arm.data.status) return sources;
    const status = arm.data.status;
    for (let k = 0; k < status.length; ++k) {
      const mode = status.values[k][2], i = status.frames[k];
      if (!(mode in sources) || sources[mode]) continue;
      const cam = arm.cameraAt(i);
      if (!cam) continue;
      const lists = arm.enginePointLists(i);
      const list = lists.findIndex((l) => l.length >= 2 && Math.hypot(l[0][0] - cam.offset[0], l[0][1] - cam.offset[1], l[0][2] - cam.offset[2]) < 1e-3);
      sources[mode] = list >= 0 ? { list, tilt: cam.tilt } : { offset: cam.offset, dir: cam.dir, tilt: cam.tilt };
    }
    return sources;
  }

  buildCameraChoice() {
    const select = $('camera');
    const chosen = select.value || 'free';
    select.replaceChildren();
    const add = (value, text, disabled = false) => {
      const o = document.createElement('option');
      o.value = value;
      o.textContent = text;
      o.disabled = disabled;
      select.append(o);
    };
    add('free', 'free (mouse)');
    if (this.arm) {
      add('pilot', `${this.arm.name}: the pilot's camera`);
      CAMERA_MODE.forEach((name, m) => add(`arm:${m}`, `${this.arm.name}: ${name} camera${this.cameraSources[m] ? '' : ' (not used in this run)'}`, !this.cameraSources[m]));
    }
    select.value = [...select.options].some((o) => o.value === chosen && !o.disabled) ? chosen : 'free';
  }

  setCameraMode(mode) {
    this.cameraMode = mode;
    $('camera').value = mode;
    const free = mode === 'free';
    this.controls.enabled = free;
    $('hint').textContent = free ? 'drag: orbit \u00b7 wheel: zoom \u00b7 right-drag: pan'
                                 : 'the arm\'s camera, as the pilot sees it: choose "free" to move the view';
    $('follow').disabled = !free || !this.arm;
    this.dirty = true;
  }

  resetView() {
    this.setCameraMode('free');
    this.frameCamera();
    if (this.follow) this.setFollow(true);
  }

  // The arm's camera at frame i: position, direction and up in the vessel's frame.
  armCameraAt(i) {
    const arm = this.arm;
    const traced = arm.cameraAt(i);
    const status = arm.statusAt(i);
    let mode = this.cameraMode === 'pilot' ? (status ? status[2] : 0) : parseInt(this.cameraMode.slice(4), 10);
    let pos, dir, tilt;
    if (this.cameraMode === 'pilot' || (status && status[2] === mode)) {
      pos = traced.offset; dir = traced.dir; tilt = traced.tilt;
    } else {
      const source = this.cameraSources[mode];
      if (source.list !== undefined) {
        const l = arm.enginePointLists(i)[source.list];
        pos = l[0];
        dir = [l[1][0] - l[0][0], l[1][1] - l[0][1], l[1][2] - l[0][2]];
      } else {
        pos = source.offset; dir = source.dir;
      }
      tilt = source.tilt;
    }
    return { pos, dir, tilt, mode };
  }

  placePilotCamera() {
    const { pos, dir, tilt } = this.armCameraAt(this.frame);
    const root = this.arm.root;
    root.updateWorldMatrix(true, false);
    const at = root.localToWorld(new THREE.Vector3(...pos));
    const ahead = root.localToWorld(new THREE.Vector3(pos[0] + dir[0], pos[1] + dir[1], pos[2] + dir[2]));
    const d = new THREE.Vector3(...dir).normalize();
    // The vessel's up, made square to the view and turned by the tilt about it.
    let up = new THREE.Vector3(0, 1, 0);
    if (Math.abs(up.dot(d)) > 0.99) up = new THREE.Vector3(0, 0, 1);
    up.addScaledVector(d, -up.dot(d)).normalize().applyAxisAngle(d, tilt);
    const upWorld = root.localToWorld(new THREE.Vector3(pos[0] + up.x, pos[1] + up.y, pos[2] + up.z)).sub(at);
    this.pilotCamera.position.copy(at);
    this.pilotCamera.up.copy(upWorld.normalize());
    this.pilotCamera.lookAt(ahead);
    this.pilotCamera.updateMatrixWorld();
  }

  activeCamera() { return this.cameraMode === 'free' || !this.arm ? this.camera : this.pilotCamera; }

  buildTimeline() {
    const list = $('timeline');
    list.replaceChildren();
    this.lines = this.run.timeline.map((entry, k) => {
      const li = document.createElement('li');
      li.dataset.t = entry.t;
      li.dataset.index = k;
      const t = document.createElement('span');
      t.className = 't';
      t.textContent = formatTime(entry.t);
      const text = document.createElement('span');
      text.textContent = entry.vessel ? `${entry.vessel}  ${entry.text}` : entry.text;
      li.append(t, text);
      li.addEventListener('click', () => this.setTime(entry.t, k));
      list.append(li);
      return { t: entry.t, li, words: `${entry.vessel} ${entry.text}`.toLowerCase() };
    });
    this.currentLine = undefined;
    this.filterTimeline($('timeline-filter').value);
  }

  // Shows the lines holding every word of the filter (any case).
  filterTimeline(text) {
    const words = text.toLowerCase().split(/\s+/).filter(Boolean);
    let shown = 0;
    for (const l of this.lines) {
      const on = words.every((w) => l.words.includes(w));
      l.li.hidden = !on;
      if (on) ++shown;
    }
    $('timeline-count').textContent = words.length ? `${shown} of ${this.lines.length}` : `${this.lines.length}`;
  }

  buildMarks() {
    const marks = $('marks');
    marks.replaceChildren();
    const span = this.end - this.start;
    for (const e of this.events) {
      const m = document.createElement('button');
      m.type = 'button';
      m.className = `mark ${e.kind}`;
      m.dataset.kind = e.kind;
      m.dataset.t = e.t;
      const f = span > 0 ? (e.t - this.start) / span : 0;
      m.style.left = `calc(8px + (100% - 16px) * ${f})`;
      m.style.background = EVENT_KINDS[e.kind].colour;
      m.title = `${formatTime(e.t)}  ${EVENT_KINDS[e.kind].label}: ${e.vessel ? `${e.vessel} ` : ''}${e.text}`;
      m.addEventListener('click', () => this.setTime(e.t));
      marks.append(m);
    }
  }

  setPlaying(on) {
    if (on && this.time >= this.end) this.time = this.start;
    this.playing = on;
    if (on) this.pickedLine = null;
    $('play').textContent = on ? 'Pause' : 'Play';
    this.lastWall = null;
    this.dirty = true;
  }

  setTime(t, line = null) {
    this.time = Math.min(this.end, Math.max(this.start, t));
    this.pickedLine = line;
    this.dirty = true;
  }

  setFollow(on) {
    this.follow = on;
    this.lastEffector = null;
    if (on && this.arm) {
      // Close in on the end effector, keeping the direction the camera looks from.
      const at = this.arm.effectorWorld();
      if (at) {
        const dir = this.camera.position.clone().sub(this.controls.target).normalize();
        const distance = Math.min(this.camera.position.distanceTo(this.controls.target), 14);
        this.controls.target.copy(at);
        this.camera.position.copy(at).addScaledVector(dir, distance);
        this.controls.update();
        this.lastEffector = at.clone();
      }
    }
    this.dirty = true;
  }

  // The map from the reference vessel's frame to the view's at frame i.
  frameMap(i, alpha) {
    return this.orbit ? orbitMap(this.orbit.frame, this.store, i, alpha) : null;
  }

  // Every vessel at the present time.
  place() {
    const { i, alpha } = this.store.frameAt(this.time);
    this.frame = i;
    const map = this.frameMap(i, alpha);
    if (map) {
      const m = map.m, o = map.o;
      this.frameGroup.matrix.set(m[0], m[1], m[2], o[0], m[3], m[4], m[5], o[1], m[6], m[7], m[8], o[2], 0, 0, 0, 1);
    } else {
      this.frameGroup.matrix.identity();
    }
    this.frameGroup.matrixWorldNeedsUpdate = true;
    for (const v of this.vessels) v.update(i, alpha, this.time);
    this.scene.updateMatrixWorld();
    if (this.follow && this.arm && this.cameraMode === 'free') this.followArm();
    if (this.cameraMode !== 'free' && this.arm) this.placePilotCamera();
  }

  followArm() {
    const at = this.arm.effectorWorld();
    if (!at) return;
    if (this.lastEffector) {
      const delta = at.clone().sub(this.lastEffector);
      this.controls.target.add(delta);
      this.camera.position.add(delta);
      this.controls.update();
    }
    this.lastEffector = at.clone();
  }

  // A vessel's position in the view's frame at frame i (sim's handedness).
  viewPosition(v, i) {
    const p = this.store.lerp(i, 0, v.slots.pos, 3);
    const map = this.frameMap(i, 0);
    if (!map) return p;
    const m = map.m;
    return [0, 1, 2].map((r) => m[3 * r] * p[0] + m[3 * r + 1] * p[1] + m[3 * r + 2] * p[2] + map.o[r]);
  }

  // Its speed in the view's frame (m/s), from the frames about i.
  viewSpeed(v, i) {
    const a = Math.min(i, this.store.count - 2), b = a + 1;
    if (a < 0) return 0;
    const dt = this.store.time(b) - this.store.time(a);
    if (!(dt > 0) || !v.presentAt(a) || !v.presentAt(b)) return 0;
    const p = this.viewPosition(v, a), q = this.viewPosition(v, b);
    return Math.hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]) / dt;
  }

  updatePanel() {
    $('time-label').textContent = `${formatTime(this.time)} / ${formatTime(this.end)}`;
    const slider = $('time-slider');
    if (document.activeElement !== slider) slider.value = this.time;
    const i = this.frame;
    const lines = [this.orbit ? `orbit frame of ${this.orbit.vessel} (its orbit at ${formatTime(this.orbit.frame.t0)}): x along the track, y up, the grid fixed in it`
                              : `seen from ${this.run.reference}`];
    for (const v of this.vessels) {
      if (!v.presentAt(i)) continue;
      let line = `${v.name}: ${this.viewSpeed(v, i).toFixed(2)} m/s ${this.orbit ? 'in the orbit frame' : `to ${this.run.reference}`}`;
      if (v.slots.vel !== undefined) {
        const { v: vel } = globalState(this.store, v.slots, i, 0);
        line += `, orbital ${Math.hypot(...vel).toFixed(1)} m/s`;
      }
      const s = v.statusAt(i);
      if (s) {
        line += `; ${MAIN_STATUS[s[0]] ?? s[0]}, control ${CONTROL_MODE[s[1]] ?? s[1]}, camera ${CAMERA_MODE[s[2]] ?? s[2]}`;
        const held = v.heldAt(i);
        if (held) line += `, holding ${held}`;
        const glowing = v.glowingAt(i);
        if (glowing) line += `, lighting ${glowing}`;
      }
      lines.push(line);
    }
    $('status').textContent = lines.join('\n');
    if (this.plots) this.plots.setTime(this.time);
    let current = -1;
    if (this.pickedLine !== null && this.lines[this.pickedLine] && Math.abs(this.lines[this.pickedLine].t - this.time) < 1e-9) current = this.pickedLine;
    else this.lines.forEach((l, k) => { if (l.t <= this.time + 1e-9) current = k; });
    if (current !== this.currentLine) {
      this.lines.forEach((l, k) => {
        l.li.classList.toggle('past', k < current);
        l.li.classList.toggle('current', k === current);
      });
      if (current >= 0) this.lines[current].li.scrollIntoView({ block: 'nearest' });
      this.currentLine = current;
    }
    this.drawHudAt(i);
  }

  drawHudAt(i) {
    const list = this.run.hud.lists.at(i);
    if (list === this.hudList) return;
    this.hudList = list;
    const commands = list ? Array.from(list, (k) => this.run.hud.commands[k]) : [];
    drawHud(this.hud, commands);
    $('hud-box').classList.toggle('empty', commands.length === 0);
  }

  render() { this.renderer.render(this.scene, this.activeCamera()); }

  // For checks: draws now, with only the named vessel shown when one is named, and reads
  // the picture back as a grid of cells, '1' where something is drawn ('0': background).
  snapshot(only, columns = 160, rows = 90) {
    this.place();
    const shown = this.vessels.map((v) => v.root.visible);
    if (only) this.vessels.forEach((v) => { v.root.visible = v.root.visible && v.name === only; });
    const grid = this.grid.visible;
    if (only) this.grid.visible = false;
    this.render();
    this.grid.visible = grid;
    const gl = this.renderer.getContext();
    const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
    const pixels = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    this.vessels.forEach((v, k) => { v.root.visible = shown[k]; });
    this.dirty = true;
    const bg = this.scene.background;
    const back = [bg.r, bg.g, bg.b].map((c) => Math.round(c * 255));
    let cells = '';
    const colours = new Set();
    for (let r = 0; r < rows; ++r) {
      for (let c = 0; c < columns; ++c) {
        const x = Math.floor(((c + 0.5) / columns) * w), y = Math.floor(((r + 0.5) / rows) * h);
        const at = (y * w + x) * 4;
        const px = [pixels[at], pixels[at + 1], pixels[at + 2]];
        const drawn = px.some((v, k) => Math.abs(v - back[k]) > 12);
        cells += drawn ? '1' : '0';
        if (drawn) colours.add(px.map((v) => v >> 4).join(','));
      }
    }
    return { columns, rows, cells, colours: colours.size };
  }

  // For checks: the time to place and draw one frame with the drawing finished (gl.finish),
  // over `count` frames spread across the run; ms, mean and worst.
  measureDraw(count = 60) {
    const gl = this.renderer.getContext();
    const saved = this.time;
    const times = [];
    for (let k = 0; k < count; ++k) {
      this.time = this.start + ((this.end - this.start) * k) / Math.max(1, count - 1);
      const begin = performance.now();
      this.place();
      this.render();
      gl.finish();
      times.push(performance.now() - begin);
    }
    this.time = saved;
    this.dirty = true;
    times.sort((a, b) => a - b);
    return { meanMs: times.reduce((a, b) => a + b, 0) / count, maxMs: times[count - 1],
             calls: this.renderer.info.render.calls, triangles: this.renderer.info.render.triangles };
  }

  // For checks: where a point of three.js's world is on the screen (-1..1 both ways).
  onScreen(at) {
    const camera = this.activeCamera();
    camera.updateMatrixWorld();
    const p = at.clone().project(camera);
    return { x: p.x, y: p.y, z: p.z };
  }

  // For checks: where the arm's end effector is on the screen (-1..1 both ways), or null.
  effectorOnScreen() {
    this.place();
    const at = this.arm && this.arm.effectorWorld();
    return at ? this.onScreen(at) : null;
  }

  tick(now) {
    if (this.playing) {
      if (this.lastWall !== null) this.time += ((now - this.lastWall) / 1000) * this.speed;
      this.lastWall = now;
      if (this.time >= this.end) {
        this.time = this.end;
        this.setPlaying(false);
      }
      this.dirty = true;
    }
    if (this.dirty) {
      this.dirty = false;
      const begin = performance.now();
      this.place();
      this.render();
      this.timing.addDraw(performance.now() - begin, now);
      // Since the page began to load: what a user waits for.
      if (this.firstFrameMs === undefined) {
        this.firstFrameMs = performance.now();
        // The plots panel, when the page carries its charts, once the view is on the screen:
        // its charts take a while to lay out and draw. A click on a chart goes there.
        if (this.run.plots) setTimeout(() => this.addPlots(), 0);
      }
      this.updatePanel();
    }
    requestAnimationFrame((t) => this.tick(t));
  }
}

async function start() {
  const begin = performance.now();
  let run;
  try {
    run = await loadPage(JSON.parse($('vexa-run').textContent));
  } catch (e) {
    showMessage(`The run's data in this page cannot be read: ${e.message}`);
    return;
  }
  const unpacked = performance.now();
  window.vexaStartup = { scriptMs: begin, unpackMs: unpacked - begin };
  let player;
  try {
    player = new Player(run);
  } catch (e) {
    showMessage(`This page needs WebGL, which this browser does not offer here (${e.message}).`);
    return;
  }
  // For tests and the curious: the player's state and a few handles.
  window.vexaViewer = {
    player,
    run,
    startup: { scriptAtMs: begin, unpackMs: unpacked - begin, readyMs: performance.now() - begin },
    get firstFrameMs() { return player.firstFrameMs; },
    get plotsMs() { return player.plotsMs; },  // when the plots panel stood, since navigation
    get time() { return player.time; },
    get playing() { return player.playing; },
    setTime: (t) => player.setTime(t),
    setPlaying: (on) => player.setPlaying(on),
    timing: () => player.timing.summary(),
    resetTiming: () => player.timing.reset(),
    vessel: (name) => player.vessels.find((v) => v.name === name),
    snapshot: (only) => player.snapshot(only),
    measureDraw: (count) => player.measureDraw(count),
    effectorOnScreen: () => player.effectorOnScreen(),
    plots: () => (player.plots ? player.plots.describe() : null),
  };
}

start();
