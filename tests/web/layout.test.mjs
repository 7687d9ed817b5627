// The interface at a phone's own size: on a tall iPhone, a small Android phone and the
// iPhone turned to landscape, each with its notch and home bar (the safe area's insets,
// given by ?insets=T,R,B,L as no headless browser has a notch), every control of every
// screen of a first journey is at least 44 × 44 CSS pixels and inside the safe area, and
// no text is smaller than 12 CSS pixels; and in every language of the app, no control a
// finger can reach overlaps or touches another, nor a text that is not its own. The sizes
// measured are written to build/web-tests/layout-sizes.json. The stories list's panel for
// keeping stories offline is looked at too, at its start and scrolled to its end.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { FIRST_OPEN, OUT, controls, dump, launchBrowser, openApp, serveSite, step, stepUntil, swipe, tapAt, tapControl } from './harness.mjs';

const PHONES = [
  { name: 'iPhone 390×844', viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, insets: [47, 0, 34, 0] },
  { name: 'Android 360×740', viewport: { width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, insets: [24, 0, 16, 0] },
  { name: 'landscape 844×390', viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true }, insets: [0, 47, 21, 47] },
];
const MIN_CONTROL = 44;
const MIN_TEXT = 12;
const EPSILON = 0.5;  // rounding of device pixels to CSS pixels
// The least room between two controls, and between a control and a text beside it. The
// page's mirror of the texts sits on whole CSS pixels, hence the pixel of slack.
const MIN_GAP = 4;
const ROUNDING = 1;
// The languages, in the order of the language dropdown's entries, longest captions first
// in the journey so that a failure shows early.
const LANGUAGES = [
  { name: 'French', entry: 3 },
  { name: 'Italian', entry: 4 },
  { name: 'Spanish', entry: 2 },
  { name: 'Portuguese', entry: 1 },
  { name: 'English', entry: 0 },
];

// The room between two boxes {x, y, w, h}: negative where they overlap (the overlap's
// smaller side), else the distance between their nearest edges.
function gapBetween(a, b) {
  const dx = Math.max(b.x - (a.x + a.w), a.x - (b.x + b.w));
  const dy = Math.max(b.y - (a.y + a.h), a.y - (b.y + b.h));
  return Math.max(dx, dy);
}

function contains(outer, inner) {
  return inner.x >= outer.x - ROUNDING && inner.y >= outer.y - ROUNDING && inner.x + inner.w <= outer.x + outer.w + ROUNDING && inner.y + inner.h <= outer.y + outer.h + ROUNDING;
}

// Controls that crowd each other or a text on the screen shown now. Only what a finger
// and a reader reach counts: the page's accessible mirror leaves out what a panel covers.
// A control that holds another whole is a surface around it (a menu's scrim that closes
// it, a card pressed as a whole), and a text it holds whole is printed on it.
async function crowdingOf(page, screen, { texts: withTexts = true } = {}) {
  const mirror = await page.evaluate(() =>
    [...document.querySelectorAll('#a11y button, #a11y select, #a11y [data-role="text"]')].map((el) => {
      const r = el.getBoundingClientRect();
      return { path: el.dataset.path, text: el.dataset.role === 'text', label: el.textContent.slice(0, 30), x: r.left, y: r.top, w: r.width, h: r.height };
    }),
  );
  const reachable = new Set(mirror.filter((m) => !m.text).map((m) => m.path));
  // The controls as the layout has them (not rounded, cut at their scrolling list).
  const targets = (await controls(page)).filter((c) => c.kind !== 'entry' && reachable.has(c.path));
  // A text scrolled out of its list stays in the mirror, for a reader to reach, but is not
  // drawn: it crowds nothing.
  const drawn = new Set((await dump(page, 'texts')).map((t) => t.path));
  const texts = withTexts ? mirror.filter((m) => m.text && m.w > 0 && m.h > 0 && drawn.has(m.path)) : [];
  const problems = [];
  for (let i = 0; i < targets.length; i++) {
    const a = targets[i];
    for (let k = i + 1; k < targets.length; k++) {
      const b = targets[k];
      if (contains(a, b) || contains(b, a)) continue;
      const gap = gapBetween(a, b);
      if (gap < MIN_GAP - EPSILON) problems.push(`${screen}: ${a.path} ("${a.text}") and ${b.path} ("${b.text}") are ${gap.toFixed(1)} px apart`);
    }
    for (const t of texts) {
      if (t.path.startsWith(`${a.path}/`) || contains(a, t)) continue;
      const gap = gapBetween(a, t);
      if (gap < MIN_GAP - ROUNDING - EPSILON) problems.push(`${screen}: ${a.path} ("${a.text}") and the text ${t.path} ("${t.label}") are ${gap.toFixed(1)} px apart`);
    }
  }
  return problems;
}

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
async function scrollToAndTap(page, phone, controlPath, { swipes = 8 } = {}) {
  for (let i = 0; i < swipes; i++) {
    const c = (await controls(page)).find((x) => x.path === controlPath);
    if (c && !c.cut) return tapAt(page, c.x + c.w / 2, c.y + c.h / 2);
    await swipe(page, 0.7, -0.4, phone.viewport);
  }
  throw new Error(`${controlPath} did not come into view`);
}

