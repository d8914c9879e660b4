// The plots panel (viewer/src/plots.js) in a real browser: first on its own, bundled with
// esbuild into a bare page and given charts whose numbers are known; then in the page that
// `vexa-sim view` writes for a traced run of the bundled demo, driven as a user would.
//
// Everything the test writes stays in its own temporary folder (the browser's profile and
// temporary files too). Set VEXA_PLOTS_PICTURE to a path to get a screenshot of the page.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumPath } from './chromium_path.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const viewer = path.resolve(here, '..');
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-plots-test-'));
process.env.TMPDIR = dir;
const { chromium } = await import('playwright-core');

const vexaSim = process.env.VEXA_SIM || path.join(viewer, '..', 'build', 'vexa-sim');
const browserPath = chromiumPath();
let context;
const problems = [];

async function open(file) {
  const page = await context.newPage();
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`exception: ${e.message}`));
  page.on('request', (r) => { if (!r.url().startsWith('file://') && !r.url().startsWith('data:')) problems.push(`request: ${r.url()}`); });
  await page.goto(`file://${file}`);
  return page;
}

before(async () => {
  assert.ok(browserPath, 'no chromium on PATH (scripts/setup installs it; or set VEXA_CHROMIUM)');
  // The module alone: an entry that hands it to the page.
  fs.writeFileSync(path.join(dir, 'entry.js'),
    `import { PlotsPanel, unwrapDegrees } from ${JSON.stringify(path.join(viewer, 'src', 'plots.js'))};\n` +
    'window.PlotsPanel = PlotsPanel; window.unwrapDegrees = unwrapDegrees;\n');
  execFileSync(path.join(viewer, 'node_modules', '.bin', 'esbuild'),
    [path.join(dir, 'entry.js'), '--bundle', '--format=iife', `--outfile=${path.join(dir, 'plots.js')}`,
     '--log-level=warning'], { cwd: viewer });
  fs.writeFileSync(path.join(dir, 'bare.html'),
    '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body style="margin:0;background:#000;width:900px">' +
    '<div id="plots"></div><script src="plots.js"></script></body></html>');

  execFileSync(vexaSim, ['run', '--trace', 'demo.jsonl', '--trace-interval', '0.1', '--quiet'], { cwd: dir });
  execFileSync(vexaSim, ['view', 'demo.jsonl', '-o', 'demo.html', '--quiet'], { cwd: dir });

  context = await chromium.launchPersistentContext(path.join(dir, 'profile'), {
    executablePath: browserPath,
    headless: true,
    viewport: { width: 1280, height: 900 },
    args: ['--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  if (context) await context.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

test('a joint angle that turns through 0 stays one curve', async () => {
  const page = await open(path.join(dir, 'bare.html'));
  const cases = [
    [[350, 10, 30], [350, 370, 390]],
    [[10, 350, 330], [10, -10, -30]],
    [[0, 170, 340, 170], [0, 170, 340, 170]],
    [[355, null, 5], [355, null, 365]],
  ];
  for (const [input, expected] of cases) {
    assert.deepEqual(await page.evaluate((v) => window.unwrapDegrees(v), input), expected);
  }
  await page.close();
});

test('the panel draws each chart with its curves and marks the time it is given', async () => {
  const page = await open(path.join(dir, 'bare.html'));
  const picked = await page.evaluate(() => {
    window.picked = [];
    const t = [0, 2, 4, 6, 8, 10];
    window.panel = new window.PlotsPanel(document.getElementById('plots'), {
      t,
      charts: [
        { title: 'Joint angles', unit: 'deg', series: [
          { label: 'root', values: [0, 10, 20, 30, 40, 50] },
          { label: 'shoulder', values: [5, 5, null, null, 5, 5] }] },
        { title: 'Core ship\'s mass', unit: 'kg', series: [{ label: 'STATION', values: [1, 1, 2, 2, 2, 2] }] },
      ],
    }, { onPick: (x) => window.picked.push(x) });
    return window.panel.describe();
  });
  assert.deepEqual(picked.map((c) => [c.title, c.labels]),
    [['Joint angles (deg)', ['root', 'shoulder']], ['Core ship\'s mass (kg)', ['STATION']]]);
  for (const c of picked) assert.ok(Math.abs(c.mark) < 1e-6, `mark at ${c.mark} at the start`);

  for (const [t, at] of [[5, 0.5], [10, 1], [2.5, 0.25], [12, null]]) {
    const marks = await page.evaluate((x) => { window.panel.setTime(x); return window.panel.describe().map((c) => c.mark); }, t);
    for (const m of marks) {
      if (at === null) assert.equal(m, null, `t ${t}`);
      else assert.ok(Math.abs(m - at) < 0.005, `t ${t}: mark at ${m}, expected ${at}`);
    }
  }

  // The first chart's curve in the first colour; the mark drawn over it in red.
  const colours = await page.evaluate(() => {
    const canvas = document.querySelector('.vexa-plot canvas');
    const g = canvas.getContext('2d');
    const d = g.getImageData(0, 0, canvas.width, canvas.height).data;
    let blue = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] < 40 && Math.abs(d[i + 1] - 114) < 40 && d[i + 2] > 140) ++blue;
    return { blue };
  });
  assert.ok(colours.blue > 100, `curve pixels: ${colours.blue}`);

  // A click at three quarters of a chart's time axis picks 7.5 s.
  const box = await page.evaluate(() => {
    const a = window.panel.plotArea(1);
    const r = window.panel.charts[1].area.getBoundingClientRect();
    return { x: r.left + a.left + 0.75 * (a.right - a.left), y: r.top + (a.top + a.bottom) / 2 };
  });
  await page.mouse.click(box.x, box.y);
  await page.waitForFunction(() => window.picked.length > 0);
  const got = await page.evaluate(() => window.picked);
  assert.equal(got.length, 1);
  assert.ok(Math.abs(got[0] - 7.5) < 0.05, `picked ${got[0]}`);

  // A series that does not have one value a time is refused with its name.
  const refused = await page.evaluate(() => {
    try {
      new window.PlotsPanel(document.createElement('div'), { t: [0, 1], charts: [{ title: 'A', unit: 'm', series: [{ label: 'x', values: [1] }] }] });
      return null;
    } catch (e) { return e.message; }
  });
  assert.equal(refused, 'plots: the series "x" of "A" needs one value a time (2)');
  await page.close();
});

test('the viewer page shows the run\'s charts, marks the slider\'s time and goes where a chart is clicked', async () => {
  const page = await open(path.join(dir, 'demo.html'));
  // The panel comes once the view has drawn its first frame.
  await page.waitForFunction(() => window.vexaViewer && window.vexaViewer.timing().frames > 0 && window.vexaViewer.plots());
  const charts = await page.evaluate(() => window.vexaViewer.plots());
  assert.deepEqual(charts.map((c) => [c.title, c.labels]), [
    ['Joint angles (deg)', ['root', 'shoulder', 'elbow', 'wrist horizontal', 'wrist vertical', 'wrist roll']],
    ['End effector\'s distance (m)', ['to the target', 'to the closest object']],
    ['Platform on the rail (m)', ['VEXA1']],
    ['Core ship\'s mass (kg)', ['STATION']],
  ]);
  // The curves are the trace's numbers (to the charts' 1e-4), gaps and all: every frame of
  // it, as 1,020 frames are fewer than the charts thin to.
  const frames = fs.readFileSync(path.join(dir, 'demo.jsonl'), 'utf8').split('\n').filter((l) => l.trim())
    .map((l) => JSON.parse(l)).map((f) => ({ t: f.t, arm: f.vessels.find((v) => v.name === 'VEXA1').arm }));
  const curves = await page.evaluate(() => {
    const p = window.vexaViewer.run.plots;
    const curve = (chart, label) => p.charts.find((c) => c.title === chart).series.find((s) => s.label === label).values;
    return { t: p.t, mass: curve('Core ship\'s mass', 'STATION'), platform: curve('Platform on the rail', 'VEXA1'),
             closest: curve('End effector\'s distance', 'to the closest object') };
  });
  assert.equal(curves.t.length, frames.length);
  const close = (got, want, what) => assert.ok(Math.abs(got - want) <= 6e-5, `${what}: ${got}, the trace ${want}`);
  let gaps = 0;
  frames.forEach((f, k) => {
    close(curves.t[k], f.t, `t ${k}`);
    close(curves.mass[k], f.arm.core_mass, `mass at ${f.t}`);
    close(curves.platform[k], f.arm.platform.position, `platform at ${f.t}`);
    const closest = f.arm.payload.closest;
    if (closest) close(curves.closest[k], closest.distance, `closest at ${f.t}`);
    else { assert.equal(curves.closest[k], null, `closest at ${f.t}`); ++gaps; }
  });
  assert.ok(gaps > 0 && gaps < frames.length, `${gaps} frames without a closest object`);

  // The demo's trace runs from 0.1 s to 102 s: the slider at 51.05 s is the middle.
  const slider = page.locator('#time-slider');
  await slider.evaluate((s) => { s.value = '51.05'; s.dispatchEvent(new Event('input')); });
  await page.waitForFunction(() => window.vexaViewer.plots().every((c) => c.mark !== null && Math.abs(c.mark - 0.5) < 0.01));

  const mass = page.locator('.vexa-plot-area').nth(3);
  const area = await page.evaluate(() => {
    const c = document.querySelectorAll('.vexa-plot canvas')[3];
    const r = c.getBoundingClientRect();
    return { w: r.width, h: r.height };
  });
  assert.ok(area.w > 150 && area.h > 100, `chart of ${area.w} x ${area.h} px`);
  // A click at the chart's first tenth: the player goes to about a tenth of the run.
  const at = await page.evaluate(() => {
    const a = window.vexaViewer.player.plots.plotArea(3);
    return { x: a.left + 0.1 * (a.right - a.left), y: (a.top + a.bottom) / 2 };
  });
  await mass.click({ position: at });
  await page.waitForFunction(() => Math.abs(window.vexaViewer.time - 51.05) > 1);
  const time = await page.evaluate(() => window.vexaViewer.time);
  assert.ok(Math.abs(time - (0.1 + 0.1 * 101.9)) < 0.5, `time after the click: ${time}`);
  if (process.env.VEXA_PLOTS_PICTURE) {
    await slider.evaluate((s) => { s.value = '58'; s.dispatchEvent(new Event('input')); });
    await page.waitForTimeout(200);
    await page.screenshot({ path: process.env.VEXA_PLOTS_PICTURE });
  }
  await page.close();
});

test('no error in the console and nothing fetched', () => {
  assert.deepEqual(problems, []);
});
