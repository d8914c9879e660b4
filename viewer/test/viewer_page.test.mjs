// The viewer page in a real browser: the bundled demo is run with --trace, its page is
// written with `vexa-sim view` and opened from the file system in headless Chromium
// (WebGL in software), driven through playwright-core as a user would drive it.
//
// Everything the test writes stays in its own temporary folder (the browser's profile and
// temporary files too). Set VEXA_VIEWER_PICTURE to a path to get the screenshot there as
// well (scripts/viewer-picture does, for the README).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumPath } from './chromium_path.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-viewer-test-'));
// Playwright and Chromium put their temporary files under TMPDIR: keep them in ours.
process.env.TMPDIR = dir;
const { chromium } = await import('playwright-core');

const vexaSim = process.env.VEXA_SIM || path.join(repo, 'build', 'vexa-sim');
const browserPath = chromiumPath();

let context, page, tug, figures = {};
const problems = [];  // console errors and uncaught exceptions, over the whole session

before(async () => {
  assert.ok(browserPath, 'no chromium on PATH (scripts/setup installs it; or set VEXA_CHROMIUM)');
  execFileSync(vexaSim, ['run', '--trace', 'demo.jsonl', '--quiet'], { cwd: dir });
  execFileSync(vexaSim, ['view', 'demo.jsonl', '-o', 'demo.html', '--quiet'], { cwd: dir });
  figures.pageBytes = fs.statSync(path.join(dir, 'demo.html')).size;
  execFileSync(vexaSim, ['run', path.join(repo, 'scenarios', 'tug_push.scn'), '--script', path.join(repo, 'scenarios', 'tug_push.vxs'),
                         '--trace', 'tug.jsonl', '--quiet'], { cwd: dir });
  execFileSync(vexaSim, ['view', 'tug.jsonl', '-o', 'tug.html', '--quiet'], { cwd: dir });

  context = await chromium.launchPersistentContext(path.join(dir, 'profile'), {
    executablePath: browserPath,
    headless: true,
    viewport: { width: 1280, height: 720 },
    args: ['--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  page = context.pages()[0] || await context.newPage();
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`exception: ${e.message}`));
  // Nothing may be fetched: any request but the page itself is a fault.
  page.on('request', (r) => { if (!r.url().startsWith('file://') && !r.url().startsWith('data:')) problems.push(`request: ${r.url()}`); });

  const begin = Date.now();
  await page.goto(`file://${path.join(dir, 'demo.html')}`);
  await page.waitForFunction(() => window.vexaViewer && window.vexaViewer.timing().frames > 0);
  figures.loadMs = Date.now() - begin;
  // Since navigation began, as the page itself measures it.
  figures.firstFrameMs = await page.evaluate(() => window.vexaViewer.firstFrameMs);
});

// The tug_push page, in a tab of its own while its test runs (a tab behind another gets no
// animation frames).
async function openTug() {
  tug = await context.newPage();
  tug.on('console', (m) => { if (m.type() === 'error') problems.push(`console (tug): ${m.text()}`); });
  tug.on('pageerror', (e) => problems.push(`exception (tug): ${e.message}`));
  await tug.goto(`file://${path.join(dir, 'tug.html')}`);
  await tug.waitForFunction(() => window.vexaViewer && window.vexaViewer.timing().frames > 0);
}

// The trace's frames, read here as plain JSON: what the page must show.
function traceFrames(file) {
  return fs.readFileSync(path.join(dir, file), 'utf8').split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
}

after(async () => {
  if (context) await context.close();
  console.log(`viewer figures: page ${(figures.pageBytes / 1e6).toFixed(2)} MB, first frame ${figures.firstFrameMs?.toFixed(0)} ms ` +
              `after navigation, loaded in ${figures.loadMs} ms, ` +
              `${figures.fps?.toFixed(1)} fps while playing, draw ${figures.meanMs?.toFixed(2)} ms mean / ` +
              `${figures.p95Ms?.toFixed(2)} ms p95 per frame over ${figures.frames} frames; with the drawing ` +
              `finished ${figures.finished?.meanMs.toFixed(2)} ms mean / ${figures.finished?.maxMs.toFixed(2)} ms worst ` +
              `(${figures.finished?.calls} draw calls, ${figures.finished?.triangles} triangles)`);
  fs.rmSync(dir, { recursive: true, force: true });
});

const shownTime = async () => parseFloat(await page.locator('#time-label').textContent());
// Waits until the page has drawn the time t (a loaded machine may take a while).
const drawn = (p, t) => p.waitForFunction((tt) => parseFloat(document.getElementById('time-label').textContent).toFixed(2) === tt,
                                          Math.max(0.02, t).toFixed(2));
const differing = (a, b) => [...a].filter((c, i) => c !== b[i]).length;
const drawnCells = (s) => [...s.cells].filter((c) => c === '1').length;

// The frame where the end effector is farthest from the arm's base: the arm stretched out.
async function stretchedTime() {
  return page.evaluate(() => {
    const p = window.vexaViewer.player;
    let best = 0, at = 0;
    for (let i = 0; i < p.store.count; ++i) {
      const r = p.arm.grappleAt(i);
      const d = Math.hypot(r[0], r[1], r[2]);
      if (d > best) { best = d; at = i; }
    }
    return p.times[at];
  });
}

test('the page loads from the file system and draws the run', async () => {
  assert.ok(figures.loadMs < 10000, `loaded in ${figures.loadMs} ms`);
  const all = await page.evaluate(() => window.vexaViewer.snapshot());
  assert.ok(drawnCells(all) > all.cells.length * 0.05, `only ${drawnCells(all)} cells drawn`);
  assert.ok(all.colours > 20, `only ${all.colours} colours: not shaded`);
  for (const name of ['STATION', 'VEXA1', 'CARGO1']) {
    const one = await page.evaluate((n) => window.vexaViewer.snapshot(n), name);
    assert.ok(drawnCells(one) > 0, `${name} is not drawn`);
  }
});

test('moving the slider to the stretched-out arm moves the arm\'s pixels', async () => {
  const slider = page.locator('#time-slider');
  const box = await slider.boundingBox();
  const { start, end } = await page.evaluate(() => ({ start: window.vexaViewer.player.start, end: window.vexaViewer.player.end }));
  await page.evaluate(() => window.vexaViewer.setTime(0));
  const before = await page.evaluate(() => window.vexaViewer.snapshot('VEXA1'));
  const target = await stretchedTime();
  // Drag the thumb as a user would: from the start to the stretched-out moment.
  const thumb = 8;
  const x = (t) => box.x + thumb + ((t - start) / (end - start)) * (box.width - 2 * thumb);
  await page.mouse.move(x(start), box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(x(target), box.y + box.height / 2, { steps: 8 });
  await page.mouse.up();
  const shown = await shownTime();
  assert.ok(Math.abs(shown - target) < 1.0, `slider shows ${shown} s, wanted about ${target} s`);
  const afterMove = await page.evaluate(() => window.vexaViewer.snapshot('VEXA1'));
  const moved = differing(before.cells, afterMove.cells);
  assert.ok(moved > drawnCells(before) * 0.3, `only ${moved} of the arm's cells changed`);
  const picture = path.join(dir, 'viewer.png');
  await page.screenshot({ path: picture });
  if (process.env.VEXA_VIEWER_PICTURE) fs.copyFileSync(picture, process.env.VEXA_VIEWER_PICTURE);
});

test('play advances the shown time at the chosen speed, pause stops it', async () => {
  await page.evaluate(() => window.vexaViewer.setTime(2));
  await page.selectOption('#speed', '1');
  await page.evaluate(() => window.vexaViewer.resetTiming());
  await page.click('#play');
  await page.waitForTimeout(1500);
  await page.click('#play');
  const atOne = await shownTime();
  assert.ok(atOne > 2.5 && atOne < 5, `after 1.5 s at 1x the page shows ${atOne} s`);
  Object.assign(figures, await page.evaluate(() => window.vexaViewer.timing()));
  figures.finished = await page.evaluate(() => window.vexaViewer.measureDraw(60));
  await page.waitForTimeout(300);
  assert.equal(await shownTime(), atOne, 'paused, yet the time went on');

  await page.selectOption('#speed', '16');
  await page.click('#play');
  await page.waitForTimeout(1000);
  await page.click('#play');
  const atSixteen = await shownTime();
  assert.ok(atSixteen - atOne > 8, `1 s at 16x went from ${atOne} s to ${atSixteen} s`);
});

test('a click on a timeline line jumps there and highlights that line, not another of its instant', async () => {
  const line = page.locator('#timeline li', { hasText: 'target reached' }).first();
  const t = parseFloat(await line.getAttribute('data-t'));
  await page.evaluate(() => window.vexaViewer.setTime(0));
  await drawn(page, 0);  // and the timeline scrolled to its start
  await line.click();
  await drawn(page, t);
  assert.ok(await line.evaluate((li) => li.classList.contains('current')));
  // The release's instant has several lines; the first of them is clicked.
  const released = page.locator('#timeline li', { hasText: 'released CARGO1' });
  const at = await released.getAttribute('data-t');
  const same = page.locator(`#timeline li[data-t="${at}"]`);
  assert.ok(await same.count() > 1, 'the release\'s instant has one line only');
  await released.click();
  await drawn(page, parseFloat(at));
  const current = await page.locator('#timeline li.current').allTextContents();
  assert.equal(current.length, 1);
  assert.match(current[0], /released CARGO1/);
});

test('the timeline filter shows the lines holding its words', async () => {
  await page.fill('#timeline-filter', 'released cargo1');
  const shown = await page.locator('#timeline li:not([hidden])').allTextContents();
  assert.equal(shown.length, 1, shown.join(' | '));
  assert.match(shown[0], /85\.02 s\s*VEXA1\s+released CARGO1/);
  await page.fill('#timeline-filter', '');
  const lines = traceFrames('demo.jsonl').flatMap((f) => f.timeline || []).length;
  assert.ok(lines > 50, `the demo's timeline has ${lines} lines only`);
  assert.equal(await page.locator('#timeline li:not([hidden])').count(), lines);
});

test('the time slider marks the grapple, the release and each target reached at their moments', async () => {
  const marks = await page.locator('#marks .mark').evaluateAll((ms) => ms.map((m) => ({ kind: m.dataset.kind, t: parseFloat(m.dataset.t) })));
  const lines = traceFrames('demo.jsonl').flatMap((f) => f.timeline || []);
  const when = (re) => lines.filter((l) => re.test(l.text)).map((l) => l.t);
  const near = (kind, t) => marks.some((m) => m.kind === kind && Math.abs(m.t - t) < 0.02);
  for (const t of when(/^grappled CARGO1/)) assert.ok(near('grapple', t), `no grapple mark at ${t} s`);
  for (const t of when(/^released CARGO1/)) assert.ok(near('release', t), `no release mark at ${t} s`);
  const reached = when(/^target reached/);
  assert.equal(reached.length, 2);
  for (const t of reached) assert.ok(near('reached', t), `no target mark at ${t} s`);
  for (const t of when(/^can't grapple/)) assert.ok(near('warning', t), `no warning mark at ${t} s`);
  // A click on a mark goes to its moment.
  const release = page.locator('#marks .mark.release').first();
  await release.click();
  await drawn(page, parseFloat(await release.getAttribute('data-t')));
});

test('the page holds the trace\'s frames: poses, states and times at several moments', async () => {
  const frames = traceFrames('demo.jsonl');
  for (const k of [0, 1000, 2500, 3900, frames.length - 1]) {
    const f = frames[k];
    const ref = f.vessels.find((v) => v.name === 'STATION');
    for (const name of ['VEXA1', 'CARGO1']) {
      const v = f.vessels.find((x) => x.name === name);
      // Expected: the position in the station's frame, R^T (p - p_ref), worked out here.
      const d = v.pos.map((x, i) => x - ref.pos[i]);
      const want = [0, 1, 2].map((c) => ref.rot[0][c] * d[0] + ref.rot[1][c] * d[1] + ref.rot[2][c] * d[2]);
      const got = await page.evaluate(([kk, n]) => {
        const p = window.vexaViewer.player, v = window.vexaViewer.vessel(n);
        return { t: p.store.time(kk), pos: p.store.lerp(kk, 0, v.slots.pos, 3), anim: p.store.lerp(kk, 0, v.slots.anim[0], v.slots.anim[1]) };
      }, [k, name]);
      assert.ok(Math.abs(got.t - f.t) < 1e-8, `frame ${k}: ${got.t} s, the trace ${f.t} s`);
      const off = Math.hypot(...want.map((x, i) => x - got.pos[i]));
      assert.ok(off < 1e-5, `frame ${k}: ${name} ${off} m off the trace`);
      v.animations.forEach((s, i) => assert.ok(Math.abs(s - got.anim[i]) < 1e-8, `frame ${k}: ${name} animation ${i} ${got.anim[i]}, the trace ${s}`));
    }
  }
});

test('the cargo glows in the trace\'s colours: red while it may not be grappled, green while it may', async () => {
  const frames = traceFrames('demo.jsonl');
  const colourAt = (f) => f.vessels.find((v) => v.name === 'CARGO1').materials[0].emissive[0];
  // The arm blinks the glow: a moment amid a run of lit frames.
  const lit = (rgba) => frames.findIndex((f, k) => k + 4 < frames.length && [0, 2, 4].every((d) => colourAt(frames[k + d]).join() === rgba));
  const red = frames[lit('1,0,0,1') + 2], green = frames[lit('0,1,0,1') + 2];
  assert.ok(red && green, 'the demo\'s trace lights the cargo red and green');
  for (const [f, want] of [[red, [1, 0, 0]], [green, [0, 1, 0]]]) {
    const got = await page.evaluate((t) => {
      window.vexaViewer.setTime(t);
      window.vexaViewer.player.place();
      const v = window.vexaViewer.vessel('CARGO1');
      const objects = v.sceneObjects[v.sceneIndex];
      const cells = window.vexaViewer.snapshot('CARGO1');
      return { emissive: objects.meshMaterials[0].map((m) => m.emissive.toArray()), drawn: cells.cells.includes('1') };
    }, f.t);
    for (const e of got.emissive) assert.deepEqual(e, want, `at ${f.t} s the cargo glows ${e}`);
  }
});

test('"follow the arm" keeps the end effector in the middle of the view', async () => {
  await page.evaluate(() => window.vexaViewer.setTime(22));
  await page.check('#follow');
  for (const t of [26, 31, 38]) {
    const at = await page.evaluate((tt) => {
      window.vexaViewer.setTime(tt);
      return window.vexaViewer.effectorOnScreen();
    }, t);
    assert.ok(Math.hypot(at.x, at.y) < 0.02, `at ${t} s the end effector is at ${at.x}, ${at.y}`);
  }
  await page.uncheck('#follow');
});

test('the mouse orbits and zooms the camera', async () => {
  const camera = () => page.evaluate(() => {
    const p = window.vexaViewer.player;
    return { pos: p.camera.position.toArray(), distance: p.camera.position.distanceTo(p.controls.target) };
  });
  const box = await page.locator('#view').boundingBox();
  const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  const start = await camera();
  await page.mouse.move(cx, cy);
  await page.mouse.wheel(0, -400);
  await page.waitForTimeout(100);
  const zoomed = await camera();
  assert.ok(zoomed.distance < start.distance * 0.95, `wheel: ${start.distance} -> ${zoomed.distance}`);
  await page.mouse.down();
  await page.mouse.move(cx + 150, cy + 40, { steps: 6 });
  await page.mouse.up();
  const orbited = await camera();
  assert.ok(Math.abs(orbited.distance - zoomed.distance) < 1e-6 * zoomed.distance, 'a drag changed the distance');
  const moved = Math.hypot(...orbited.pos.map((x, k) => x - zoomed.pos[k]));
  assert.ok(moved > zoomed.distance * 0.2, `a drag moved the camera by only ${moved}`);
});

test('the target marker shows the trace\'s colour and blinks with its own period and duty', async () => {
  const marker = (t) => page.evaluate((tt) => {
    const v = window.vexaViewer;
    v.setTime(tt);
    v.player.place();
    const arm = v.vessel('VEXA1');
    const b = arm.sceneObjects[arm.sceneIndex].beacons[0];
    return { lit: b.points.visible, col: b.points.material.color.toArray(), spec: b.spec };
  }, t);
  const reached = parseFloat(await page.locator('#timeline li', { hasText: 'target reached' }).first().getAttribute('data-t'));
  const moving = await marker(reached - 5);
  const there = await marker(reached + 0.5);
  assert.ok(moving.col[0] > moving.col[1], `while the arm moves the marker is ${moving.col}, not red`);
  assert.ok(there.col[1] > there.col[0], `on the target the marker is ${there.col}, not green`);
  let lit = 0;
  const samples = 40;
  for (let k = 0; k < samples; ++k) if ((await marker(reached + 1 + (k / samples) * there.spec.period)).lit) ++lit;
  const duty = there.spec.duration / there.spec.period;
  assert.ok(duty > 0 && duty < 1, `duty ${duty}`);
  assert.ok(Math.abs(lit / samples - duty) <= 1.5 / samples, `lit ${lit} of ${samples} samples, duty ${duty}`);
});

test('the page moves the arm\'s groups as the simulation did: its engine puts the end effector where the trace does', async () => {
  const worst = await page.evaluate(() => {
    const v = window.vexaViewer.vessel('VEXA1');
    let worstError = 0;
    for (let i = 0; i < window.vexaViewer.player.times.length; i += 7) {
      const want = v.grappleAt(i);
      let nearest = Infinity;
      for (const list of v.enginePointLists(i))
        for (const p of list) nearest = Math.min(nearest, Math.hypot(p[0] - want[0], p[1] - want[1], p[2] - want[2]));
      worstError = Math.max(worstError, nearest);
    }
    return worstError;
  });
  assert.ok(worst < 1e-4, `the engine's end effector is up to ${worst} m off the trace's`);
});

test('the HUD beside the view is the traced display list at the slider\'s time', async () => {
  const hud = (t) => page.evaluate((tt) => {
    window.vexaViewer.setTime(tt);
    const p = window.vexaViewer.player;
    p.place();
    p.updatePanel();
    const list = Array.from(p.run.hud.lists.at(p.frame), (k) => p.run.hud.commands[k]);
    const g = document.getElementById('hud').getContext('2d');
    const pixel = (x, y) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3));
    // Solid lines across or down, whose middle pixel they cover whole and no shape covers.
    const shapes = list.filter((c) => c[0] === 'rect' || c[0] === 'ellipse');
    const free = (x, y) => !shapes.some((c) => x >= Math.min(c[1], c[3]) && x <= Math.max(c[1], c[3]) && y >= Math.min(c[2], c[4]) && y <= Math.max(c[2], c[4]));
    const lines = list.filter((c) => c[0] === 'line' && c[6] === 1 && (c[1] === c[3] || c[2] === c[4]))
      .map((c) => ({ colour: c[5], x: Math.floor((c[1] + c[3]) / 2), y: Math.floor((c[2] + c[4]) / 2) }))
      .filter((l) => free(l.x, l.y)).slice(0, 5)
      .map((l) => ({ colour: l.colour, at: pixel(l.x, l.y) }));
    const texts = list.filter((c) => c[0] === 'text').map((c) => c[3]);
    return { texts, lines, corner: pixel(1279, 1) };
  }, t);
  const frames = traceFrames('demo.jsonl');
  const f = frames.find((x) => x.t > 40);
  const shown = await hud(f.t);
  assert.deepEqual(shown.texts, f.hud.texts, 'the HUD\'s texts are not the trace\'s');
  assert.ok(shown.lines.length > 0);
  // In its colour, give or take the smoothing of the canvas.
  for (const l of shown.lines) {
    const want = [l.colour & 255, (l.colour >> 8) & 255, (l.colour >> 16) & 255];
    assert.ok(l.at.every((x, i) => Math.abs(x - want[i]) < 64), `a line of ${want} drawn in ${l.at}`);
  }
  assert.deepEqual(shown.corner, [16, 20, 32], 'the background is not the HUD\'s');
  const earlier = await hud(1.0);
  assert.notDeepEqual(earlier.texts, shown.texts, 'the HUD does not follow the slider');
});

test('the arm\'s cameras: the elbow camera sits where the pilot\'s elbow camera is traced', async () => {
  // The pilot switches to the elbow camera at 9 s with the arm still: just before, the page
  // finds the elbow camera from the arm's pose; just after, the trace says where it is.
  const frames = traceFrames('demo.jsonl');
  const after = frames.find((f) => f.t > 9.03);
  const traced = after.vessels.find((v) => v.name === 'VEXA1').camera;
  const got = await page.evaluate(() => {
    const p = window.vexaViewer.player;
    p.setCameraMode('arm:1');
    p.setTime(8.99);
    p.place();
    const c = p.armCameraAt(p.frame);
    const status = p.arm.statusAt(p.frame);
    const at = p.pilotCamera.position.toArray();
    const want = p.arm.root.localToWorld(new p.pilotCamera.position.constructor(...c.pos)).toArray();
    p.setCameraMode('free');
    return { c, mode: status[2], at, want };
  });
  assert.equal(got.mode, 0, 'before 9 s the pilot uses the root camera');
  assert.ok(Math.hypot(...got.c.pos.map((x, i) => x - traced.offset[i])) < 1e-4, `elbow camera at ${got.c.pos}, the trace ${traced.offset}`);
  const dir = Math.hypot(...got.c.dir.map((x) => x));
  assert.ok(Math.hypot(...got.c.dir.map((x, i) => x / dir - traced.dir[i])) < 1e-4, `elbow camera looks along ${got.c.dir}, the trace ${traced.dir}`);
  assert.ok(Math.hypot(...got.at.map((x, i) => x - got.want[i])) < 1e-6, 'the view is not from the camera');
});

test('tug_push in the orbit frame: the push moves the station, the speeds show it, the plume burns', async () => {
  const state = (t) => tug.evaluate((tt) => {
    const p = window.vexaViewer.player;
    p.setTime(tt);
    p.place();
    p.updatePanel();
    const tugView = window.vexaViewer.vessel('TUG');
    const objects = tugView.sceneObjects[tugView.sceneIndex];
    return { station: p.viewPosition(window.vexaViewer.vessel('STATION'), p.frame),
             status: document.getElementById('status').textContent,
             plume: objects.plumes[0].plume.visible, plumeLength: objects.plumes[0].plume.scale.y };
  }, t);
  await openTug();
  // The orbit frame of the station's orbit as it is a second before the push.
  await state(44);
  await tug.selectOption('#frame', 'orbit:STATION');
  const before = await state(44), during = await state(50), after = await state(56.5);
  // 20 kN on the 255 t of station, arm and tug for 10 s: 0.08 m/s2, 0.78 m/s at the end,
  // 3.9 m on.
  assert.ok(Math.hypot(...before.station) < 1e-3, `the station is ${before.station} off its orbit`);
  const moved = Math.hypot(...after.station.map((x, i) => x - before.station[i]));
  assert.ok(moved > 3.5 && moved < 6, `the push moved the station by ${moved} m`);
  const speed = (s, name) => parseFloat(new RegExp(`${name}: ([0-9.]+) m/s in the orbit frame`).exec(s)[1]);
  // (The station's orbit is not quite circular: a centimetre a second of drift, no more.)
  assert.ok(speed(before.status, 'STATION') < 0.03, before.status);
  assert.ok(Math.abs(speed(after.status, 'STATION') - 0.78) < 0.06, after.status);
  assert.ok(!before.plume && during.plume && !after.plume, 'the main engine\'s plume burns only while it fires');
  assert.ok(during.plumeLength > 3, `a plume of ${during.plumeLength} m at full thrust`);
  // Seen from the station, everything on it stays put.
  await tug.selectOption('#frame', 'reference');
  const fixed = await state(56.5);
  assert.ok(Math.hypot(...fixed.station) < 1e-9 && speed(fixed.status.replace(/to STATION/g, 'in the orbit frame'), 'STATION') === 0);
  // The picture: mid-push, in the orbit frame of the station's orbit before it.
  await tug.evaluate(() => window.vexaViewer.setTime(44));
  await tug.selectOption('#frame', 'orbit:STATION');
  await tug.evaluate(() => window.vexaViewer.setTime(50));
  await tug.waitForFunction(() => document.getElementById('time-label').textContent.startsWith('50.00'));
  await tug.screenshot({ path: path.join(dir, 'tug.png') });
  if (process.env.VEXA_VIEWER_PICTURE) fs.copyFileSync(path.join(dir, 'tug.png'), process.env.VEXA_VIEWER_PICTURE.replace(/\.png$/, '-tug.png'));
  await tug.close();
  await page.bringToFront();
});

test('no error in the console and nothing fetched', () => {
  assert.deepEqual(problems, []);
});
