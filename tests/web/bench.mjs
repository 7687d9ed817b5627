// Figures of the web build in headless Debian chromium on this machine:
//  - load: page load to the first drawn frame, on a first visit (fresh profile) and on a
//    later one (the service worker's kept copy);
//  - download: what a phone downloads, each file of build/web/site raw, gzip -9 and brotli
//    (the build's precompressed copies, FILE.br and FILE.gz, are the site's own);
//  - weak mobile network: a first visit under Chrome's network emulation (1.6 Mbps, 150 ms
//    round trips), the bytes that came over the network before the first frame and when
//    that frame came;
//  - frame: the story scene's frame time (?step=manual, one Module._wf_web_step(1) per frame,
//    waited for on the GPU), against presenting an already drawn frame in the same run;
//    with --desktop BENCH (build/release/bench/wf_bench) the desktop's figures for the same
//    scene, from its Google Benchmark, beside them;
//  - start frame: the start scene's frame time with generated catalogues of each size of
//    --stories (made as bench/GeneratedCatalogue.h makes them, ids of their own, so the
//    cards show the placeholder picture), put in the page's file system in place of the shipped
//    catalogue before the app starts; a frame costs the same whatever the list's length.
//  - web / desktop: with --desktop, each scene's web frame over the desktop's whole frame of
//    the same scene (the start scene at the first of --stories, the story scene), the
//    desktop's measured right after the web's.
// Usage: node tests/web/bench.mjs [--runs N] [--frames N] [--stories 12,1000,10000]
//                                 [--desktop PATH] [--gl swiftshader|llvmpipe]
//                                 [--frames-only] [--json]
// (--frames-only: only the frame figures, without the downloads and the page loads.)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { DETERMINISTIC, FIRST_OPEN, SITE, dump, launchBrowser, measureFirstVisit, openApp, serveSite, step, stepUntil, tapControl, waitForFirstFrameOf } from './harness.mjs';

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const RUNS = Math.max(1, Number(option('--runs', 3)));
const FRAMES = Math.max(10, Number(option('--frames', 120)));
const DESKTOP = option('--desktop', null);
const STORIES = option('--stories', '12,1000,10000')
  .split(',')
  .map(Number)
  .filter((n) => Number.isInteger(n) && n > 0);
const JSON_OUT = process.argv.includes('--json');
const FRAMES_ONLY = process.argv.includes('--frames-only');
// Which GL the browser draws the frames with: Chrome's SwiftShader (as the browser tests), or
// Mesa's llvmpipe through ANGLE's EGL back end, the software GL the desktop's figures are
// drawn with, so that the web / desktop ratio compares the two builds and not two
// rasterisers.
const GL = option('--gl', 'swiftshader');
const GL_FLAGS = { swiftshader: [], llvmpipe: ['--use-angle=gl-egl', '--ignore-gpu-blocklist'] };
if (!GL_FLAGS[GL]) {
  console.error(`bench: --gl takes swiftshader or llvmpipe, not ${GL}`);
  process.exit(2);
}
// The web frame may take at most this many desktop frames of the same scene.
const RATIO_GOAL = 1.5;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}
function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

function siteFiles(dir, prefix = '') {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => (e.isDirectory() ? siteFiles(path.join(dir, e.name), `${prefix}${e.name}/`) : [`${prefix}${e.name}`]));
}

function downloadSizes() {
  const rows = siteFiles(SITE)
    .filter((name) => !/\.(br|gz)$/.test(name))
    .sort()
    .map((name) => {
      const bytes = fs.readFileSync(path.join(SITE, name));
      return {
        name,
        raw: bytes.length,
        gzip: zlib.gzipSync(bytes, { level: 9 }).length,
        brotli: zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
      };
    });
  const total = rows.reduce((t, r) => ({ name: 'total', raw: t.raw + r.raw, gzip: t.gzip + r.gzip, brotli: t.brotli + r.brotli }), { name: 'total', raw: 0, gzip: 0, brotli: 0 });
  return { rows, total };
}

// Page load to first frame, first visits each in a fresh browser, later visits by reload.
async function loadTimes(server) {
  const first = [];
  const later = [];
  for (let i = 0; i < RUNS; i++) {
    const browser = await launchBrowser();
    try {
      const { page, lines } = await openApp(browser, server, { query: 'clock=2021-03-05T10:00:00Z&screen=720x1280&ar=simulated' });
      first.push(await page.evaluate(() => ({ firstFrame: window.wayfable.firstFrameAt, downloaded: window.wayfable.downloadedAt })));
      await page.evaluate(async () => {
        await window.wayfable.serviceWorker;
        await navigator.serviceWorker.ready;
      });
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await page.reload({ waitUntil: 'load' });
      await waitForFirstFrameOf(page, lines);
      later.push(await page.evaluate(() => ({ firstFrame: window.wayfable.firstFrameAt, downloaded: window.wayfable.downloadedAt })));
    } finally {
      await browser.close();
    }
  }
  return { first, later };
}

