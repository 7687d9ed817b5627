// What every browser test of the web build shares: a static server of build/web/site on
// 127.0.0.1, Debian's chromium in headless mode with a fresh profile, the page's console,
// the app's inspection hooks (controls, dumps, manual frames), device emulation
// (position, orientation, permissions) and golden screenshots.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const SITE = process.env.WF_WEB_SITE || path.join(ROOT, 'build', 'web', 'site');

// What the service worker keeps at install: everything the page loads before a story
// opens, for a start without network.
export const SHELL_FILES = ['index.html', 'loader.js', 'wayfable.js', 'wayfable.wasm', 'wayfable.data', 'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/maskable-512.png', 'icons/apple-touch-icon.png', 'story-files.json'];

// The files of Lisbon's stories, all told by one character (its clips, sentences and
// models): what opening the nearest story fetches, and what keeping Lisbon keeps.
export const LISBON_FILES = JSON.parse(fs.readFileSync(path.join(SITE, 'story-files.json'), 'utf8'))
  .map((e) => `content/${e.path}`)
  .filter((p) => /\/LIS[^/]*$/.test(p));

// The version the service worker script `file` names.
export function workerVersion(file) {
  const match = /const VERSION = '([^']*)'/.exec(fs.readFileSync(file, 'utf8'));
  if (!match) throw new Error(`${file} names no version`);
  return match[1];
}

// Gives the service worker script of the site copy at `site` a new version, as a new
// build does, and returns it.
export function newWorkerVersion(site) {
  const sw = path.join(site, 'sw.js');
  const old = workerVersion(sw);
  const next = `${old}-next`;
  fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(`const VERSION = '${old}'`, `const VERSION = '${next}'`));
  return next;
}

// A copy of the site in a folder of its own, which a test may rebuild in place (a new
// worker version, as a new build's).
export function copySite() {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'wf-site-'));
  fs.cpSync(SITE, copy, { recursive: true });
  return copy;
}
// Test output (actual pictures of failed goldens, the fake camera's video) goes beside the
// web build, never into it.
export const OUT = process.env.WF_WEB_OUT || path.join(ROOT, 'build', 'web-tests');
export const GOLDEN = path.join(ROOT, 'tests', 'golden');

// Praça do Comércio, Lisbon: the nearest story's place.
export const LISBON = { latitude: 38.7075, longitude: -9.1364 };
// A fixed clock and screen make every frame the same from run to run.
export const DETERMINISTIC = 'step=manual&clock=2021-03-05T10:00:00Z&screen=720x1280&ar=simulated';
// A portrait phone: 360x640 CSS pixels at a device pixel ratio of 2 is the app's 720x1280.
export const PHONE = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
// A taller phone: 390x844 CSS pixels at a device pixel ratio of 2.
export const TALL_PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

const TIMEOUT = Number(process.env.WF_WEB_TIMEOUT_MS || 60000);

// ------------------------------------------------------------------ static server

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
  '.ogg': 'audio/ogg',
};
// As tools/serve-web.py: the build's precompressed copies, br before gzip, for the files
// that have them, so the tests download what a phone does.
const COMPRESSIBLE = new Set(['.wasm', '.js', '.data', '.html', '.json', '.webmanifest', '.css']);
function acceptedEncodings(header) {
  const taken = new Set();
  for (const item of String(header || '').split(',')) {
    const [name, ...params] = item.trim().split(';');
    const q = params.map((p) => /^\s*q=([0-9.]+)\s*$/.exec(p)).find(Boolean);
    if (!q || Number(q[1]) > 0) taken.add(name.trim().toLowerCase());
  }
  return taken;
}

