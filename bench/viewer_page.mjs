// The demo's viewer page measured: its bytes by part and the time headless Chromium takes
// to draw its first frame. Not a test: it prints figures and checks nothing.
//
//   node bench/viewer_page.mjs [RUNS] [PAGE.html...]     (default 7 loads of each page)
//
// The page is the one the README and scripts/demo lead to: `vexa-sim run --trace` of the
// default demo, then `vexa-sim view`; or the pages given (say one written by an older
// vexa-sim beside a new one), loaded in turn so that the machine's load falls on each alike. VEXA_SIM names the vexa-sim (default build/vexa-sim),
// VEXA_CHROMIUM the browser (default: chromium on the PATH). The script's bytes are split by
// the package they come from with esbuild's metafile, bundled as viewer/bundle.cmake does.
// Each load is a new browser context, so that no cache of an earlier load helps it; the
// first frame is the page's own `firstFrameMs` (since navigation began). Everything it
// writes stays in its own temporary folder.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { chromiumPath } from '../viewer/test/chromium_path.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const viewer = path.join(repo, 'viewer');
const runs = Math.max(1, parseInt(process.argv[2] || '7', 10));
const givenPages = process.argv.slice(3).map((p) => path.resolve(p));
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-page-bench-'));
process.env.TMPDIR = dir;
const require = createRequire(path.join(viewer, 'package.json'));
const { chromium } = require('playwright-core');

const kB = (n) => `${(n / 1000).toFixed(1)} kB`;
const base64Size = (n) => Math.ceil(n / 3) * 4;
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };

// The script's bytes by where they come from: a package of node_modules or our own player.
function scriptParts() {
  const meta = path.join(dir, 'meta.json');
  execFileSync(path.join(viewer, 'node_modules', '.bin', 'esbuild'),
    [path.join(viewer, 'src', 'main.js'), '--bundle', '--minify', '--format=iife', '--target=es2020',
     '--legal-comments=eof', '--log-level=warning', `--outfile=${path.join(dir, 'viewer.js')}`, `--metafile=${meta}`]);
  const out = Object.values(JSON.parse(fs.readFileSync(meta, 'utf8')).outputs)[0];
  const parts = {};
  for (const [file, v] of Object.entries(out.inputs)) {
    const m = file.match(/node_modules\/((?:@[^/]+\/)?[^/]+)/);
    const key = m ? m[1] : 'the player (viewer/src)';
    parts[key] = (parts[key] || 0) + v.bytesInOutput;
  }
  const counted = Object.values(parts).reduce((a, b) => a + b, 0);
  parts['legal comments and the bundle\'s frame'] = out.bytes - counted;
  return parts;
}

// The blob's sections by what they hold, each deflated alone (the blob is deflated whole,
// so these add up to a little more than it).
function blobParts(data, bytes) {
  const sections = { columns: [], meshes: [], 'hud lists': [], plots: [] };
  const width = { 1: 1, 2: 2, 4: 4 };
  for (const c of data.columns) {
    if (c[0] === 1) sections.columns.push([c[3], data.frames * width[c[4]]]);
    if (c[0] === 2) sections.columns.push([c[1], data.frames * 8]);
  }
  for (const m of data.meshes) {
    for (const g of m.groups) {
      sections.meshes.push([g.p, g.vertices * 12], [g.n, g.vertices * 3], [g.i, g.indices * (g.wide ? 4 : 2)]);
    }
  }
  sections['hud lists'].push([data.hud.lists.at, data.hud.lists.ints * 4]);
  if (data.plots && data.plots.samples !== undefined) {
    const add = (c) => {
      if (c[0] === 1) sections.plots.push([c[3], data.plots.samples * c[4]]);
      if (c[0] === 2) sections.plots.push([c[1], data.plots.samples * 8]);
    };
    add(data.plots.t);
    for (const chart of data.plots.charts) for (const s of chart.series) add(s.values);
  }
  const out = {};
  for (const [name, list] of Object.entries(sections)) {
    const raw = Buffer.concat(list.map(([at, n]) => bytes.subarray(at, at + n)));
    out[name] = { raw: raw.length, packed: base64Size(zlib.deflateSync(raw, { level: 6 }).length) };
  }
  return out;
}

// The bytes of each member of a JSON object's text, as written (key and separators with it).
function memberSizes(text) {
  const sizes = {};
  let depth = 0, inString = false, start = 1, key = null;
  const close = (end) => { if (key !== null) sizes[key] = end - start; };
  for (let k = 0; k < text.length; ++k) {
    const c = text[k];
    if (inString) {
      if (c === '\\') ++k;
      else if (c === '"') inString = false;
      continue;
    }
    if (c === '"') {
      inString = true;
      if (depth === 1 && key === null) key = JSON.parse(text.slice(k, text.indexOf('"', k + 1) + 1));
    } else if (c === '{' || c === '[') ++depth;
    else if (c === '}' || c === ']') { if (--depth === 0) close(k); }
    else if (c === ',' && depth === 1) { close(k); start = k + 1; key = null; }
  }
  return sizes;
}

