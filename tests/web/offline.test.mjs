// After one visit the app works with no network: the service worker keeps the app's files
// at install and the stories' files as a story fetches them, a reload with the network cut
// starts the app and opens the story opened before, and a new build replaces the kept one
// on the next visit.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { FIRST_OPEN, SITE, TALK, copySite, crashes, dump, formatLines, launchBrowser, notices, openApp, serveSite, stepUntil, tapControl, waitForFirstFrameOf } from './harness.mjs';

const TIMEOUT = { timeout: 180000 };
// Everything the page loads before a story opens, kept at install for a start without
// network; the stories' files, fetched when a story opens and kept then.
// The files of the nearest story's character (Lisbon's): what opening it fetches.
const STORY_FILES = JSON.parse(fs.readFileSync(path.join(SITE, 'story-files.json'), 'utf8'))
  .map((e) => `content/${e.path}`)
  .filter((p) => /\/LIS[^/]*$/.test(p));
const KEPT = ['index.html', 'loader.js', 'wayfable.js', 'wayfable.wasm', 'wayfable.data', 'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/maskable-512.png', 'icons/apple-touch-icon.png', 'story-files.json'];

// The kept caches: {name: [paths]}.
function keptCaches(page) {
  return page.evaluate(async () => {
    const out = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      out[name] = (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
    }
    return out;
  });
}

// The first visit: the app draws, then the worker installs and takes the page.
async function firstVisit(browser, server) {
  const opened = await openApp(browser, server);
  await opened.page.evaluate(async () => {
    await window.wayfable.serviceWorker;
    await navigator.serviceWorker.ready;
  });
  await opened.page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  return opened;
}

function workerVersion(file) {
  const match = /const VERSION = '([^']*)'/.exec(fs.readFileSync(file, 'utf8'));
  assert.ok(match, `${file} names its version`);
  return match[1];
}

describe('offline', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });

  test('the build stamps the service worker with a version', () => {
    const version = workerVersion(path.join(SITE, 'sw.js'));
    assert.notEqual(version, '__WF_VERSION__');
    assert.match(version, /^[0-9A-Za-z._-]{6,}$/);
    for (const file of KEPT) assert.ok(fs.existsSync(path.join(SITE, file)), `the site has ${file}`);
  });

  test('with the network cut, a reload starts the app and opens the story opened before', TIMEOUT, async () => {
    const server = await serveSite();
    try {
      const { page, lines } = await firstVisit(browser, server);
      const version = workerVersion(path.join(SITE, 'sw.js'));
      assert.deepEqual(await keptCaches(page), { [`wayfable-${version}`]: [...KEPT].sort() });
      const sorted = () => stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the sorted cards' });

      // Opening a story fetches its files, and the worker keeps each.
      await tapControl(page, 'Canvas/LanguagePanel/English');
      await tapControl(page, 'Canvas/TutorialPanel/Close');
      await page.waitForFunction(() => window.__wfTest.positions > 0);
      await sorted();
      await tapControl(page, FIRST_OPEN);
      await stepUntil(page, async () => (await dump(page, 'scene')) === 'Story', { what: 'the story scene', limit: 150 });
      await page.waitForFunction(async (count) => (await (await caches.open((await caches.keys())[0])).keys()).length === count, { polling: 100 }, KEPT.length + STORY_FILES.length);
      assert.deepEqual(await keptCaches(page), { [`wayfable-${version}`]: [...KEPT, ...STORY_FILES].sort() });
      await stepUntil(page, async () => {
        const storage = await dump(page, 'storage');
        return !storage.dirty && !storage.syncing;
      }, { what: 'the settings written' });

      await page.setOfflineMode(true);
      await server.cut();
      const served = server.requests.length;
      await page.reload({ waitUntil: 'load' });
      await waitForFirstFrameOf(page, lines);
      assert.equal(server.requests.length, served, 'nothing reached the server');
      assert.deepEqual((await notices(page)).filter((n) => n.kind === 'offline' || n.kind === 'error'), []);

      await page.waitForFunction(() => window.__wfTest.positions > 0);
      await sorted();
      await tapControl(page, FIRST_OPEN);
      await stepUntil(page, async () => (await dump(page, 'scene')) === 'Story', { what: 'the story scene', limit: 150 });
      assert.equal((await dump(page, 'story')).card.id, 'LIS03');
      await tapControl(page, TALK);
      assert.ok((await dump(page, 'audio')).some((a) => a.clip === 'LIS_en'), 'the narration plays from the kept content');
      assert.deepEqual(crashes(lines), [], formatLines(crashes(lines)));
      await page.close();
    } finally {
      await server.cut();
    }
  });

  test('a first visit that loses the network while downloading says to connect, without a crash', TIMEOUT, async () => {
    const server = await serveSite(SITE, { drop: (pathname) => pathname === '/wayfable.data' });
    try {
      const { page, lines } = await openApp(browser, server, { waitForFirstFrame: false });
      await page.waitForSelector('.notice[data-kind="offline"]');
      const shown = await notices(page);
      assert.match(shown.find((n) => n.kind === 'offline').text, /Connect to the internet and try again/);
      assert.equal(await page.$eval('.notice[data-kind="offline"] button', (b) => b.textContent), 'Try again');
      assert.equal(await page.evaluate(() => window.wayfable.firstFrameAt), null);
      assert.deepEqual(crashes(lines), [], formatLines(crashes(lines)));
      await page.close();
    } finally {
      await server.cut();
    }
  });

  test('a new build replaces the kept one on the next visit', TIMEOUT, async () => {
    // A copy of the site that can be rebuilt in place: only the worker's version changes.
    const copy = copySite();
    const server = await serveSite(copy);
    try {
      const { page } = await firstVisit(browser, server);
      const old = workerVersion(path.join(copy, 'sw.js'));
      const next = `${old}-next`;
      const sw = path.join(copy, 'sw.js');
      fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(`const VERSION = '${old}'`, `const VERSION = '${next}'`));

      await page.reload({ waitUntil: 'load' });
      await page.waitForSelector('.notice[data-kind="update"]');
      // The new worker takes the page as it activates, then drops the old version's cache.
      await page.waitForFunction(async (name) => (await caches.keys()).join() === name, {}, `wayfable-${next}`);
      assert.deepEqual(await keptCaches(page), { [`wayfable-${next}`]: [...KEPT].sort() });
      await page.close();
    } finally {
      await server.cut();
      fs.rmSync(copy, { recursive: true, force: true });
    }
  });
});