// Serves `dir` on 127.0.0.1 (a secure context, like localhost) on a free port.
// `cut()` stops it and drops every open connection: the network is gone.
// `drop(pathname)` true makes a request's connection break, as a lost signal does.
export async function serveSite(dir = SITE, { drop = () => false } = {}) {
  if (!fs.existsSync(path.join(dir, 'index.html'))) {
    throw new Error(`${dir} has no index.html: build the web preset first (cmake --preset web && cmake --build --preset web)`);
  }
  const root = fs.realpathSync(dir);
  const sockets = new Set();
  const requests = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    requests.push(url.pathname);
    if (drop(url.pathname)) {
      req.socket.destroy();
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let file;
    try {
      const relative = decodeURIComponent(url.pathname).replace(/^\/+/, '') || 'index.html';
      file = path.resolve(root, relative);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (error, stat) => {
      if (error || !stat.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      const headers = {
        'Content-Type': MIME[path.extname(file)] || 'application/octet-stream',
        'Content-Length': stat.size,
        'Cache-Control': 'no-cache',
      };
      let body = file;
      if (COMPRESSIBLE.has(path.extname(file))) {
        headers.Vary = 'Accept-Encoding';
        const accepted = acceptedEncodings(req.headers['accept-encoding']);
        for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
          if (!accepted.has(encoding)) continue;
          const copy = fs.statSync(file + suffix, { throwIfNoEntry: false });
          // A copy older than its file is left from an earlier build.
          if (!copy || !copy.isFile() || copy.mtimeMs < stat.mtimeMs) continue;
          body = file + suffix;
          headers['Content-Encoding'] = encoding;
          headers['Content-Length'] = copy.size;
          break;
        }
      }
      res.writeHead(200, headers);
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(body).pipe(res);
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  let open = true;
  const cut = async () => {
    if (!open) return;
    open = false;
    const closed = new Promise((resolve) => server.close(resolve));
    for (const socket of sockets) socket.destroy();
    await closed;
  };
  return { url: `http://127.0.0.1:${port}/`, origin: `http://127.0.0.1:${port}`, port, requests, cut, close: cut };
}

// ------------------------------------------------------------------ chromium

function isExecutable(file) {
  try {
    fs.accessSync(file, fs.constants.X_OK);
    return fs.statSync(file).isFile();
  } catch {
    return false;
  }
}

// $CHROMIUM, else Debian's chromium found on PATH. Never a downloaded browser.
export function chromiumPath() {
  if (process.env.CHROMIUM) {
    if (!isExecutable(process.env.CHROMIUM)) throw new Error(`CHROMIUM=${process.env.CHROMIUM} is not an executable`);
    return process.env.CHROMIUM;
  }
  for (const name of ['chromium', 'chromium-browser']) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      if (dir && isExecutable(path.join(dir, name))) return path.join(dir, name);
    }
  }
  throw new Error("no chromium on PATH: install Debian's chromium (tools/setup-web.sh) or set CHROMIUM");
}

// A closed network refuses the browser's own connections unless they are switched off;
// SwiftShader gives WebGL2 without a GPU; the fake media devices give a camera.
export const CHROMIUM_FLAGS = [
  '--headless=new',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--use-fake-device-for-media-stream',
  '--use-fake-ui-for-media-stream',
];

// A still camera picture for the fake camera (Chromium's own moves every frame, which no
// golden could match): a Y4M video of one 640x480 frame of a paved square's colours.
export function stillCameraVideo() {
  const file = path.join(OUT, 'camera-still.y4m');
  if (fs.existsSync(file)) return file;
  fs.mkdirSync(OUT, { recursive: true });
  const width = 640;
  const height = 480;
  const luma = Buffer.alloc(width * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      // Light sky above, paving below with a soft grid.
      const ground = y > height * 0.45;
      const grid = ground && ((x % 80) < 3 || (y % 60) < 3);
      luma[y * width + x] = ground ? (grid ? 110 : 150 + Math.round((y / height) * 40)) : 215 - Math.round((y / height) * 30);
    }
  }
  const u = Buffer.alloc((width / 2) * (height / 2), 120);
  const v = Buffer.alloc((width / 2) * (height / 2), 136);
  const header = Buffer.from(`YUV4MPEG2 W${width} H${height} F30:1 Ip A1:1 C420jpeg\n`);
  fs.writeFileSync(file + '.tmp', Buffer.concat([header, Buffer.from('FRAME\n'), luma, u, v]));
  fs.renameSync(file + '.tmp', file);
  return file;
}

// Debian's chromium, headless, with a fresh profile removed on close. `args` adds flags.
export async function launchBrowser({ args = [] } = {}) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'wf-chromium-'));
  const flags = [...CHROMIUM_FLAGS, `--use-file-for-fake-video-capture=${stillCameraVideo()}`, ...args];
  // The sandbox cannot start as root (CI); everywhere else it stays on.
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    userDataDir,
    args: flags,
    protocolTimeout: TIMEOUT * 2,
    env: { ...process.env, PUPPETEER_SKIP_DOWNLOAD: '1' },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      fs.rmSync(userDataDir, { recursive: true, force: true });
    }
  };
  return browser;
}

