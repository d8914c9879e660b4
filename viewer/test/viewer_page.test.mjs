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

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-viewer-test-'));
// Playwright and Chromium put their temporary files under TMPDIR: keep them in ours.
process.env.TMPDIR = dir;
const { chromium } = await import('playwright-core');

function findOnPath(names) {
  for (const d of (process.env.PATH || '').split(path.delimiter)) {
    for (const n of names) {
      const p = path.join(d, n);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch { /* not here */ }
    }
  }
  return null;
}

const vexaSim = process.env.VEXA_SIM || path.join(repo, 'build', 'vexa-sim');
const browserPath = process.env.VEXA_CHROMIUM || findOnPath(['chromium', 'chromium-browser', 'google-chrome']);

let context, page, figures = {};
const problems = [];  // console errors and uncaught exceptions, over the whole session

before(async () => {
  assert.ok(browserPath, 'no chromium on PATH (scripts/setup installs it; or set VEXA_CHROMIUM)');
  execFileSync(vexaSim, ['run', '--trace', 'demo.jsonl', '--quiet'], { cwd: dir });
  execFileSync(vexaSim, ['view', 'demo.jsonl', '-o', 'demo.html', '--quiet'], { cwd: dir });
  figures.pageBytes = fs.statSync(path.join(dir, 'demo.html')).size;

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
});

after(async () => {
  if (context) await context.close();
  console.log(`viewer figures: page ${(figures.pageBytes / 1e6).toFixed(2)} MB, loaded in ${figures.loadMs} ms, ` +
              `${figures.fps?.toFixed(1)} fps while playing, draw ${figures.meanMs?.toFixed(2)} ms mean / ` +
              `${figures.p95Ms?.toFixed(2)} ms p95 per frame over ${figures.frames} frames; with the drawing ` +
              `finished ${figures.finished?.meanMs.toFixed(2)} ms mean / ${figures.finished?.maxMs.toFixed(2)} ms worst ` +
              `(${figures.finished?.calls} draw calls, ${figures.finished?.triangles} triangles)`);
  fs.rmSync(dir, { recursive: true, force: true });
});

const shownTime = async () => parseFloat(await page.locator('#time-label').textContent());
const differing = (a, b) => [...a].filter((c, i) => c !== b[i]).length;
const drawnCells = (s) => [...s.cells].filter((c) => c === '1').length;

// The frame where the end effector is farthest from the arm's base: the arm stretched out.
async function stretchedTime() {
  return page.evaluate(() => {
    const p = window.vexaViewer.player;
    const g = p.arm.data.grapple;
    let best = 0, at = 0;
    for (let i = 0; i * g.stride < g.rows.length; ++i) {
      const r = g.rows.slice(i * g.stride, i * g.stride + 3);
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

test('a click on a timeline line jumps there', async () => {
  const line = page.locator('#timeline li', { hasText: 'target reached' }).first();
  const t = parseFloat(await line.getAttribute('data-t'));
  await page.evaluate(() => window.vexaViewer.setTime(0));
  await line.click();
  await page.waitForTimeout(100);
  assert.equal((await shownTime()).toFixed(2), t.toFixed(2));
  assert.ok(await line.evaluate((li) => li.classList.contains('current')));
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
    const g = v.data.grapple;
    let worstError = 0;
    for (let i = 0; i < window.vexaViewer.player.times.length; i += 7) {
      const want = g.rows.slice(i * g.stride, i * g.stride + 3);
      let nearest = Infinity;
      for (const list of v.enginePointLists(i))
        for (const p of list) nearest = Math.min(nearest, Math.hypot(p[0] - want[0], p[1] - want[1], p[2] - want[2]));
      worstError = Math.max(worstError, nearest);
    }
    return worstError;
  });
  assert.ok(worst < 1e-4, `the engine's end effector is up to ${worst} m off the trace's`);
});

test('no error in the console and nothing fetched', () => {
  assert.deepEqual(problems, []);
});
