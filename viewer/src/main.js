// The viewer page: plays a traced run of vexa-sim in 3-D. The run's data is embedded in
// the page (see app/view_data.h for its form); nothing is fetched.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { frameAt } from './tracks.js';
import { VesselView } from './vessel_view.js';
import { Timing } from './timing.js';
import { PlotsPanel } from './plots.js';

const MAIN_STATUS = ['stowed', 'stowing', 'on-line'];
const CONTROL_MODE = ['target point', 'shoulder', 'elbow', 'wrist'];
const CAMERA_MODE = ['root', 'elbow', 'wrist'];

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
    this.times = run.t;
    this.start = this.times[0];
    this.end = this.times[this.times.length - 1];
    this.time = this.start;
    this.playing = false;
    this.speed = 1;
    this.follow = false;
    this.timing = new Timing();
    this.dirty = true;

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
    this.space = new THREE.Group();
    this.space.scale.set(1, 1, -1);
    this.scene.add(this.space);
    this.vessels = run.vessels.map((v) => new VesselView(v, run.meshes));
    for (const v of this.vessels) this.space.add(v.root);
    this.arm = this.vessels.find((v) => v.data.grapple) || null;

    this.camera = new THREE.PerspectiveCamera(45, 1, 0.05, 20000);
    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.enableDamping = false;
    this.controls.addEventListener('change', () => { this.dirty = true; });

    this.resize();
    window.addEventListener('resize', () => this.resize());
    this.place();
    this.frameCamera();
    this.buildControls();
    this.buildTimeline();
    // The plots panel, when the page carries its charts: a click on a chart goes there.
    if (run.plots) this.plots = new PlotsPanel($('plots'), run.plots, { onPick: (t) => this.setTime(t) });
    this.lastWall = null;
    requestAnimationFrame((now) => this.tick(now));
  }

  resize() {
    const canvas = this.renderer.domElement;
    const w = canvas.clientWidth || 1, h = canvas.clientHeight || 1;
    this.renderer.setSize(w, h, false);
    this.camera.aspect = w / h;
    this.camera.updateProjectionMatrix();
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
    slider.min = this.start;
    slider.max = this.end;
    slider.addEventListener('input', () => this.setTime(parseFloat(slider.value)));
    $('play').addEventListener('click', () => this.setPlaying(!this.playing));
    $('speed').addEventListener('change', (e) => { this.speed = parseFloat(e.target.value); });
    $('follow').addEventListener('change', (e) => this.setFollow(e.target.checked));
    if (!this.arm) $('follow').disabled = true;
    window.addEventListener('keydown', (e) => {
      if (e.code !== 'Space' || ['INPUT', 'SELECT', 'BUTTON'].includes(e.target.tagName)) return;
      e.preventDefault();
      this.setPlaying(!this.playing);
    });
  }

  buildTimeline() {
    const list = $('timeline');
    this.lines = this.run.timeline.map((entry) => {
      const li = document.createElement('li');
      li.dataset.t = entry.t;
      const t = document.createElement('span');
      t.className = 't';
      t.textContent = formatTime(entry.t);
      const text = document.createElement('span');
      text.textContent = entry.vessel ? `${entry.vessel}  ${entry.text}` : entry.text;
      li.append(t, text);
      li.addEventListener('click', () => this.setTime(entry.t));
      list.append(li);
      return { t: entry.t, li };
    });
  }

  setPlaying(on) {
    if (on && this.time >= this.end) this.time = this.start;
    this.playing = on;
    $('play').textContent = on ? 'Pause' : 'Play';
    this.lastWall = null;
    this.dirty = true;
  }

  setTime(t) {
    this.time = Math.min(this.end, Math.max(this.start, t));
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

  // Every vessel at the present time.
  place() {
    const { i, alpha } = frameAt(this.times, this.time);
    this.frame = i;
    const glowing = new Set();
    for (const v of this.vessels) {
      const g = v.glowingAt(i);
      if (g) glowing.add(g);
    }
    for (const v of this.vessels) {
      v.update(i, alpha, this.time);
      v.setGlow(glowing.has(v.name));
    }
    this.scene.updateMatrixWorld();
    if (this.follow && this.arm) this.followArm();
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

  updatePanel() {
    $('time-label').textContent = `${formatTime(this.time)} / ${formatTime(this.end)}`;
    const slider = $('time-slider');
    if (document.activeElement !== slider) slider.value = this.time;
    const lines = [`seen from ${this.run.reference}`];
    for (const v of this.vessels) {
      const s = v.statusAt(this.frame);
      if (!s) continue;
      let line = `${v.name}: ${MAIN_STATUS[s[0]] ?? s[0]}, control ${CONTROL_MODE[s[1]] ?? s[1]}, camera ${CAMERA_MODE[s[2]] ?? s[2]}`;
      const held = v.heldAt(this.frame);
      if (held) line += `, holding ${held}`;
      const glowing = v.glowingAt(this.frame);
      if (glowing) line += `, lighting ${glowing}`;
      lines.push(line);
    }
    $('status').textContent = lines.join('\n');
    if (this.plots) this.plots.setTime(this.time);
    let current = -1;
    this.lines.forEach((l, k) => { if (l.t <= this.time + 1e-9) current = k; });
    if (current !== this.currentLine) {
      this.lines.forEach((l, k) => {
        l.li.classList.toggle('past', k < current);
        l.li.classList.toggle('current', k === current);
      });
      if (current >= 0) this.lines[current].li.scrollIntoView({ block: 'nearest' });
      this.currentLine = current;
    }
  }

  // For checks: draws now, with only the named vessel shown when one is named, and reads
  // the picture back as a grid of cells, '1' where something is drawn ('0': background).
  snapshot(only, columns = 160, rows = 90) {
    this.place();
    const shown = this.vessels.map((v) => v.root.visible);
    if (only) this.vessels.forEach((v) => { v.root.visible = v.root.visible && v.name === only; });
    this.renderer.render(this.scene, this.camera);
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
      this.renderer.render(this.scene, this.camera);
      gl.finish();
      times.push(performance.now() - begin);
    }
    this.time = saved;
    this.dirty = true;
    times.sort((a, b) => a - b);
    return { meanMs: times.reduce((a, b) => a + b, 0) / count, maxMs: times[count - 1],
             calls: this.renderer.info.render.calls, triangles: this.renderer.info.render.triangles };
  }

  // For checks: where the arm's end effector is on the screen (-1..1 both ways), or null.
  effectorOnScreen() {
    this.place();
    const at = this.arm && this.arm.effectorWorld();
    if (!at) return null;
    this.camera.updateMatrixWorld();
    const p = at.project(this.camera);
    return { x: p.x, y: p.y };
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
      this.renderer.render(this.scene, this.camera);
      this.timing.addDraw(performance.now() - begin, now);
      this.updatePanel();
    }
    requestAnimationFrame((t) => this.tick(t));
  }
}

function start() {
  let run;
  try {
    run = JSON.parse($('vexa-run').textContent);
  } catch (e) {
    showMessage(`The run's data in this page cannot be read: ${e.message}`);
    return;
  }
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