// Swipes a scrolling column up until its last control shows whole (the story's menu on a
// landscape screen); a column that fits the screen does not move.
async function scrollToLast(page, phone, columnPath) {
  const { width, height } = phone.viewport;
  const last = async () => {
    const mine = (await controls(page)).filter((c) => c.path.startsWith(`${columnPath}/`));
    return mine.sort((a, b) => b.y - a.y)[0];
  };
  for (let i = 0; i < 8; i++) {
    const before = await last();
    const touch = await page.touchscreen.touchStart(width * 0.8, height * 0.8);
    await step(page, 1);
    for (let k = 1; k <= 4; k++) {
      await touch.move(width * 0.8, height * (0.8 - 0.1 * k));
      await step(page, 1);
    }
    await touch.end();
    await step(page, 1);
    const after = await last();
    if (!after.cut && after.path === before.path && after.y === before.y) return;
  }
  throw new Error(`${columnPath} did not scroll to its end`);
}

// Swipes a scrolling column down until its first control shows whole again.
async function scrollToFirst(page, phone, columnPath, { swipes = 8 } = {}) {
  const { width, height } = phone.viewport;
  const first = async () => {
    const mine = (await controls(page)).filter((c) => c.path.startsWith(`${columnPath}/`));
    return mine.sort((a, b) => a.y - b.y)[0];
  };
  for (let i = 0; i < swipes; i++) {
    const before = await first();
    // From inside the list (which begins below the header) downwards.
    const touch = await page.touchscreen.touchStart(width / 2, height * 0.45);
    await step(page, 1);
    for (let k = 1; k <= 4; k++) {
      await touch.move(width / 2, height * (0.45 + 0.1 * k));
      await step(page, 1);
    }
    await touch.end();
    await step(page, 1);
    const after = await first();
    if (!after.cut && after.path === before.path && after.y === before.y) return;
  }
  throw new Error(`${columnPath} did not scroll to its start`);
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
    test(`every control reachable, clear of the others and every text legible on ${phone.name}`, { timeout: 600000 }, async () => {
      const query = `step=manual&clock=2021-03-05T10:00:00Z&ar=simulated&insets=${phone.insets.join(',')}`;
      const { page } = await openApp(browser, server, { query, viewport: phone.viewport });
      const { width, height } = phone.viewport;
      const problems = [];
      const look = async (screen, { crowding = true, texts = true } = {}) => {
        problems.push(...(await problemsOf(page, phone, screen, sizes)));
        if (crowding) problems.push(...(await crowdingOf(page, screen, { texts })));
      };
      const sorted = () => stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the cards sorted by distance' });

      await look('language panel');
      await scrollToAndTap(page, phone, `Canvas/LanguagePanel/${LANGUAGES[0].name}`);
      for (const [i, language] of LANGUAGES.entries()) {
        const at = (screen) => `${screen} (${language.name})`;
        if (i === 0) {
          await look(at('tutorial'));
          await scrollToAndTap(page, phone, 'Canvas/TutorialPanel/Close');
          await sorted();
        } else {
          await tapControl(page, 'Canvas/LanguageDropdown');
          // The open list covers what is under it: its sizes count, its neighbours do not.
          await look(at('language dropdown open'), { crowding: false });
          const entry = (await controls(page)).find((c) => c.kind === 'entry' && c.index === language.entry);
          await tapAt(page, entry.x + entry.w / 2, entry.y + entry.h / 2);
          await step(page, 2);
        }
        await look(at('stories list'));
        // The panel that keeps cities' stories for offline (opened from the list's last
        // row), at its start and its end.
        await scrollToAndTap(page, phone, 'Canvas/Stories/Offline', { swipes: 40 });
        await step(page, 2);
        await look(at('offline panel'));
        await scrollToLast(page, phone, 'Canvas/OfflinePanel');
        await look(at('offline panel scrolled to its end'));
        await scrollToFirst(page, phone, 'Canvas/OfflinePanel');
        await tapControl(page, 'Canvas/OfflinePanel/Close');
        await step(page, 2);
        // Scrolled, the list's top row is cut at the list's edge: the mirror keeps its texts
        // whole, over the header, though only their part in the list is drawn. There only
        // the controls are compared with each other.
        await look(at('stories list scrolled to its end'), { texts: false });
        await scrollToFirst(page, phone, 'Canvas/Stories', { swipes: 40 });
        await tapControl(page, 'Canvas/TutorialButton');
        await step(page, 2);
        await look(at('tutorial from the list'));
        await scrollToAndTap(page, phone, 'Canvas/TutorialPanel/Close');
        await step(page, 2);
        await tapControl(page, FIRST_OPEN);
        // Frames ten at a time: a phone's screen at three pixels per CSS pixel is slow to draw.
        for (let k = 0; k < 60 && (await dump(page, 'scene')) !== 'Story'; k++) await step(page, 10);
        assert.equal(await dump(page, 'scene'), 'Story', 'the story opens');
        await step(page, 10);
        await look(at('story'));
        await tapControl(page, 'Canvas/MenuButton');
        await step(page, 2);
        await look(at('story menu'));
        await scrollToLast(page, phone, 'Canvas/Menu');
        await look(at('story menu scrolled to its end'));
        // A press beside the items closes the menu.
        await tapAt(page, phone.insets[3] + 8, height / 2);
        await tapControl(page, 'Canvas/StoryCard/Toggle');
        await step(page, 2);
        await look(at('story card opened'));
        await tapControl(page, 'Canvas/StoryCard/Toggle');
        await tapControl(page, 'Canvas/Back');
        for (let k = 0; k < 60 && (await dump(page, 'scene')) !== 'Start'; k++) await step(page, 10);
        assert.equal(await dump(page, 'scene'), 'Start', `Back leads to the list (${width}×${height})`);
        await sorted();
      }
      assert.deepEqual(problems, [], problems.join('\n'));
      await page.browserContext().close();
    });
  }
});