// ------------------------------------------------------------------ the page

// Runs in the page before any of its scripts: records what the app asked of the browser,
// so a test can check it (the position delivered, the camera's outcome, Web Audio
// playing, errors).
function instrument() {
  const probe = (window.__wfTest = { positions: 0, positionErrors: [], camera: [], audio: { contexts: [], started: [] }, errors: [] });
  window.addEventListener('error', (e) => probe.errors.push(String(e.message || e.error)));
  window.addEventListener('unhandledrejection', (e) => probe.errors.push(`unhandled rejection: ${e.reason && (e.reason.stack || e.reason)}`));
  const geo = navigator.geolocation;
  if (geo) {
    for (const name of ['watchPosition', 'getCurrentPosition']) {
      const original = geo[name].bind(geo);
      geo[name] = (success, failure, options) =>
        original(
          (position) => {
            probe.positions++;
            success(position);
          },
          (error) => {
            probe.positionErrors.push(error.code);
            if (failure) failure(error);
          },
          options,
        );
    }
  }
  const media = navigator.mediaDevices;
  if (media && media.getUserMedia) {
    const original = media.getUserMedia.bind(media);
    media.getUserMedia = (constraints) =>
      original(constraints).then(
        (stream) => {
          probe.camera.push('granted');
          return stream;
        },
        (error) => {
          probe.camera.push(error.name);
          throw error;
        },
      );
  }
  const Context = window.AudioContext || window.webkitAudioContext;
  if (Context) {
    const Wrapped = function (...args) {
      const context = new Context(...args);
      probe.audio.contexts.push(context);
      return context;
    };
    Wrapped.prototype = Context.prototype;
    window.AudioContext = Wrapped;
    if (window.webkitAudioContext) window.webkitAudioContext = Wrapped;
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) {
      probe.audio.started.push({ duration: this.buffer ? this.buffer.duration : 0, state: this.context.state });
      return start.apply(this, args);
    };
  }
}

// Console lines of a page, in order, as {type, text}; uncaught errors as type "pageerror".
export function captureConsole(page) {
  const lines = [];
  page.on('console', (message) => lines.push({ type: message.type(), text: message.text() }));
  page.on('pageerror', (error) => lines.push({ type: 'pageerror', text: String(error && (error.stack || error.message || error)) }));
  return lines;
}

