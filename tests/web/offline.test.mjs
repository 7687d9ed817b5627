// After one visit the app works with no network: the service worker keeps the app's files
// at install and the stories' files as a story fetches them, a reload with the network cut
// starts the app and opens the story opened before, and a new build replaces the kept one
// on the next visit.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { FIRST_OPEN, LISBON_FILES, SHELL_FILES, SITE, TALK, copySite, crashes, dump, formatLines, launchBrowser, newWorkerVersion, notices, openApp, openAppWithWorker, serveSite, stepUntil, tapControl, waitForFirstFrameOf, workerVersion } from './harness.mjs';

const TIMEOUT = { timeout: 180000 };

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
    for (const file of SHELL_FILES) assert.ok(fs.existsSync(path.join(SITE, file)), `the site has ${file}`);
  });

  test('with the network cut, a reload starts the app and opens the story opened before', TIMEOUT, async () => {
    const server = await serveSite();
    try {
      const { page, lines } = await openAppWithWorker(browser, server);
      const version = workerVersion(path.join(SITE, 'sw.js'));
      assert.deepEqual(await keptCaches(page), { [`wayfable-${version}`]: [...SHELL_FILES].sort() });
      const sorted = () => stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the sorted cards' });

      // Opening a story fetches its files, and the worker keeps each.
      await tapControl(page, 'Canvas/LanguagePanel/English');
      await tapControl(page, 'Canvas/TutorialPanel/Close');
      await page.waitForFunction(() => window.__wfTest.positions > 0);
      await sorted();
      await tapControl(page, FIRST_OPEN);
      await stepUntil(page, async () => (await dump(page, 'scene')) === 'Story', { what: 'the story scene', limit: 150 });
      await page.waitForFunction(async (count) => (await (await caches.open((await caches.keys())[0])).keys()).length === count, { polling: 100 }, SHELL_FILES.length + LISBON_FILES.length);
      assert.deepEqual(await keptCaches(page), { [`wayfable-${version}`]: [...SHELL_FILES, ...LISBON_FILES].sort() });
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
      const { page } = await openAppWithWorker(browser, server);
      const next = newWorkerVersion(copy);

      await page.reload({ waitUntil: 'load' });
      await page.waitForSelector('.notice[data-kind="update"]');
      // The new worker takes the page as it activates, then drops the old version's cache.
      await page.waitForFunction(async (name) => (await caches.keys()).join() === name, {}, `wayfable-${next}`);
      assert.deepEqual(await keptCaches(page), { [`wayfable-${next}`]: [...SHELL_FILES].sort() });
      await page.close();
    } finally {
      await server.cut();
      fs.rmSync(copy, { recursive: true, force: true });
    }
  });
});