// First visits under the weak mobile network, each in a fresh browser.
async function mobileFirstVisits(server) {
  const runs = [];
  for (let i = 0; i < RUNS; i++) {
    const browser = await launchBrowser();
    try {
      runs.push(await measureFirstVisit(browser, server));
    } finally {
      await browser.close();
    }
  }
  return runs;
}

// CPU time, in ms, of the browser and every process under it (the page's, the GPU
// process with its software rasteriser's threads): a frame's work, which a loaded machine
// stretches less than its wall time (the desktop's figures report the same, cpu_ms).
const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;
function browserCpuMs(browser) {
  const processes = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      processes.set(Number(name), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // gone meanwhile
    }
  }
  let ticks = 0;
  const pending = [browser.process().pid];
  const seen = new Set();
  while (pending.length > 0) {
    const pid = pending.pop();
    if (seen.has(pid)) continue;
    seen.add(pid);
    ticks += processes.get(pid)?.ticks ?? 0;
    for (const [child, p] of processes) if (p.parent === pid) pending.push(child);
  }
  return (ticks * 1000) / TICKS_PER_SECOND;
}

// FRAMES frames of Module._wf_web_step(steps) after 10 to warm (glyphs, textures, compiled
// paths), each waited for on the GPU before its clock stops; with the browser's CPU time
// per frame over them.
async function timedFrames(browser, page, steps) {
  await page.evaluate((n) => {
    for (let i = 0; i < 10; i++) Module._wf_web_step(n);
  }, steps);
  const cpuBefore = browserCpuMs(browser);
  const samples = await page.evaluate(
    (n, frames) => {
      const gl = document.getElementById('canvas').getContext('webgl2');
      const pixel = new Uint8Array(4);
      const out = [];
      for (let i = 0; i < frames; i++) {
        const start = performance.now();
        Module._wf_web_step(n);
        // Reading a pixel back waits for the GPU (finish() alone may return early).
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        out.push(performance.now() - start);
      }
      return out;
    },
    steps,
    FRAMES,
  );
  return { samples, cpuMs: (browserCpuMs(browser) - cpuBefore) / FRAMES };
}

// The story scene's frames, stepped by hand; each waited for on the GPU before the clock stops.
async function storyFrameTimes(server) {
  const browser = await launchBrowser({ args: GL_FLAGS[GL] });
  try {
    const { page } = await openApp(browser, server, { query: DETERMINISTIC });
    await tapControl(page, 'Canvas/LanguagePanel/English');
    await tapControl(page, 'Canvas/TutorialPanel/Close');
    await page.waitForFunction(() => window.__wfTest.positions > 0);
    await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the sorted cards' });
    await tapControl(page, FIRST_OPEN);
    await stepUntil(page, async () => (await dump(page, 'scene')) === 'Story', { what: 'the story scene', limit: 150 });
    await stepUntil(page, async () => (await dump(page, 'ground')).surfaceFound === true, { what: 'the ground', limit: 150 });
    const info = await page.evaluate(() => {
      const gl = document.getElementById('canvas').getContext('webgl2');
      const debug = gl.getExtension('WEBGL_debug_renderer_info');
      return gl.getParameter(debug ? debug.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
    });
    const story = await timedFrames(browser, page, 1);
    // Step(0) draws nothing new: only the present of the frame already drawn.
    const present = await timedFrames(browser, page, 0);
    return { renderer: info, story: story.samples, storyCpuMs: story.cpuMs, present: present.samples };
  } finally {
    await browser.close();
  }
}

// Runs in the page before its scripts: when the loader hands wayfable.js its Module, the
// catalogue bench/GeneratedCatalogue.h makes (`count` stories over a few kilometres of
// Lisbon, every text in five languages, ids of their own) is written over the shipped one
// once the content is in the file system and before the app's main starts. It is made in
// the page: a large catalogue's text is too much for the DevTools protocol.
function replaceCatalogue(count) {
  function generatedCatalogue() {
    const codes = ['en', 'pt', 'es', 'fr', 'it'];
    let seed = 12345;
    const next = () => {
      seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
      return (seed >>> 8) / (1 << 24);
    };
    const stories = [];
    for (let i = 0; i < count; i++) {
      // Ids of their own (the catalogue's rule refuses a repeated one).
      const id = `GEN${String(i).padStart(5, '0')}`;
      const map = (what, words) => Object.fromEntries(codes.map((c) => [c, `${what} ${id} ${c}${' story'.repeat(words)}`]));
      const latitude = (38.7 + next() * 0.05).toFixed(4);
      const longitude = (-9.2 + next() * 0.08).toFixed(4);
      stories.push({ StoryId: id, Latitude: latitude, Longitude: longitude, City: 'Lisbon', StoryName: map('Name', 1), CharacterName: map('Character', 2), Description: map('About', 14) });
    }
    return JSON.stringify(stories);
  }
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set: (m) => {
      if (m && m !== module && !m.__wfCatalogue) {
        m.__wfCatalogue = true;
        const initialized = m.onRuntimeInitialized;
        m.onRuntimeInitialized = () => {
          m.FS.writeFile('/content/Catalogue/stories.json', generatedCatalogue());
          if (initialized) initialized();
        };
      }
      module = m;
    },
  });
}