// What counts as a crash: an uncaught error, an abort of the wasm runtime, a trap.
export function crashes(lines) {
  return lines.filter(
    (l) =>
      l.type === 'pageerror' ||
      /Aborted\(|RuntimeError|uncaught exception|Uncaught|abort\(|exception thrown/i.test(l.text),
  );
}

// The engine's error lines ("[error] ...").
export function engineErrors(lines) {
  return lines.filter((l) => /^\[error\]/.test(l.text));
}

export function formatLines(lines) {
  return lines.map((l) => `  ${l.type}: ${l.text}`).join('\n');
}

// Opens the app in a new page of its own browser context (its own storage, caches and
// service workers: what one test leaves never starts the next). `permissions` maps a permission name ("geolocation",
// "camera") to "granted", "denied" or "prompt"; `position` is {latitude, longitude};
// `heading` the compass heading the phone faces; `beforeLoad(page)` runs before the
// page loads (e.g. to break WebGL2); `hash` is put after the address (a shared link's
// "#/story/LIS03") and `viewport` is the phone's size. Waits for the first frame unless
// `waitForFirstFrame` is false.
export async function openApp(browser, server, options = {}) {
  const { query = DETERMINISTIC, hash = '', viewport = PHONE, permissions = { geolocation: 'granted', camera: 'granted' }, position = LISBON, heading = 0, beforeLoad, waitForFirstFrame = true, page: reuse } = options;
  const page = reuse || (await (await browser.createBrowserContext()).newPage());
  const lines = reuse ? reuse.__wfLines : captureConsole(page);
  page.__wfLines = lines;
  page.setDefaultTimeout(TIMEOUT);
  if (!reuse) {
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument(instrument);
  }
  const context = page.browserContext();
  for (const [name, state] of Object.entries(permissions)) {
    await context.setPermission(server.origin, { permission: { name }, state });
  }
  if (position) await setGeolocation(page, position);
  if (heading !== null && heading !== undefined) await setOrientation(page, { alpha: (360 - heading) % 360, beta: 90, gamma: 0 });
  if (beforeLoad) await beforeLoad(page);
  await page.goto(server.url + (query ? `?${query}` : '') + hash, { waitUntil: 'load' });
  if (waitForFirstFrame) await waitForFirstFrameOf(page, lines);
  return { page, lines };
}

// A first visit: the app draws, then the service worker installs and takes the page.
export async function openAppWithWorker(browser, server) {
  const opened = await openApp(browser, server);
  await opened.page.evaluate(async () => {
    await window.wayfable.serviceWorker;
    await navigator.serviceWorker.ready;
  });
  await opened.page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  return opened;
}

// Waits until the app has drawn its first frame, failing early with the console when the
// page shows a notice of failure or crashes instead.
export async function waitForFirstFrameOf(page, lines) {
  try {
    await page.waitForFunction(
      () => (window.wayfable && window.wayfable.firstFrameAt !== null) || document.querySelector('.notice[data-kind="webgl"], .notice[data-kind="error"], .notice[data-kind="offline"]'),
      { timeout: TIMEOUT, polling: 50 },
    );
  } catch (error) {
    throw new Error(`no first frame within ${TIMEOUT} ms; console:\n${formatLines(lines)}`);
  }
  const drawn = await page.evaluate(() => window.wayfable.firstFrameAt !== null);
  if (!drawn) throw new Error(`the app did not start:\n${JSON.stringify(await notices(page))}\nconsole:\n${formatLines(lines)}`);
}

// The banners the page shows, as [{kind, text}].
export function notices(page) {
  return page.evaluate(() => [...document.querySelectorAll('#notices .notice')].map((n) => ({ kind: n.dataset.kind, text: n.querySelector('p').textContent })));
}

// What the instrumentation recorded (see instrument()).
export function probe(page) {
  return page.evaluate(() => {
    const p = window.__wfTest;
    return {
      positions: p.positions,
      positionErrors: p.positionErrors,
      camera: p.camera,
      audio: { contexts: p.audio.contexts.map((c) => c.state), started: p.audio.started },
      errors: p.errors,
    };
  });
}

// ------------------------------------------------------------------ the app's hooks

// Runs `n` engine frames of 1/30 s (with ?step=manual), each drawn.
export async function step(page, n = 1) {
  await page.evaluate((count) => {
    Module._wf_web_step(count);
  }, n);
}

// A finger down at `from` (a share of the viewport's height, in the middle of its width)
// and moved by `by` of the height in four steps, a frame each, then lifted: a swipe that
// scrolls a list (a negative `by` moves up, towards its end).
export async function swipe(page, from, by, viewport = page.viewport()) {
  const { width, height } = viewport;
  const touch = await page.touchscreen.touchStart(width / 2, height * from);
  await step(page, 1);
  for (let k = 1; k <= 4; k++) {
    await touch.move(width / 2, height * (from + (by * k) / 4));
    await step(page, 1);
  }
  await touch.end();
  await step(page, 1);
}

// Steps frame by frame until `condition()` (async, in the test) holds; at most `limit` frames.
export async function stepUntil(page, condition, { limit = 300, what = 'the condition' } = {}) {
  for (let i = 0; i <= limit; i++) {
    if (await condition()) return i;
    await step(page, 1);
  }
  throw new Error(`${what} did not hold within ${limit} frames`);
}

// The visible controls: [{path, kind, text, x, y, w, h}] in CSS pixels from the canvas's
// top left.
export async function controls(page) {
  return page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._wf_web_controls())));
}

// A dump of the app, as the run scripts have it ("scene", "cards Canvas/Stories/List",
// "ground", "subtitles", "audio", "gallery", ...): its JSON value.
export async function dump(page, what) {
  const text = await page.evaluate((w) => Module.ccall('wf_web_dump', 'string', ['string'], [w]), what);
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return text;
  }
  if (value && typeof value === 'object' && !Array.isArray(value) && Object.keys(value).length === 1 && typeof value.error === 'string') {
    throw new Error(`dump ${what}: ${value.error}`);
  }
  // A whole transcript line {type, what, target, value} gives its value.
  return value && typeof value === 'object' && !Array.isArray(value) && 'value' in value && 'what' in value ? value.value : value;
}

