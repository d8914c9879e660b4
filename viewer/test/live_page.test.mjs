// `vexa-sim live` in a real browser: the demo's scenario served on a free port of the
// loopback address, its page opened with the token in headless Chromium and flown through
// playwright-core as a pilot would; then the page is closed, which ends the run, and the
// session's record is replayed with `vexa-sim run` to the same save.
//
// Everything the test writes stays in its own temporary folder. Set VEXA_LIVE_PICTURE to a
// path to get the screenshot there as well (for the README).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumPath } from './chromium_path.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-live-test-'));
process.env.TMPDIR = dir;
const { chromium } = await import('playwright-core');

const vexaSim = process.env.VEXA_SIM || path.join(repo, 'build', 'vexa-sim');
const browserPath = chromiumPath();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let live, url, context, page, exited, stdout = '', stderr = '';
const problems = [];

// A raw request to the server; resolves with the status code (101 for a socket accepted).
function request(target, headers = {}) {
  const u = new URL(url);
  return new Promise((resolve, reject) => {
    const r = http.request({ host: u.hostname, port: u.port, path: target, headers });
    r.on('response', (res) => { res.resume(); resolve(res.statusCode); });
    r.on('upgrade', (res, socket) => { socket.destroy(); resolve(res.statusCode); });
    r.on('error', reject);
    r.end();
  });
}
const upgrade = { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
                  'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==' };

async function waitFor(what, check, ms = 10000, arg = undefined) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await page.evaluate(check, arg);
    if (v) return v;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await sleep(50);
  }
}
const arm = () => page.evaluate(() => {
  const i = window.vexaLive.vessels.findIndex((v) => v.class === 'VEXA');
  return { ...window.vexaLive.arm[i], anim: window.vexaLive.anim[i] };
});