function pageParts(html) {
  const dataMatch = html.match(/<script id="vexa-run" type="application\/json">([\s\S]*?)<\/script>/);
  const scriptMatch = html.slice(dataMatch.index + dataMatch[0].length).match(/<script>([\s\S]*?)<\/script>/);
  const outer = JSON.parse(dataMatch[1]);
  // A page of format 3 holds its header deflated; one of format 2 as plain JSON.
  const headerText = outer.header ? zlib.inflateSync(Buffer.from(outer.header, 'base64')).toString('utf8') : dataMatch[1];
  const data = { ...JSON.parse(headerText), blob: outer.blob };
  const json = {};
  for (const [key, n] of Object.entries(memberSizes(headerText))) {
    if (key === 'blob') continue;
    const text = JSON.stringify(data[key]);
    json[key] = { text: n, packed: base64Size(zlib.deflateSync(text, { level: 6 }).length) };
  }
  const bytes = zlib.inflateSync(Buffer.from(data.blob, 'base64'));
  return {
    total: Buffer.byteLength(html),
    script: Buffer.byteLength(scriptMatch[1]),
    template: Buffer.byteLength(html) - Buffer.byteLength(dataMatch[1]) - Buffer.byteLength(scriptMatch[1]),
    header: outer.header ? outer.header.length : null,
    json, blob: data.blob.length, blobRaw: bytes.length, blobParts: blobParts(data, bytes),
  };
}

// Each page's first frames over `runs` loads, one page after the other in each round.
async function firstFrames(files, browserPath) {
  const browser = await chromium.launch({
    executablePath: browserPath, headless: true,
    args: ['--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic',
           '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const figures = files.map(() => []);
  try {
    for (let k = 0; k < runs; ++k) {
      for (const [n, file] of files.entries()) {
        const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
        const page = await context.newPage();
        await page.goto(`file://${file}`);
        await page.waitForFunction(() => window.vexaViewer && window.vexaViewer.firstFrameMs !== undefined, null, { timeout: 60000 });
        // The plots panel, where the page has one, may come after the first frame.
        await page.waitForFunction(() => window.vexaViewer.plots() !== null || !window.vexaViewer.run.plots, null, { timeout: 60000 });
        figures[n].push(await page.evaluate(() => ({
          first: window.vexaViewer.firstFrameMs, panel: window.vexaViewer.plotsMs ?? null, ...window.vexaViewer.startup,
        })));
        await context.close();
      }
    }
  } finally {
    await browser.close();
  }
  return figures;
}

function printParts(file, parts) {
  console.log(`${file}: ${parts.total} bytes (${(parts.total / 1e6).toFixed(3)} MB)`);
  console.log(`  template (page.html): ${kB(parts.template)}`);
  console.log(`  script: ${kB(parts.script)}`);
  console.log(`  data, the header beside the blob: ${parts.header === null ? 'JSON text' : `${kB(parts.header)} deflated in base64`}; ` +
              'each member as text and deflated alone:');
  for (const [name, n] of Object.entries(parts.json)) console.log(`    ${name}: ${kB(n.text)} (${kB(n.packed)})`);
  console.log(`  data, the blob: ${kB(parts.blob)} in base64 (${kB(parts.blobRaw)} unpacked); each section deflated alone:`);
  for (const [name, p] of Object.entries(parts.blobParts)) console.log(`    ${name}: ${kB(p.packed)} (${kB(p.raw)} unpacked)`);
}

try {
  const browserPath = chromiumPath();
  if (!browserPath) throw new Error('no chromium on PATH (scripts/setup installs it; or set VEXA_CHROMIUM)');
  let pages = givenPages;
  if (!pages.length) {
    const vexaSim = process.env.VEXA_SIM || path.join(repo, 'build', 'vexa-sim');
    execFileSync(vexaSim, ['run', '--trace', 'demo.jsonl', '--quiet'], { cwd: dir });
    execFileSync(vexaSim, ['view', 'demo.jsonl', '-o', 'demo.html', '--quiet'], { cwd: dir });
    pages = [path.join(dir, 'demo.html')];
  }
  for (const file of pages) printParts(givenPages.length ? file : 'the demo\'s page', pageParts(fs.readFileSync(file, 'utf8')));
  console.log(`the script of viewer/ (bundled as viewer/bundle.cmake does) by where its bytes come from:`);
  for (const [name, n] of Object.entries(scriptParts())) console.log(`    ${name}: ${kB(n)}`);

  const load = os.loadavg();
  const figures = await firstFrames(pages, browserPath);
  const loadAfter = os.loadavg();
  for (const [n, list] of figures.entries()) {
    const firsts = list.map((f) => f.first);
    console.log(`${givenPages.length ? pages[n] : 'the demo\'s page'}: first frame over ${runs} loads: median ${median(firsts).toFixed(0)} ms ` +
                `(min ${Math.min(...firsts).toFixed(0)}, max ${Math.max(...firsts).toFixed(0)}); ` +
                `script started at ${median(list.map((f) => f.scriptAtMs)).toFixed(0)} ms, ` +
                `unpacking ${median(list.map((f) => f.unpackMs)).toFixed(0)} ms, ` +
                `player ready ${median(list.map((f) => f.readyMs)).toFixed(0)} ms after the script started, ` +
                `the plots panel ${list[0].panel === null ? 'built before the first frame' : `there at ${median(list.map((f) => f.panel)).toFixed(0)} ms`} (medians)`);
  }
  console.log(`load average (1 min) before ${load[0].toFixed(2)}, after ${loadAfter[0].toFixed(2)}, on ${os.cpus().length} processors`);
} finally {
  fs.rmSync(dir, { recursive: true, force: true });
}
