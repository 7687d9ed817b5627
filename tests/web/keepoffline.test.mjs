// Keeping a city's stories for offline: a first visit downloads no story, the stories list
// keeps one city's files in the service worker's cache with their progress, the choice
// outlives a reload without network (where that city's story is told) and a new version
// (whose cache gets the files again), undoing it takes the files out of the cache, and a
// failed fetch is not reported as kept.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { FIRST_OPEN, LISBON_FILES, SHELL_FILES, SITE, TALK, copySite, crashes, dump, formatLines, launchBrowser, newWorkerVersion, openAppWithWorker, serveSite, step, stepUntil, swipe, tapControl, waitForFirstFrameOf } from './harness.mjs';

const TIMEOUT = { timeout: 240000 };
const ROW = 'Canvas/OfflinePanel/City1';

// Every path the worker's cache holds, sorted.
function cached(page) {
  return page.evaluate(async () => {
    const out = [];
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      for (const r of await cache.keys()) out.push(new URL(r.url).pathname.slice(1));
    }
    return out.sort();
  });
}

async function toTheList(page) {
  await tapControl(page, 'Canvas/LanguagePanel/English');
  await tapControl(page, 'Canvas/TutorialPanel/Close');
  await step(page, 2);
}

// Swipes the stories list up to its last row and opens the panel from there.
async function openPanel(page) {
  for (let i = 0; i < 40; i++) {
    const c = (await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._wf_web_controls())))).find((x) => x.path === 'Canvas/Stories/Offline');
    if (c && !c.cut) {
      await tapControl(page, 'Canvas/Stories/Offline');
      await step(page, 2);
      return;
    }
    await swipe(page, 0.8, -0.4);
  }
  throw new Error('the list did not reach its last row');
}

// Swipes the stories list back down to its first card.
async function listToTop(page) {
  let last = null;
  for (let i = 0; i < 40; i++) {
    const first = (await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._wf_web_controls()))))
      .filter((c) => c.path.startsWith('Canvas/Stories/'))
      .sort((a, b) => a.y - b.y)[0];
    const now = first && !first.cut ? `${first.path}@${first.y}` : null;
    if (now && now === last) return;
    last = now;
    await swipe(page, 0.45, 0.4);
  }
  throw new Error('the list did not come back to its first card');
}

const visible = async (page, controlPath) => (await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._wf_web_controls())))).some((c) => c.path === controlPath);

