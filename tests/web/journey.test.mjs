// A traveller's first day with Way Fable in a phone's browser: the first start with the
// language panel, French, the stories nearest first on Praça do Comércio, the nearest story
// opened through the loading screen, the ground, placing the story object, the narration
// through Web Audio with subtitles, a photo offered as a file, and a reload that is a later
// start. Frames are stepped by the test (?step=manual) on a fixed clock and screen, so the
// screenshots are checked against goldens.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  FIRST_OPEN,
  TALK,
  crashes,
  dump,
  engineErrors,
  expectMatchesGolden,
  formatLines,
  launchBrowser,
  notices,
  openApp,
  probe,
  serveSite,
  siteFileSize,
  step,
  stepUntil,
  tapAt,
  tapControl,
  controls,
  waitForFirstFrameOf,
} from './harness.mjs';

// The cards nearest first from Praça do Comércio, as the catalogue places them.
const NEAREST = [
  { id: 'LIS03', story: 'Place du Commerce', distance: '0.00 km', outOfReach: false },
  { id: 'LIS02', story: 'Château Saint-Georges', distance: '0.78 km', outOfReach: true },
  { id: 'LIS01', story: 'Tour de Belém', distance: '7.31 km', outOfReach: true },
];
// The photo's name: the album's stem, the phone's counter, the day of the fixed clock.
const photoName = (n) => `Wayfable_${n}_05-03-21.png`;