export async function findControl(page, controlPath) {
  const all = await controls(page);
  const found = all.find((c) => c.path === controlPath);
  if (!found) {
    throw new Error(`no visible control ${controlPath}; visible:\n${all.map((c) => `  ${c.path} (${c.kind} "${c.text}")`).join('\n')}`);
  }
  return found;
}

// The topmost visible control whose path matches `pattern` (a RegExp), e.g. the open
// control of the first card: /^Canvas\/Stories\/List\/.*\/Open$/.
export async function findControlMatching(page, pattern) {
  const all = await controls(page);
  const found = all.filter((c) => pattern.test(c.path)).sort((a, b) => a.y - b.y || a.x - b.x)[0];
  if (!found) {
    throw new Error(`no visible control matches ${pattern}; visible:\n${all.map((c) => `  ${c.path} (${c.kind} "${c.text}")`).join('\n')}`);
  }
  return found;
}

// Touches the screen at (x, y) CSS pixels from the canvas's top left: the finger goes down
// in one frame and up in the next, as a real tap spans frames.
export async function tapAt(page, x, y) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top };
  });
  const touch = await page.touchscreen.touchStart(box.left + x, box.top + y);
  await step(page, 1);
  await touch.end();
  await step(page, 1);
}

// Taps the middle of a control: by its path (e.g. "Canvas/LanguagePanel/French"), or the
// topmost one whose path matches a RegExp.
export async function tapControl(page, which) {
  const c = which instanceof RegExp ? await findControlMatching(page, which) : await findControl(page, which);
  await tapAt(page, c.x + c.w / 2, c.y + c.h / 2);
  return c;
}

// The first card's open control, and any character's talk control.
export const FIRST_OPEN = /^Canvas\/Stories\/List\/.+\/Open$/;
export const TALK = /^Canvas\/Characters\/.+\/Talk$/;

// ------------------------------------------------------------------ device emulation

// The position the browser reports, granted to the page's origin by openApp's permissions.
export async function setGeolocation(page, { latitude, longitude, accuracy = 10 }) {
  await page.setGeolocation({ latitude, longitude, accuracy });
}

// The phone's orientation (degrees): alpha about the screen's normal (the compass heading
// is 360 - alpha), beta the tilt forward, gamma sideways. Both event kinds follow it:
// "deviceorientation" (relative) through the DevTools protocol's orientation override,
// "deviceorientationabsolute" through its absolute orientation sensor. Set it before the
// page loads: sensors already running keep their readings until a reload.
export async function setOrientation(page, { alpha, beta, gamma }) {
  // The overrides last as long as their session: one per page, kept on it.
  page.__wfOrientationSession = page.__wfOrientationSession || (await page.createCDPSession());
  const session = page.__wfOrientationSession;
  await session.send('DeviceOrientation.setDeviceOrientationOverride', { alpha, beta, gamma });
  // The same rotation as a quaternion: z by alpha, then x by beta, then y by gamma.
  const half = (deg) => (deg * Math.PI) / 360;
  const [cz, sz, cx, sx, cy, sy] = [Math.cos(half(alpha)), Math.sin(half(alpha)), Math.cos(half(beta)), Math.sin(half(beta)), Math.cos(half(gamma)), Math.sin(half(gamma))];
  const quaternion = {
    x: cz * sx * cy - sz * cx * sy,
    y: cz * cx * sy + sz * sx * cy,
    z: sz * cx * cy + cz * sx * sy,
    w: cz * cx * cy - sz * sx * sy,
  };
  await session.send('Emulation.setSensorOverrideEnabled', { enabled: true, type: 'absolute-orientation' });
  await session.send('Emulation.setSensorOverrideReadings', { type: 'absolute-orientation', reading: { quaternion } });
}

// ------------------------------------------------------------------ goldens

function readPng(file) {
  return PNG.sync.read(fs.readFileSync(file));
}