// Steps frames (the page's fetches and cache writes run between them) until `condition`.
async function settle(page, condition, what) {
  for (let i = 0; i < 600; i++) {
    if (await condition()) return;
    await step(page, 1);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  throw new Error(`${what} did not come`);
}

describe('keeping stories for offline', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });

  test('a first visit keeps the app and downloads no story', TIMEOUT, async () => {
    const server = await serveSite();
    try {
      const { page, lines } = await openAppWithWorker(browser, server);
      await toTheList(page);
      await step(page, 30);
      assert.deepEqual(
        server.requests.filter((p) => p.startsWith('/content/')),
        [],
        'no story file was requested',
      );
      assert.deepEqual(await cached(page), [...SHELL_FILES].sort());
      await openPanel(page);
      assert.ok(await visible(page, `${ROW}/Keep`), 'the list offers to keep stories');
      assert.deepEqual(crashes(lines), [], formatLines(crashes(lines)));
      await page.close();
    } finally {
      await server.cut();
    }
  });

  test('a kept city is told without network on a later visit, and undoing it empties the cache', TIMEOUT, async () => {
    const server = await serveSite();
    try {
      const { page, lines } = await openAppWithWorker(browser, server);
      await toTheList(page);
      await openPanel(page);
      assert.equal(await dump(page, `text ${ROW}/Name`), 'Lisbon');
      await tapControl(page, `${ROW}/Keep`);
      // While the files come the row says how far it is, then that they are kept.
      assert.match(await dump(page, `text ${ROW}/Status/Keeping`), /^Keeping for offline… \d+%$/);
      await settle(page, () => visible(page, `${ROW}/Remove`), 'Kept for offline');
      assert.equal(await dump(page, `text ${ROW}/Status/Kept`), 'Kept for offline');
      assert.deepEqual(await cached(page), [...SHELL_FILES, ...LISBON_FILES].sort(), 'Lisbon and nothing else is kept');
      assert.deepEqual(
        server.requests.filter((p) => p.startsWith('/content/')).sort(),
        LISBON_FILES.map((p) => `/${p}`).sort(),
        'each of its files came once',
      );
      assert.equal(await dump(page, 'pref KeptOffline'), '["Lisbon"]');
      await tapControl(page, 'Canvas/OfflinePanel/Close');
      await settle(page, async () => {
        const storage = await dump(page, 'storage');
        return !storage.dirty && !storage.syncing;
      }, 'the preferences written');
      await step(page, 5);

      // A later visit with no network: the row still says kept, and a Lisbon story plays.
      await page.setOfflineMode(true);
      await server.cut();
      const served = server.requests.length;
      await page.reload({ waitUntil: 'load' });
      await waitForFirstFrameOf(page, lines);
      await page.waitForFunction(() => window.__wfTest.positions > 0);
      await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the sorted cards' });
      await openPanel(page);
      await settle(page, () => visible(page, `${ROW}/Remove`), 'Kept for offline after the reload');
      await tapControl(page, 'Canvas/OfflinePanel/Close');
      await step(page, 2);
      await listToTop(page);
      await tapControl(page, FIRST_OPEN);
      await stepUntil(page, async () => (await dump(page, 'scene')) === 'Story', { what: 'the story scene', limit: 300 });
      assert.equal((await dump(page, 'story')).card.id, 'LIS03');
      await tapControl(page, TALK);
      assert.ok((await dump(page, 'audio')).some((a) => a.clip === 'LIS_en'), 'the narration plays from the kept files');
      assert.equal(server.requests.length, served, 'nothing reached the server');
      // The other cities' files were never brought, and the story scene does not miss them.
      const missing = lines.filter((l) => /is not in the content/.test(l.text));
      assert.deepEqual(missing, [], formatLines(missing));

      // Back on the list, undoing it takes Lisbon's files out of the cache.
      await tapControl(page, 'Canvas/Back');
      await stepUntil(page, async () => (await dump(page, 'scene')) === 'Start', { what: 'the list', limit: 300 });
      await openPanel(page);
      await tapControl(page, `${ROW}/Remove`);
      await step(page, 2);
      assert.ok(await visible(page, `${ROW}/Keep`));
      await settle(page, async () => (await cached(page)).every((p) => !LISBON_FILES.includes(p)), 'the files gone');
      assert.equal(await dump(page, 'pref KeptOffline'), '[]');
      assert.deepEqual(crashes(lines), [], formatLines(crashes(lines)));
      await page.close();
    } finally {
      await server.cut();
    }
  });

  test('a new version keeps the kept city again in its own cache', TIMEOUT, async () => {
    // A copy of the site whose worker's version changes, as a new build's does.
    const copy = copySite();
    const server = await serveSite(copy);
    try {
      const { page, lines } = await openAppWithWorker(browser, server);
      await toTheList(page);
      await openPanel(page);
      await tapControl(page, `${ROW}/Keep`);
      await settle(page, () => visible(page, `${ROW}/Remove`), 'Kept for offline');
      await settle(page, async () => {
        const storage = await dump(page, 'storage');
        return !storage.dirty && !storage.syncing;
      }, 'the preferences written');

      const next = newWorkerVersion(copy);
      await page.reload({ waitUntil: 'load' });
      await waitForFirstFrameOf(page, lines);
      // The new worker drops the old cache as it takes the page; the page then stores the
      // kept city again in the new one.
      await settle(page, async () => {
        const names = await page.evaluate(() => caches.keys());
        const files = await cached(page);
        return names.join() === `wayfable-${next}` && LISBON_FILES.every((p) => files.includes(p));
      }, "the new version's cache with Lisbon's files");
      assert.deepEqual(await cached(page), [...SHELL_FILES, ...LISBON_FILES].sort());
      assert.deepEqual(crashes(lines), [], formatLines(crashes(lines)));
      await page.close();
    } finally {
      await server.cut();
      fs.rmSync(copy, { recursive: true, force: true });
    }
  });

  test('a city that cannot be fetched says so, is not kept, and can be tried again', TIMEOUT, async () => {
    const lost = `/${LISBON_FILES[0]}`;
    let dropping = true;
    const server = await serveSite(SITE, { drop: (pathname) => dropping && pathname === lost });
    try {
      const { page, lines } = await openAppWithWorker(browser, server);
      await toTheList(page);
      await openPanel(page);
      await tapControl(page, `${ROW}/Keep`);
      await settle(page, () => visible(page, `${ROW}/Retry`), 'the failure');
      assert.equal(await dump(page, `shown ${ROW}/Status/Kept`), false);
      assert.match(await dump(page, `text ${ROW}/Status/Failed`), /could not be fetched/);
      assert.ok(lines.some((l) => l.text.includes(LISBON_FILES[0]) && l.text.includes('could not be fetched')), 'the lost file is named');

      dropping = false;
      await tapControl(page, `${ROW}/Retry`);
      await settle(page, () => visible(page, `${ROW}/Remove`), 'Kept for offline on the second try');
      assert.deepEqual(await cached(page), [...SHELL_FILES, ...LISBON_FILES].sort());
      assert.deepEqual(crashes(lines), [], formatLines(crashes(lines)));
      await page.close();
    } finally {
      await server.cut();
    }
  });
});