before(async () => {
  assert.ok(browserPath, 'no chromium on PATH (scripts/setup installs it; or set VEXA_CHROMIUM)');
  live = spawn(vexaSim, ['live', '--port', '0', '--save', 'live.scn', '--record', 'live.vxs'], { cwd: dir });
  exited = new Promise((resolve) => live.on('exit', (code) => resolve(code)));
  live.stdout.on('data', (d) => { stdout += d; });
  live.stderr.on('data', (d) => { stderr += d; });
  const end = Date.now() + 20000;
  while (!(url = (stdout.match(/open (http:\S+)/) || [])[1])) {
    if (Date.now() > end) assert.fail(`no address printed: ${stdout}`);
    await sleep(50);
  }
  context = await chromium.launchPersistentContext(path.join(dir, 'profile'), {
    executablePath: browserPath, headless: true, viewport: { width: 1400, height: 800 },
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  page = context.pages()[0] || await context.newPage();
  page.on('pageerror', (e) => problems.push(`exception: ${e.message}`));
  await page.goto(url);
  await waitFor('the first frames', () => window.vexaLive.frames > 10);
});

after(async () => {
  if (live && live.exitCode === null) live.kill('SIGKILL');
  if (context) await context.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

test('without the token, or from another origin, the page and its socket are refused', async () => {
  const token = new URL(url).searchParams.get('token');
  assert.equal(await request('/'), 403);
  assert.equal(await request('/?token=0123'), 403);
  assert.equal(await request(`/?token=${token}`), 200);
  const host = new URL(url).host;
  assert.equal(await request(`/socket?token=${token}`, { ...upgrade, Origin: 'http://evil.example' }), 403);
  assert.equal(await request('/socket?token=wrong', { ...upgrade, Origin: `http://${host}` }), 403);
  assert.equal(await request(`/socket?token=${token}`, { ...upgrade, Origin: `http://${host}`, Host: `evil.example:${new URL(url).port}` }), 403);
  assert.equal(await request(`/socket?token=${token}`, { ...upgrade, Origin: `http://${host}` }), 101);
  // The dialogs' images: behind the token, by the resource script's names only.
  assert.equal(await request('/icons/camera.ico'), 403);
  assert.equal(await request(`/icons/camera.ico?token=${token}`), 200);
  assert.equal(await request(`/icons/VEXA.rc?token=${token}`), 404);
  assert.equal(await request(`/icons/..%2FVEXA.rc?token=${token}`), 404);
});

test('the dialog\'s icon buttons show the resource script\'s icons', async () => {
  for (const control of ['IDC_CAMERA_ROOT', 'IDC_PLATFORM_FORWARD', 'IDC_TARGET_ELEVATION_PLUS', 'IDC_PARK']) {
    const width = await waitFor(`the image of ${control}`, (c) => {
      const img = document.querySelector(`.dialog [data-control="${c}"] img`);
      return img && img.complete && img.naturalWidth;
    }, 5000, control);
    assert.ok(width >= 16, `${control}: ${width} px`);
  }
});

// The 3-D scene's picture as cells, '1' where something is drawn (see SceneView.snapshot).
const drawnCells = (shot) => [...shot.cells].filter((c) => c === '1').length;

test('the 3-D scene draws the vessels\' meshes, the arm among them', async () => {
  await waitFor('the scene\'s header', () => window.vexaLiveScene && window.vexaLiveScene.ready);
  const names = await page.evaluate(() => window.vexaLiveScene.vessels.map((v) => v.name));
  assert.deepEqual(names.slice(0, 2), ['STATION', 'VEXA1']);
  const armOnly = await page.evaluate(() => window.vexaLiveScene.snapshot('VEXA1'));
  const all = await page.evaluate(() => window.vexaLiveScene.snapshot());
  // 160 x 90 cells: the arm alone covers some, the station and the rest many more.
  assert.ok(drawnCells(armOnly) > 40, `${drawnCells(armOnly)} cells of the arm`);
  assert.ok(drawnCells(all) > drawnCells(armOnly) + 500, `${drawnCells(all)} cells in all`);
  assert.ok(all.colours > 8, `${all.colours} colours`);
});

test('J, numpad 2 and numpad + held: the mode changes, the shoulder and the platform move', async () => {
  const start = await arm();
  const startMatrices = await page.evaluate(() => window.vexaLiveScene.objectMatrices('VEXA1'));
  assert.equal(start.control, 'target point');
  await page.keyboard.press('j');
  await waitFor('shoulder mode', () => window.vexaLive.arm.some((a) => a && a.control === 'shoulder'));
  await page.keyboard.down('Numpad2');
  await sleep(1500);
  await page.keyboard.up('Numpad2');
  const raised = await arm();
  assert.equal(raised.status, 'on-line');
  assert.ok(Math.abs(raised.joints[1][0] - start.joints[1][0]) > 2, `shoulder ${start.joints[1][0]} -> ${raised.joints[1][0]}`);
  assert.notDeepEqual(raised.anim, start.anim);
  // In the 3-D scene the shoulder's mesh groups have turned: some of the arm's objects are
  // placed anew, the rest (the base and the platform) have kept still.
  const raisedMatrices = await page.evaluate(() => window.vexaLiveScene.objectMatrices('VEXA1'));
  assert.equal(raisedMatrices.length, startMatrices.length);
  const moving = [];
  for (let k = 0; k < startMatrices.length; k += 16) {
    moving.push(startMatrices.slice(k, k + 16).some((x, j) => Math.abs(x - raisedMatrices[k + j]) > 1e-3));
  }
  assert.ok(moving.filter(Boolean).length >= 3, `${moving.filter(Boolean).length} of ${moving.length} objects moved`);
  assert.ok(moving.filter((m) => !m).length >= 3, `${moving.filter((m) => !m).length} of ${moving.length} objects kept still`);
  await page.keyboard.down('NumpadAdd');
  // The copy of the run stepped ahead holds the key on: the platform comes to rest ahead.
  await waitFor('a ghost ahead of the platform', () => {
    const g = window.vexaLive.ghost;
    return g && g.t > window.vexaLive.t && document.getElementById('ghost').textContent.startsWith('ghost ');
  }, 3000);
  // ... and the scene draws it: the arm again, every mesh see-through, placed at the
  // platform's rest ahead of the arm itself.
  const ghost = await waitFor('the ghost in the 3-D scene', () => window.vexaLiveScene.ghostShown(), 3000);
  assert.equal(ghost.vessel, 'VEXA1 (ghost)');
  assert.ok(ghost.meshes > 10, `${ghost.meshes} meshes`);
  assert.equal(ghost.translucent, ghost.meshes);
  assert.ok(drawnCells(await page.evaluate(() => window.vexaLiveScene.snapshotGhost())) > 40);
  assert.notDeepEqual(await page.evaluate(() => window.vexaLiveScene.objectMatrices('ghost')),
                      await page.evaluate(() => window.vexaLiveScene.objectMatrices('VEXA1')));
  await sleep(1000);
  await page.keyboard.up('NumpadAdd');
  await sleep(300);
  const moved = await arm();
  assert.ok(Math.abs(moved.platform - raised.platform) > 0.05, `platform ${raised.platform} -> ${moved.platform}`);
  // Once the arm is where the ghost said, the ghost goes.
  await waitFor('the ghost gone with the arm at rest', () => !window.vexaLiveScene.ghostShown(), 5000);
});

test('the camera views: follow and the arm\'s own camera show different pictures', async () => {
  const view = (mode) => page.evaluate((m) => {
    const s = window.vexaLiveScene;
    const ok = s.camera(m);
    return { ok, shot: s.snapshot() };
  }, mode);
  const follow = await view('follow');
  const pilot = await view('pilot');
  assert.ok(follow.ok && pilot.ok);
  const differ = [...follow.shot.cells].filter((c, k) => c !== pilot.shot.cells[k]).length;
  assert.ok(differ > 1000, `${differ} of ${follow.shot.cells.length} cells differ`);
  // The root camera has been in use since the start: it is the pilot's camera now.
  const root = await view('arm:0');
  assert.ok(root.ok);
  assert.equal(root.shot.cells, pilot.shot.cells);
  // An arm camera not used yet cannot be chosen.
  assert.equal((await view('arm:2')).ok, false);
  await view('free');
});

test('the head-up display is drawn over the scene from the display list', async () => {
  const drawn = await page.evaluate(() => window.vexaLive.hudDrawn);
  assert.ok(drawn > 5, `${drawn} drawings`);
  const lit = await page.evaluate(() => {
    const cv = document.getElementById('hud');
    const d = cv.getContext('2d').getImageData(0, 0, cv.width, cv.height).data;
    let n = 0;
    for (let i = 3; i < d.length; i += 4) if (d[i] > 0) n++;
    return n;
  });
  assert.ok(lit > 500, `${lit} pixels`);
});

test('the dialog\'s Stow button, clicked, stows the arm; its check box follows the arm', async () => {
  const stow = page.locator('.dialog [data-control="IDC_STOW"]');
  await stow.waitFor();
  const before = await page.locator('.dialog [data-control="IDC_HIGHLIGHT"] input').isChecked();
  await stow.click();
  await waitFor('stowing', () => window.vexaLive.arm.some((a) => a && a.status !== 'on-line'));
  await page.locator('.dialog [data-control="IDC_HIGHLIGHT"] input').click();
  await waitFor('the check box', (b) => {
    const i = document.querySelector('.dialog [data-control="IDC_HIGHLIGHT"] input');
    return i && i.checked !== b;
  }, 5000, before);
  const shot = path.join(dir, 'live.png');
  await page.screenshot({ path: shot });
  if (process.env.VEXA_LIVE_PICTURE) fs.copyFileSync(shot, process.env.VEXA_LIVE_PICTURE);
  const afterClick = await page.locator('.dialog [data-control="IDC_HIGHLIGHT"] input').isChecked();
  assert.equal(afterClick, !before);
});

test('a page that connects later has the same dialogs as the one that followed their edits', async () => {
  // Paused, both pages stay on one frame: the first has its dialogs from a whole copy and
  // the edits since, the late one from a whole copy alone.
  // The pause is shown at once, though a paused run steps no frames.
  await page.evaluate(() => window.vexaSend('pause'));
  await waitFor('the pause', () => window.vexaLive.paused && document.getElementById('pause').textContent === 'resume', 3000);
  const late = await context.newPage();
  late.on('pageerror', (e) => problems.push(`exception on the late page: ${e.message}`));
  await late.goto(url);
  const frameOf = (p) => p.evaluate(() => JSON.stringify({ n: window.vexaLive.n, dialogs: window.vexaLive.dialogs }));
  for (let i = 0; ; i++) {
    const [a, b] = [JSON.parse(await frameOf(page)), JSON.parse(await frameOf(late))];
    if (a.n === b.n && b.dialogs.length) {
      assert.deepEqual(b.dialogs, a.dialogs);
      assert.ok(a.dialogs[0].controls.length > 20);
      break;
    }
    if (i > 200) assert.fail(`the pages stay on different frames: ${a.n} ${b.n}`);
    await sleep(50);
  }
  await late.close();
  await page.evaluate(() => window.vexaSend('resume'));
  await waitFor('the run going on', () => !window.vexaLive.paused);
});

test('10,000 malformed messages in a second: answered, dropped, the run keeps its pace', async () => {
  const t0 = await page.evaluate(() => window.vexaLive.t);
  const w0 = Date.now();
  await page.evaluate(async () => {
    const bad = ['key NOSUCHKEY', 'dialog', '', 'save /etc/passwd', 'hud png /tmp/x.png', '\u0000\uffff', 'x'.repeat(5000), 'manual pitch abc'];
    for (let i = 0; i < 10000; i++) {
      window.vexaSend(bad[i % bad.length]);
      if (i % 1000 === 999) await new Promise((r) => setTimeout(r, 90));
    }
  });
  await sleep(1500);
  const t1 = await page.evaluate(() => window.vexaLive.t);
  const pace = (t1 - t0) / ((Date.now() - w0) / 1000);
  assert.ok(pace > 0.8 && pace < 1.2, `pace ${pace}`);
  assert.ok(await page.evaluate(() => window.vexaLive.errors) > 10);
  assert.match(stderr, /sends more than 120 messages a second: \d+ dropped/);
  assert.equal(await request(`/?token=${new URL(url).searchParams.get('token')}`), 200);
});

// A second run: an arm on a bare station taken into target-point control, its target moved
// close in above the base, where the elbow would have to fold beyond its end.
const limitsScenario = `BEGIN_ENVIRONMENT
  System Sol
  Date MJD 51983.5
END_ENVIRONMENT
BEGIN_FOCUS
  Ship Arm
END_FOCUS
BEGIN_SHIPS
Core:Station
  STATUS Orbiting Earth
  RPOS 6778000 0 0
  RVEL 0 7668.5 0
END
Arm:VEXA
  STATUS Orbiting Earth
  RPOS 6778000 0 0
  RVEL 0 7668.5 0
  CORE_NAME Core
END
END_SHIPS
`;
const limitsScript = `1.0 key J
1.2 manual pitch 0.5 1
3.0 key J
3.2 key J
3.4 key J
4.0 manual pitch 1 3
`;

test('the ghost names the joint whose end holds the arm short of its target', async () => {
  fs.writeFileSync(path.join(dir, 'limits.scn'), limitsScenario);
  fs.writeFileSync(path.join(dir, 'limits.vxs'), limitsScript);
  const run = spawn(vexaSim, ['live', 'limits.scn', '--script', 'limits.vxs', '--port', '0'], { cwd: dir });
  const ended = new Promise((resolve) => run.on('exit', (code) => resolve(code)));
  let out = '', address;
  run.stdout.on('data', (d) => { out += d; });
  const end = Date.now() + 20000;
  while (!(address = (out.match(/open (http:\S+)/) || [])[1])) {
    if (Date.now() > end) { run.kill('SIGKILL'); assert.fail(`no address printed: ${out}`); }
    await sleep(50);
  }
  const p = await context.newPage();
  p.on('pageerror', (e) => problems.push(`exception on the limits page: ${e.message}`));
  await p.goto(address);
  let text = '';
  for (const stop = Date.now() + 15000; !/stops short/.test(text); await sleep(100)) {
    if (Date.now() > stop) { run.kill('SIGKILL'); assert.fail(`no ghost stopping short: "${text}"`); }
    text = await p.evaluate(() => document.getElementById('ghost').textContent);
  }
  const ghost = await p.evaluate(() => window.vexaLive.ghost);
  assert.deepEqual(ghost.limits, [{ joint: 'elbow', angle: 0 }]);
  assert.equal(ghost.reached, false);
  assert.match(text, /^ghost Arm: stops short of its target in \d+\.\d s: the elbow at its limit \(0\.0\u00b0\)\n/);
  if (process.env.VEXA_LIVE_LOG) fs.writeFileSync(`${process.env.VEXA_LIVE_LOG}.ghost`, text);
  await p.close();
  assert.equal(await ended, 0, out);
});

test('closing the page ends the run; its record replays to the same save', async () => {
  assert.deepEqual(problems, []);
  await page.close();
  const code = await exited;
  assert.equal(code, 0, stdout);
  if (process.env.VEXA_LIVE_LOG) fs.writeFileSync(process.env.VEXA_LIVE_LOG, stdout + stderr);
  assert.match(stdout, /the last page closed/);
  execFileSync(vexaSim, ['run', '--script', 'live.vxs', '--save', 'replay.scn', '--quiet'], { cwd: dir });
  const a = fs.readFileSync(path.join(dir, 'live.scn'), 'utf8');
  const b = fs.readFileSync(path.join(dir, 'replay.scn'), 'utf8');
  assert.ok(a.length > 100);
  assert.equal(b, a);
  const record = fs.readFileSync(path.join(dir, 'live.vxs'), 'utf8');
  assert.match(record, /hold NUMPAD_ADD \d/);
  assert.match(record, /dialog VEXA1 hold IDC_STOW \d/);
});