// The start scene's frames with a generated catalogue of `stories`, each stepped by hand
// (the engine's frame, the draw and the present) and waited for on the GPU.
async function startFrameTimes(server, stories) {
  const browser = await launchBrowser({ args: GL_FLAGS[GL] });
  try {
    const { page } = await openApp(browser, server, { query: DETERMINISTIC, beforeLoad: (p) => p.evaluateOnNewDocument(replaceCatalogue, stories) });
    await tapControl(page, 'Canvas/LanguagePanel/English');
    await tapControl(page, 'Canvas/TutorialPanel/Close');
    await page.waitForFunction(() => window.__wfTest.positions > 0);
    await step(page, 60); // the list filled and put in order
    const cards = await page.evaluate(() => Module.ccall('wf_web_dump', 'string', ['string'], ['cards Canvas/Stories/List']));
    const shown = JSON.parse(cards);
    const count = Array.isArray(shown) ? shown.length : Array.isArray(shown?.value) ? shown.value.length : -1;
    if (count !== stories) throw new Error(`the list holds ${count} cards, not ${stories}`);
    return await timedFrames(browser, page, 1);
  } finally {
    await browser.close();
  }
}

function desktopFigures() {
  if (!DESKTOP) return null;
  const out = execFileSync(DESKTOP, ['--benchmark_filter=BM_RenderStorySceneFrame|BM_RenderEmptyFrame', '--benchmark_format=json'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const benchmarks = JSON.parse(out).benchmarks;
  const byName = Object.fromEntries(benchmarks.map((b) => [b.name.split('/')[0], b.real_time]));
  const cpu = Object.fromEntries(benchmarks.map((b) => [b.name.split('/')[0], b.cpu_ms]));
  const start = {};
  const startCpu = {};
  if (STORIES.length > 0) {
    const filter = `BM_RenderStartSceneFrame/stories:(${STORIES.join('|')})/whole:1`;
    const startOut = execFileSync(DESKTOP, [`--benchmark_filter=${filter}`, '--benchmark_format=json'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    for (const b of JSON.parse(startOut).benchmarks) {
      const stories = /stories:(\d+)/.exec(b.name)[1];
      start[stories] = b.real_time;
      startCpu[stories] = b.cpu_ms;
    }
  }
  return { story: byName.BM_RenderStorySceneFrame, storyCpu: cpu.BM_RenderStorySceneFrame, empty: byName.BM_RenderEmptyFrame, start, startCpu, unit: 'ms' };
}

const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;
const ms = (n) => `${n.toFixed(1)} ms`;

async function main() {
  const server = await serveSite();
  try {
    const sizes = FRAMES_ONLY ? null : downloadSizes();
    const load = FRAMES_ONLY ? null : await loadTimes(server);
    const mobile = FRAMES_ONLY ? null : await mobileFirstVisits(server);
    const frames = await storyFrameTimes(server);
    const start = [];
    for (const stories of STORIES) {
      const { samples, cpuMs } = await startFrameTimes(server, stories);
      start.push({ stories, medianMs: median(samples), p95Ms: percentile(samples, 95), cpuMs, frames: FRAMES });
    }
    const desktop = desktopFigures();
    // Each scene's web frame in desktop frames of the same scene.
    const ratios = [];
    if (desktop) {
      if (start.length > 0 && desktop.start[start[0].stories] !== undefined) {
        ratios.push({ scene: `start scene, ${start[0].stories} stories`, webMs: start[0].medianMs, desktopMs: desktop.start[start[0].stories], webCpuMs: start[0].cpuMs, desktopCpuMs: desktop.startCpu[start[0].stories] });
      }
      ratios.push({ scene: 'story scene', webMs: median(frames.story), desktopMs: desktop.story, webCpuMs: frames.storyCpuMs, desktopCpuMs: desktop.storyCpu });
      for (const r of ratios) {
        r.ratio = r.webMs / r.desktopMs;
        r.cpuRatio = r.desktopCpuMs > 0 ? r.webCpuMs / r.desktopCpuMs : null;
        r.withinGoal = r.ratio <= RATIO_GOAL;
      }
    }
    const figures = {
      download: sizes,
      load: load && {
        firstVisitMs: median(load.first.map((r) => r.firstFrame)),
        laterVisitMs: median(load.later.map((r) => r.firstFrame)),
        firstVisitDownloadedMs: median(load.first.map((r) => r.downloaded)),
        runs: load,
      },
      weakMobile: mobile && {
        firstFrameMs: median(mobile.map((r) => r.firstFrameMs)),
        bytesBeforeFirstFrame: median(mobile.map((r) => r.bytes)),
        files: mobile[0].files,
      },
      storyFrame: {
        renderer: frames.renderer,
        medianMs: median(frames.story),
        cpuMs: frames.storyCpuMs,
        p95Ms: percentile(frames.story, 95),
        presentOnlyMedianMs: median(frames.present),
        ratioToPresent: median(frames.story) / median(frames.present),
        frames: FRAMES,
      },
      startFrame: start,
      desktop,
      gl: GL,
      webOverDesktop: desktop ? { goal: RATIO_GOAL, scenes: ratios } : null,
    };
    if (JSON_OUT) {
      console.log(JSON.stringify(figures, null, 2));
      return;
    }
    if (!FRAMES_ONLY) {
      console.log('What a phone downloads (build/web/site):');
      console.log(`  ${'file'.padEnd(28)} ${'raw'.padStart(12)} ${'gzip -9'.padStart(12)} ${'brotli'.padStart(12)}`);
      for (const r of [...sizes.rows, sizes.total]) console.log(`  ${r.name.padEnd(28)} ${kb(r.raw).padStart(12)} ${kb(r.gzip).padStart(12)} ${kb(r.brotli).padStart(12)}`);
      console.log(`\nPage load to the first drawn frame (median of ${RUNS}):`);
      console.log(`  first visit  ${ms(figures.load.firstVisitMs)} (files downloaded at ${ms(figures.load.firstVisitDownloadedMs)})`);
      console.log(`  later visit  ${ms(figures.load.laterVisitMs)} (from the service worker's copy)`);
      console.log(`\nFirst visit on a weak mobile network (1.6 Mbps, 150 ms round trips; median of ${RUNS}):`);
      console.log(`  first frame at ${ms(figures.weakMobile.firstFrameMs)}, ${kb(figures.weakMobile.bytesBeforeFirstFrame)} over the network before it`);
      for (const f of figures.weakMobile.files) console.log(`    ${f.path.padEnd(28)} ${kb(f.bytes).padStart(12)} ${f.encoding}`);
      console.log('');
    }
    console.log(`Story scene frame, headless chromium with ${GL === 'llvmpipe' ? "Mesa's llvmpipe (ANGLE over EGL)" : 'SwiftShader'}, 720x1280, ${FRAMES} frames:`);
    console.log(`  WebGL: ${frames.renderer}`);
    console.log(`  step + draw + present  median ${ms(figures.storyFrame.medianMs)}, p95 ${ms(figures.storyFrame.p95Ms)}`);
    console.log(`  present only (baseline) median ${ms(figures.storyFrame.presentOnlyMedianMs)}; ratio ${figures.storyFrame.ratioToPresent.toFixed(2)}`);
    if (start.length > 0) {
      console.log(`\nStart scene frame with a generated catalogue (step + draw + present), ${FRAMES} frames:`);
      for (const r of start) {
        const ratio = (r.medianMs / start[0].medianMs).toFixed(2);
        const beside = desktop?.start?.[r.stories] !== undefined ? `; desktop whole frame ${ms(desktop.start[r.stories])}` : '';
        console.log(`  ${String(r.stories).padStart(6)} stories  median ${ms(r.medianMs)}, p95 ${ms(r.p95Ms)}; ${ratio} of ${start[0].stories}${beside}`);
      }
    }
    if (desktop) {
      console.log(`  desktop (${DESKTOP}): story frame ${ms(desktop.story)}, empty frame ${ms(desktop.empty)}; ratio ${(desktop.story / desktop.empty).toFixed(2)}`);
      console.log(`\nWeb frame / desktop frame of the same scene (goal: at most ${RATIO_GOAL.toFixed(2)}):`);
      for (const r of ratios) {
        console.log(`  ${r.scene.padEnd(26)} web ${ms(r.webMs).padStart(8)}  desktop ${ms(r.desktopMs).padStart(8)}  ratio ${r.ratio.toFixed(2)}${r.withinGoal ? '' : '  (over the goal)'}`);
        if (r.cpuRatio !== null) console.log(`  ${''.padEnd(26)} CPU time a frame: web ${ms(r.webCpuMs).padStart(8)}  desktop ${ms(r.desktopCpuMs).padStart(8)}  ratio ${r.cpuRatio.toFixed(2)}`);
      }
    }
  } finally {
    await server.close();
  }
}

main().catch((error) => {
  console.error(`bench: ${error.stack || error}`);
  process.exit(1);
});
