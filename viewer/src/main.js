// The viewer page: plays a traced run of vexa-sim in 3-D. The run's data is embedded in
// the page (see app/view/view_data.h for its form); nothing is fetched. The player reads
// frames from a FrameStore, which a page fills at once and a live run frame by frame
// (run.addFrame, then player.runChanged()).
import { loadPage } from './page_data.js';
import { SceneView } from './scene_view.js';
import { Timing } from './timing.js';
import { EVENT_KINDS, runEvents } from './events.js';
import { globalState, orbitFrame, orbitMap } from './orbit.js';
import { drawHud } from './hud_canvas.js';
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

class Player extends SceneView {
  constructor(run) {
    super(run, $('view'));
    this.time = this.start;
    this.playing = false;
    this.speed = 1;
    this.timing = new Timing();
    this.pickedLine = null;  // the timeline line clicked, while the time is still its own
    this.orbit = null;       // the orbit frame in use; null: seen from the reference vessel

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
    super.setCameraMode(mode);
    $('camera').value = mode;
    const free = mode === 'free';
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

  // The map from the reference vessel's frame to the view's at frame i.
  frameMap(i, alpha) {
    return this.orbit ? orbitMap(this.orbit.frame, this.store, i, alpha) : null;
  }

  // Every vessel at the present time.
  place() {
    const { i, alpha } = this.store.frameAt(this.time);
    const map = this.frameMap(i, alpha);
    if (map) {
      const m = map.m, o = map.o;
      this.frameGroup.matrix.set(m[0], m[1], m[2], o[0], m[3], m[4], m[5], o[1], m[6], m[7], m[8], o[2], 0, 0, 0, 1);
    } else {
      this.frameGroup.matrix.identity();
    }
    this.frameGroup.matrixWorldNeedsUpdate = true;
    this.placeAt(i, alpha, this.time);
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
