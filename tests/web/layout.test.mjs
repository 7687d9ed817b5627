// The interface at a phone's own size: on a tall iPhone, a small Android phone and the
// iPhone turned to landscape, each with its notch and home bar (the safe area's insets,
// given by ?insets=T,R,B,L as no headless browser has a notch), every control of every
// screen of a first journey is at least 44 × 44 CSS pixels and inside the safe area, and
// no text is smaller than 12 CSS pixels. The sizes measured are written to
// build/web-tests/layout-sizes.json.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { FIRST_OPEN, OUT, controls, dump, launchBrowser, openApp, serveSite, step, stepUntil, tapAt, tapControl } from './harness.mjs';

const PHONES = [
  { name: 'iPhone 390×844', viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, insets: [47, 0, 34, 0] },
  { name: 'Android 360×740', viewport: { width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, insets: [24, 0, 16, 0] },
  { name: 'landscape 844×390', viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true }, insets: [0, 47, 21, 47] },
];
const MIN_CONTROL = 44;
const MIN_TEXT = 12;
const EPSILON = 0.5;  // rounding of device pixels to CSS pixels

// The problems of the screen shown now: controls too small or outside the safe area, texts
// too small. A control cut by its scrolling list is only held to the safe area.
async function problemsOf(page, phone, screen, sizes) {
  const [top, right, bottom, left] = phone.insets;
  const { width, height } = phone.viewport;
  const problems = [];
  for (const c of await controls(page)) {
    const name = c.kind === 'entry' ? `${c.path}[${c.index}]` : c.path;
    sizes.push({ phone: phone.name, screen, control: name, w: Math.round(c.w), h: Math.round(c.h) });
    if (!c.cut && (c.w < MIN_CONTROL - EPSILON || c.h < MIN_CONTROL - EPSILON)) {
      problems.push(`${screen}: ${name} is ${c.w.toFixed(1)}×${c.h.toFixed(1)}`);
    }
    if (c.x < left - EPSILON || c.y < top - EPSILON || c.x + c.w > width - right + EPSILON || c.y + c.h > height - bottom + EPSILON) {
      problems.push(`${screen}: ${name} at (${c.x.toFixed(1)}, ${c.y.toFixed(1)}) ${c.w.toFixed(1)}×${c.h.toFixed(1)} leaves the safe area`);
    }
  }
  for (const t of await dump(page, 'texts')) {
    if (t.size < MIN_TEXT - 0.01) problems.push(`${screen}: ${t.path} ("${t.text.slice(0, 30)}") is ${t.size.toFixed(1)} px`);
  }
  return problems;
}

// Swipes a scrolling panel up until the control at `controlPath` shows whole (a landscape
// screen is shorter than the first-run panels), then taps it.
async function scrollToAndTap(page, phone, controlPath) {
  const { width, height } = phone.viewport;
  for (let i = 0; i < 8; i++) {
    const c = (await controls(page)).find((x) => x.path === controlPath);
    if (c && !c.cut) return tapAt(page, c.x + c.w / 2, c.y + c.h / 2);
    const touch = await page.touchscreen.touchStart(width / 2, height * 0.7);
    await step(page, 1);
    for (let k = 1; k <= 4; k++) {
      await touch.move(width / 2, height * (0.7 - 0.1 * k));
      await step(page, 1);
    }
    await touch.end();
    await step(page, 1);
  }
  throw new Error(`${controlPath} did not come into view`);
}

describe('layout at phone sizes', () => {
  let server;
  let browser;
  const sizes = [];

  before(async () => {
    server = await serveSite();
    browser = await launchBrowser();
  });

  after(async () => {
    fs.mkdirSync(OUT, { recursive: true });
    fs.writeFileSync(path.join(OUT, 'layout-sizes.json'), JSON.stringify(sizes, null, 1));
    await browser?.close();
    await server?.close();
  });

  for (const phone of PHONES) {
    test(`every control reachable and every text legible on ${phone.name}`, { timeout: 180000 }, async () => {
      const query = `step=manual&clock=2021-03-05T10:00:00Z&ar=simulated&insets=${phone.insets.join(',')}`;
      const { page } = await openApp(browser, server, { query, viewport: phone.viewport });
      const problems = [];
      const look = async (screen) => problems.push(...(await problemsOf(page, phone, screen, sizes)));

      await look('language panel');
      await scrollToAndTap(page, phone, 'Canvas/LanguagePanel/Italian');
      await look('tutorial');
      await scrollToAndTap(page, phone, 'Canvas/TutorialPanel/Close');
      await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the cards sorted by distance' });
      await look('stories list');
      await tapControl(page, 'Canvas/LanguageDropdown');
      await look('language dropdown open');
      const english = (await controls(page)).find((c) => c.kind === 'entry' && c.index === 0);
      await tapAt(page, english.x + english.w / 2, english.y + english.h / 2);
      await tapControl(page, FIRST_OPEN);
      // Frames ten at a time: a phone's screen at three pixels per CSS pixel is slow to draw.
      for (let i = 0; i < 60 && (await dump(page, 'scene')) !== 'Story'; i++) await step(page, 10);
      assert.equal(await dump(page, 'scene'), 'Story', 'the story opens');
      await step(page, 10);
      await look('story');
      await tapControl(page, 'Canvas/MenuButton');
      await look('story menu');
      assert.deepEqual(problems, [], problems.join('\n'));
      await page.browserContext().close();
    });
  }
});