// Compares the page's canvas with tests/golden/<name>.png. A pixel differs when any
// channel is off by more than `tolerance` levels (rasterisers round edges differently);
// the picture fails when more than `maxDiffering` of its pixels differ. A failure
// leaves the actual picture and a difference picture in build/web-tests/golden-diff/.
// WF_UPDATE_GOLDEN=1 rewrites the golden instead.
export async function expectMatchesGolden(page, name, { tolerance = 24, maxDiffering = 0.003 } = {}) {
  const clip = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
  const shot = Buffer.from(await page.screenshot({ type: 'png', clip, captureBeyondViewport: false }));
  const golden = path.join(GOLDEN, `${name}.png`);
  if (process.env.WF_UPDATE_GOLDEN === '1') {
    fs.writeFileSync(golden, shot);
    return;
  }
  const outDir = path.join(OUT, 'golden-diff');
  const actualFile = path.join(outDir, `${name}-actual.png`);
  const keep = (picture) => {
    fs.mkdirSync(outDir, { recursive: true });
    fs.writeFileSync(actualFile, shot);
    if (picture) fs.writeFileSync(path.join(outDir, `${name}-diff.png`), PNG.sync.write(picture));
  };
  if (!fs.existsSync(golden)) {
    keep(null);
    throw new Error(`no golden ${golden}; this frame is in ${actualFile} (WF_UPDATE_GOLDEN=1 makes the goldens)`);
  }
  const actual = PNG.sync.read(shot);
  const expected = readPng(golden);
  if (actual.width !== expected.width || actual.height !== expected.height) {
    keep(null);
    throw new Error(`${name}: size ${actual.width}x${actual.height} against the golden's ${expected.width}x${expected.height}; frame ${actualFile}`);
  }
  const diff = new PNG({ width: actual.width, height: actual.height });
  let differing = 0;
  for (let i = 0; i < actual.data.length; i += 4) {
    let worst = 0;
    for (let k = 0; k < 3; k++) worst = Math.max(worst, Math.abs(actual.data[i + k] - expected.data[i + k]));
    const off = worst > tolerance;
    if (off) differing++;
    // Differing pixels red, matching ones a dim copy of the golden.
    diff.data[i] = off ? 255 : expected.data[i] >> 2;
    diff.data[i + 1] = off ? 0 : expected.data[i + 1] >> 2;
    diff.data[i + 2] = off ? 0 : expected.data[i + 2] >> 2;
    diff.data[i + 3] = 255;
  }
  const fraction = differing / (actual.width * actual.height);
  if (fraction > maxDiffering) {
    keep(diff);
    throw new Error(`${name}: ${(fraction * 100).toFixed(2)}% of the pixels differ by more than ${tolerance} levels (allowed ${(maxDiffering * 100).toFixed(2)}%); frame ${actualFile}, difference ${path.join(outDir, `${name}-diff.png`)}`);
  }
}

// Sizes on disk of the site's files, by name.
export function siteFileSize(name, dir = SITE) {
  return fs.statSync(path.join(dir, name)).size;
}

// ------------------------------------------------------------------ network

// A weak mobile network, as Chrome DevTools emulates it: 1.6 Mbps down, 750 kbps up,
// 150 ms round trips.
export const WEAK_MOBILE = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };

// A first visit (a fresh browser context) under `conditions`: the first frame's time
// (ms from the page's start) and every response that finished before it, with the bytes
// that came over the network (encodedDataLength: headers and the body as sent).
export async function measureFirstVisit(browser, server, conditions = WEAK_MOBILE, query = 'clock=2021-03-05T10:00:00Z&screen=720x1280&ar=simulated') {
  const received = new Map();
  const before = [];
  let firstFrame = false;
  const beforeLoad = async (page) => {
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', conditions);
    cdp.on('Network.responseReceived', (e) => {
      const headers = Object.fromEntries(Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
      received.set(e.requestId, { path: new URL(e.response.url).pathname, encoding: headers['content-encoding'] || 'identity' });
    });
    cdp.on('Network.loadingFinished', (e) => {
      const r = received.get(e.requestId);
      if (r && !firstFrame) before.push({ ...r, bytes: e.encodedDataLength });
    });
    page.on('console', (m) => {
      if (m.text() === 'wf-first-frame') firstFrame = true;
    });
    await page.evaluateOnNewDocument(() => window.addEventListener('wayfable-firstframe', () => console.log('wf-first-frame')));
  };
  const { page } = await openApp(browser, server, { beforeLoad, query });
  firstFrame = true;
  const firstFrameMs = await page.evaluate(() => window.wayfable.firstFrameAt);
  await page.browserContext().close();
  return { firstFrameMs, bytes: before.reduce((t, r) => t + r.bytes, 0), files: before };
}