describe('journey in the browser', () => {
  let server;
  let browser;
  let page;
  let lines;
  let downloads;
  let failed = false;

  before(async () => {
    server = await serveSite();
    browser = await launchBrowser();
    // Facing east: the sunlight then differs from a phone without a compass (north).
    ({ page, lines } = await openApp(browser, server, { heading: 90 }));
    downloads = await watchDownloads(browser, page.browserContext().id);
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  // The journey's steps build on each other: after a failure the rest are skipped, except
  // after a step marked { blocking: false }, which only looks and leaves the app as it was.
  const journeyStep = (name, fn, { blocking = true } = {}) =>
    test(name, { timeout: 180000 }, async (t) => {
      if (failed) {
        t.skip('an earlier step failed');
        return;
      }
      try {
        await fn(t);
      } catch (error) {
        if (blocking) failed = true;
        error.message += `\nconsole:\n${formatLines(lines.slice(-40))}`;
        throw error;
      }
    });

  journeyStep('the page downloads with real figures and draws at once, without a touch', async () => {
    const loaded = await page.evaluate(() => ({
      progress: window.wayfable.progress,
      canvas: [canvas.width, canvas.height],
      loadingShown: getComputedStyle(document.getElementById('loading')).display !== 'none',
    }));
    const expected = siteFileSize('wayfable.wasm') + siteFileSize('wayfable.data');
    assert.equal(loaded.progress.total, expected, 'the bar counts both big files in full');
    assert.equal(loaded.progress.loaded, expected);
    assert.deepEqual(loaded.canvas, [720, 1280]);
    assert.equal(loaded.loadingShown, false, 'the bar goes when the first frame is drawn');
    assert.equal(await dump(page, 'scene'), 'Start');
    assert.deepEqual(await notices(page), []);
  });

  journeyStep('a first start asks for the language', async () => {
    const visible = (await controls(page)).map((c) => c.path);
    for (const language of ['English', 'Portuguese', 'Spanish', 'French', 'Italian']) {
      assert.ok(visible.includes(`Canvas/LanguagePanel/${language}`), `${language} on the language panel; visible: ${visible.join(', ')}`);
    }
    assert.equal(await dump(page, 'file cachedinfo.json'), '{"WatchedTutorial":0,"Language":"en","SelectedLanguage":0}');
  });

  journeyStep('choosing French keeps it and shows the tutorial once', async () => {
    await tapControl(page, 'Canvas/LanguagePanel/French');
    assert.equal(await dump(page, 'pref Language'), 'fr');
    assert.equal(await dump(page, 'file cachedinfo.json'), '{"WatchedTutorial":0,"Language":"fr","SelectedLanguage":1}');
    const visible = (await controls(page)).map((c) => c.path);
    assert.ok(!visible.some((p) => p.startsWith('Canvas/LanguagePanel/')), 'the language panel has gone');
    await tapControl(page, 'Canvas/TutorialPanel/Close');
  });

  journeyStep('the cards come nearest first for the emulated position, with their distances', async () => {
    // The position arrives from the browser on its own time; then a frame sorts the list.
    await page.waitForFunction(() => window.__wfTest.positions > 0);
    await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the cards sorted by distance' });
    const cards = await dump(page, 'cards Canvas/Stories/List');
    assert.deepEqual(
      cards.slice(0, NEAREST.length).map(({ id, story, distance, outOfReach }) => ({ id, story, distance, outOfReach })),
      NEAREST,
    );
    const km = cards.map((c) => Number.parseFloat(c.distance));
    assert.deepEqual([...km].sort((a, b) => a - b), km, 'nearest first all the way down');
    // Each card's own location component takes the position as it starts, a frame or so later.
    await step(page, 30);
    assert.equal((await dump(page, 'cards Canvas/Stories/List'))[0].directions, 'https://www.google.com/maps/dir/38.7075,-9.1364/38.7075,-9.1364');
    await expectMatchesGolden(page, 'web-start');
  });

  journeyStep('the nearest story opens through the loading screen', async () => {
    await tapControl(page, FIRST_OPEN);
    // The loading screen, frame by frame until the story scene takes over.
    const seen = [];
    await stepUntil(
      page,
      async () => {
        seen.push(await dump(page, 'loading'));
        return (await dump(page, 'scene')) === 'Story';
      },
      { what: 'the story scene', limit: 150 },
    );
    assert.ok(seen.some((l) => l.shown), `the loading screen shows: ${JSON.stringify(seen)}`);
    const story = await dump(page, 'story');
    assert.equal(story.card.id, 'LIS03');
    assert.equal(story.card.story, 'Place du Commerce');
    assert.deepEqual(story.characters, ['LIS']);
  });

  journeyStep('the simulated engine finds the ground', async () => {
    await stepUntil(page, async () => (await dump(page, 'ground')).surfaceFound === true, { what: 'the ground', limit: 120 });
    const ground = await dump(page, 'ground');
    assert.equal(ground.shown, true);
    assert.equal(ground.events.onSurfaceReady, 1);
    assert.ok(Math.abs(ground.position[1] - -1.2) < 1e-3, `the floor 1.2 m below the camera: ${ground.position}`);
  });

  journeyStep('the sun lights the scene from where it stands, seen from the phone facing east', async () => {
    // 10:00 UTC on 5 March 2021 in Lisbon: altitude 30.84, azimuth 129.17; facing 90.
    const lighting = await dump(page, 'lighting');
    assert.ok(Math.abs(lighting.euler[0] - 30.84) < 0.1, `pitch ${lighting.euler[0]}`);
    assert.ok(Math.abs(lighting.euler[1] - 219.17) < 0.1, `yaw ${lighting.euler[1]} (309.17 is a phone facing north)`);
  }, { blocking: false });

  journeyStep('a tap on the ground places the story object there', async () => {
    // The camera's picture: wait for the fake camera's first frame, so every run draws the same.
    await page.waitForFunction(() => {
      const v = document.querySelector('video');
      return v && v.readyState >= 2 && v.videoWidth > 0;
    });
    assert.deepEqual((await probe(page)).camera, ['granted']);
    await tapAt(page, 180, 440);
    const placed = await dump(page, 'transform "Story Object"');
    assert.equal(placed.shown, true, `placed: ${JSON.stringify(placed)}`);
    assert.ok(Math.abs(placed.position[1] - -1.2) < 1e-3, `on the ground: ${placed.position}`);
  }, { blocking: false });

  journeyStep('the character narrates through Web Audio with subtitles', async () => {
    await tapControl(page, TALK);
    const audio = await dump(page, 'audio');
    assert.ok(audio.some((a) => a.clip === 'LIS_fr'), `the French narration plays: ${JSON.stringify(audio)}`);
    // The first touch unlocked sound; the clip went to a buffer source of a running context.
    await page.waitForFunction(() => window.__wfTest.audio.contexts.some((c) => c.state === 'running'));
    const sound = await dump(page, 'sound');
    assert.equal(sound.audible, true, `sound after the first touch: ${JSON.stringify(sound)}`);
    assert.ok(sound.playing.length > 0, `Web Audio plays: ${JSON.stringify(sound)}`);
    const { audio: webAudio } = await probe(page);
    assert.ok(webAudio.started.some((s) => s.duration > 1), `a narration buffer started: ${JSON.stringify(webAudio.started)}`);
    await step(page, 60);
    const subtitles = await dump(page, 'subtitles');
    assert.equal(subtitles.character.shown, true);
    assert.match(subtitles.character.text, /Vasco/);
    await expectMatchesGolden(page, 'web-story');
  });

  journeyStep('a photo is offered as a PNG file named as the gallery names it', async () => {
    await page.evaluate(() => {
      const offer = window.wayfable.offerFile;
      window.__wfOffers = [];
      window.wayfable.offerFile = async (name, blob) => {
        const head = new Uint8Array(await blob.slice(0, 8).arrayBuffer());
        window.__wfOffers.push({ name, type: blob.type, size: blob.size, head: [...head] });
        return offer(name, blob);
      };
    });
    await tapControl(page, 'Canvas/Screenshot');
    await step(page, 2);
    const offered = await page.waitForFunction(() => window.__wfOffers.length > 0 && window.__wfOffers[0]).then((h) => h.jsonValue());
    assert.equal(offered.name, photoName(1));
    assert.equal(offered.type, 'image/png');
    assert.deepEqual(offered.head, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.ok(offered.size > 10000, 'a whole screen, not an empty picture');
    const download = await downloads.next(photoName(1));
    assert.equal(download.suggestedFilename, photoName(1));
    assert.equal(download.bytes, offered.size);
    assert.deepEqual(await dump(page, 'gallery'), [photoName(1)]);
  });

  journeyStep('a reload is a later start: French kept, no first run, the photo counter goes on', async () => {
    // The photo's counter is kept once the copy to the browser's storage has ended.
    await stepUntil(page, async () => {
      const storage = await dump(page, 'storage');
      return !storage.dirty && !storage.syncing;
    }, { what: 'the storage copied' });
    await page.reload({ waitUntil: 'load' });
    await waitForFirstFrameOf(page, lines);
    await step(page, 1);
    assert.equal(await dump(page, 'pref Language'), 'fr');
    assert.equal(await dump(page, 'file cachedinfo.json'), '{"WatchedTutorial":0,"Language":"fr","SelectedLanguage":1}');
    const visible = (await controls(page)).map((c) => c.path);
    assert.ok(!visible.some((p) => p.startsWith('Canvas/LanguagePanel/') || p.startsWith('Canvas/TutorialPanel/')), `no first-run panels on a later start: ${visible.join(', ')}`);
    await page.waitForFunction(() => window.__wfTest.positions > 0);
    await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the sorted cards' });
    assert.equal((await dump(page, 'cards Canvas/Stories/List'))[0].story, 'Place du Commerce');
    // A second photo after the reload takes the next number.
    await tapControl(page, FIRST_OPEN);
    await stepUntil(page, async () => (await dump(page, 'scene')) === 'Story', { what: 'the story scene', limit: 150 });
    await tapControl(page, 'Canvas/Screenshot');
    await step(page, 2);
    assert.equal((await downloads.next(photoName(2))).suggestedFilename, photoName(2));
  });

  journeyStep('nothing went wrong along the way', async () => {
    assert.deepEqual(crashes(lines), []);
    assert.deepEqual(engineErrors(lines), []);
    assert.deepEqual((await probe(page)).errors, []);
  });
});

// Downloads of the browser, in order: next(what) resolves to {suggestedFilename, bytes} of
// the next completed one, or fails after 30 s naming what was awaited.
async function watchDownloads(browser, browserContextId) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'wf-downloads-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', browserContextId, downloadPath: folder, eventsEnabled: true });
  const names = new Map();
  const done = [];
  const waiting = [];
  session.on('Browser.downloadWillBegin', (e) => names.set(e.guid, e.suggestedFilename));
  session.on('Browser.downloadProgress', (e) => {
    if (e.state !== 'completed') return;
    const item = { suggestedFilename: names.get(e.guid), bytes: e.receivedBytes };
    if (waiting.length > 0) waiting.shift()(item);
    else done.push(item);
  });
  return {
    next(what) {
      if (done.length > 0) return Promise.resolve(done.shift());
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no download of ${what} within 30 s`)), 30000);
        waiting.push((item) => {
          clearTimeout(timer);
          resolve(item);
        });
      });
    },
  };
}
