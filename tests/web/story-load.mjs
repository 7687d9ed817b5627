// The time a traveller waits for a story in the web build, in headless Debian chromium on
// this machine: from the press of the nearest story's open control (the finger lifted) to
// the first frame the page draws of the story scene (the loading screen, the story's files
// read, the scene built with its character's model and drawn), on the page's own frame loop
// in real time, once the stories list is up. The page looks at its scene once a frame, so
// a figure is good to within a frame (about 17 ms).
//
// With --screenshots DIR it also saves the story scene as a traveller sees it at three
// phone sizes (390×844, 360×740 and 844×390, three pixels per CSS pixel), with the frames
// stepped by hand: once the ground is found (story-WxH.png) and after a tap on the ground
// before the character (story-WxH-placed.png), and says where the tap's marker stands.
//
// Usage: node tests/web/story-load.mjs [--runs N] [--screenshots DIR] [--json]
// It is a bench: the browser tests do not run it.
import fs from 'node:fs';
import path from 'node:path';

import { FIRST_OPEN, dump, findControlMatching, launchBrowser, openApp, serveSite, step, stepUntil, tapAt, tapControl } from './harness.mjs';

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const RUNS = Math.max(1, Number(option('--runs', 5)) || 1);
const SCREENSHOTS = option('--screenshots', null);
const JSON_OUT = process.argv.includes('--json');

// Each with the spot of its tap, as shares of the width and height: on the ground the AR
// recording finds, clear of the scene's texts.
const PHONES = [
  { viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, tap: [0.35, 0.72] },
  { viewport: { width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, tap: [0.35, 0.72] },
  { viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true }, tap: [0.3, 0.56] },
];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `condition()` in real time, every 20 ms, for at most `seconds`.
async function waitFor(condition, what, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await condition()) return;
    await sleep(20);
  }
  throw new Error(`${what} did not come within ${seconds} s`);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// One open of the nearest story on a fresh page, in ms.
async function timeOneOpen(browser, server) {
  const { page } = await openApp(browser, server, { query: 'clock=2021-03-05T10:00:00Z&screen=720x1280&ar=simulated' });
  try {
    const press = async (pattern) => {
      const c = await findControlMatching(page, pattern);
      const box = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return { left: r.left, top: r.top };
      });
      const touch = await page.touchscreen.touchStart(box.left + c.x + c.w / 2, box.top + c.y + c.h / 2);
      await sleep(50);
      await touch.end();
    };
    await press(/^Canvas\/LanguagePanel\/English$/);
    await waitFor(async () => (await dump(page, 'shown Canvas/TutorialPanel')) === true, 'the tutorial');
    await press(/^Canvas\/TutorialPanel\/Close$/);
    await waitFor(async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', 'the sorted cards');
    // The page notes when the finger lifts, then looks at the scene in each frame after.
    await page.evaluate(() => {
      const probe = (window.__wfStoryLoad = { pressedAt: null, firstFrameAt: null });
      const canvas = document.getElementById('canvas');
      canvas.addEventListener('touchend', () => {
        if (probe.pressedAt !== null) return;
        probe.pressedAt = performance.now();
        const look = () => {
          if (Module.ccall('wf_web_dump', 'string', ['string'], ['scene']).includes('"Story"')) {
            probe.firstFrameAt = performance.now();
            return;
          }
          requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      }, { capture: true });
    });
    await press(FIRST_OPEN);
    await page.waitForFunction(() => window.__wfStoryLoad.firstFrameAt !== null, { timeout: 60000, polling: 20 });
    const { pressedAt, firstFrameAt } = await page.evaluate(() => window.__wfStoryLoad);
    return firstFrameAt - pressedAt;
  } finally {
    await page.browserContext().close();
  }
}

// The story scene at one phone size, saved as pictures into `dir`.
async function screenshots(browser, server, { viewport, tap }, dir) {
  const query = 'step=manual&clock=2021-03-05T10:00:00Z&ar=simulated';
  const { page } = await openApp(browser, server, { query, viewport });
  try {
    await tapControl(page, 'Canvas/LanguagePanel/English');
    await tapControl(page, 'Canvas/TutorialPanel/Close');
    await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the sorted cards' });
    await tapControl(page, FIRST_OPEN);
    for (let k = 0; k < 60 && (await dump(page, 'scene')) !== 'Story'; k++) await step(page, 10);
    await stepUntil(page, async () => (await dump(page, 'ground')).surfaceFound === true, { what: 'the ground', limit: 300 });
    await step(page, 30);
    const name = `story-${viewport.width}x${viewport.height}`;
    await page.screenshot({ path: path.join(dir, `${name}.png`) });
    await tapAt(page, viewport.width * tap[0], viewport.height * tap[1]);
    await step(page, 10);
    const marker = await dump(page, 'transform "Placed Object"').catch(() => null);
    await page.screenshot({ path: path.join(dir, `${name}-placed.png`) });
    return { pictures: [`${name}.png`, `${name}-placed.png`], marker };
  } finally {
    await page.browserContext().close();
  }
}

async function main() {
  const server = await serveSite();
  const browser = await launchBrowser();
  try {
    const samples = [];
    for (let run = 0; run < RUNS; run++) samples.push(await timeOneOpen(browser, server));
    const figures = { openToFirstFrameMs: { median: median(samples), min: Math.min(...samples), max: Math.max(...samples), samples } };
    if (SCREENSHOTS) {
      fs.mkdirSync(SCREENSHOTS, { recursive: true });
      figures.screenshots = [];
      figures.markers = {};
      for (const phone of PHONES) {
        const { pictures, marker } = await screenshots(browser, server, phone, SCREENSHOTS);
        figures.screenshots.push(...pictures);
        figures.markers[`${phone.viewport.width}x${phone.viewport.height}`] = marker;
      }
    }
    if (JSON_OUT) {
      console.log(JSON.stringify(figures));
      return;
    }
    const ms = (v) => `${v.toFixed(0)} ms`;
    const f = figures.openToFirstFrameMs;
    console.log(`story load, open control pressed to the story's first frame (${RUNS} runs):`);
    console.log(`  median ${ms(f.median)}, fastest ${ms(f.min)}, slowest ${ms(f.max)}`);
    if (figures.screenshots) {
      console.log(`pictures in ${SCREENSHOTS}: ${figures.screenshots.join(', ')}`);
      for (const [size, marker] of Object.entries(figures.markers)) {
        console.log(`  ${size}: the tap's marker ${marker ? `at ${marker.position.map((v) => v.toFixed(3)).join(', ')}${marker.shown ? '' : ' (hidden: no ground there)'}` : 'not placed'}`);
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
