// The web app as a phone's app: the narration goes on with the screen off and the app
// catches up to it on return; the lock screen's controls; the camera, the compass and the
// wake lock stop with the story and while the page is hidden; banners as toasts in the
// app's language that keep clear of the story's header and Back at three phone sizes; the
// phone's language first on the language panel.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  FIRST_OPEN,
  TALK,
  controls,
  crashes,
  dump,
  engineErrors,
  formatLines,
  launchBrowser,
  notices,
  openApp,
  serveSite,
  step,
  stepUntil,
  tapControl,
} from './harness.mjs';

const TIMEOUT = { timeout: 180000 };
// The engine's screen follows the page here, so that the controls sit where they do on
// each phone.
const QUERY = 'step=manual&clock=2021-03-05T10:00:00Z&ar=simulated&toast=400';
const SIZES = [
  { name: 'an iPhone', viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
  { name: 'a small Android', viewport: { width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
  { name: 'a phone in landscape', viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true } },
];
const HEADER = ['Canvas/Back', 'Canvas/MenuButton', 'Canvas/StoryCard'];

// Runs before the page's scripts: keeps the camera streams, the wake locks and the lock
// screen's handlers that the page makes, and lets a test say the page is hidden.
function recordDevices() {
  const seen = (window.__wfPhone = { streams: [], locks: [], media: {} });
  const media = navigator.mediaDevices;
  if (media && media.getUserMedia) {
    const getUserMedia = media.getUserMedia.bind(media);
    media.getUserMedia = (constraints) =>
      getUserMedia(constraints).then((stream) => {
        seen.streams.push(stream);
        return stream;
      });
  }
  if (navigator.wakeLock) {
    const request = navigator.wakeLock.request.bind(navigator.wakeLock);
    navigator.wakeLock.request = (type) =>
      request(type).then((sentinel) => {
        seen.locks.push(sentinel);
        return sentinel;
      });
  }
  if (window.MediaSession) {
    const set = MediaSession.prototype.setActionHandler;
    MediaSession.prototype.setActionHandler = function (action, handler) {
      seen.media[action] = handler;
      return set.call(this, action, handler);
    };
  }
  let hidden = false;
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  seen.setHidden = (value) => {
    hidden = value;
    document.dispatchEvent(new Event('visibilitychange'));
  };
}

function setHidden(page, hidden) {
  return page.evaluate((h) => window.__wfPhone.setHidden(h), hidden);
}

function trackStates(page) {
  return page.evaluate(() => window.__wfPhone.streams.map((s) => s.getVideoTracks().map((t) => t.readyState).join()));
}

function expectNoCrash(lines) {
  const found = [...crashes(lines), ...engineErrors(lines)];
  assert.deepEqual(found, [], `errors in the console:\n${formatLines(found)}`);
}

async function open(browser, server, { viewport, languages } = {}) {
  return openApp(browser, server, {
    query: QUERY,
    beforeLoad: async (page) => {
      await page.evaluateOnNewDocument(recordDevices);
      if (viewport) await page.setViewport(viewport);
      if (languages) {
        await page.evaluateOnNewDocument((list) => {
          Object.defineProperty(navigator, 'languages', { configurable: true, get: () => list });
          Object.defineProperty(navigator, 'language', { configurable: true, get: () => list[0] });
        }, languages);
      }
    },
  });
}

async function openStory(page, language = 'English') {
  await tapControl(page, `Canvas/LanguagePanel/${language}`);
  await tapControl(page, 'Canvas/TutorialPanel/Close');
  await page.waitForFunction(() => window.__wfTest.positions > 0);
  await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the sorted cards' });
  await tapControl(page, FIRST_OPEN);
  await stepUntil(page, async () => (await dump(page, 'scene')) === 'Story', { what: 'the story scene', limit: 150 });
}

async function cameraPlays(page) {
  await page.waitForFunction(() => {
    const v = document.querySelector('video');
    return v && v.readyState >= 2 && v.videoWidth > 0;
  });
}

// The narration's place as the engine has it and as the browser plays it.
function narration(page) {
  return page.evaluate(() => {
    const voices = Object.values(WF_AUDIO.voices).filter((v) => v.source);
    return {
      heard: voices.length ? WF_AUDIO.heard(voices[0]) : null,
      clock: WF_AUDIO.context ? WF_AUDIO.context.currentTime : null,
      state: WF_AUDIO.context ? WF_AUDIO.context.state : null,
      starts: window.__wfTest.audio.started.length,
      session: navigator.mediaSession.playbackState,
    };
  });
}

async function enginePosition(page) {
  const audio = await dump(page, 'audio');
  return audio.length ? audio[0].position : null;
}

// Waits until the audio context's clock has gone `seconds` past `from`.
function clockPast(page, from, seconds) {
  return page.waitForFunction((t) => WF_AUDIO.context.currentTime >= t, { timeout: (seconds + 10) * 1000, polling: 50 }, from + seconds);
}

async function startNarration(page) {
  await tapControl(page, TALK);
  await page.waitForFunction(() => window.__wfTest.audio.contexts.some((c) => c.state === 'running'));
  await stepUntil(page, async () => (await narration(page)).heard !== null, { what: 'a playing voice', limit: 30 });
}

function overlaps(a, b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

function noticeBoxes(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('#notices .notice')].map((n) => {
      const r = n.getBoundingClientRect();
      const close = n.querySelector('button.dismiss');
      const c = close && close.getBoundingClientRect();
      return {
        kind: n.dataset.kind,
        text: n.querySelector('p').textContent,
        x: r.left, y: r.top, w: r.width, h: r.height,
        close: c && { w: c.width, h: c.height, name: close.getAttribute('aria-label') },
      };
    }),
  );
}

describe('the web app as a phone app', () => {
  let server;
  let browser;

  before(async () => {
    server = await serveSite();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test('with the screen off the narration goes on, and the story catches up to it on return', TIMEOUT, async () => {
    const { page, lines } = await open(browser, server);
    await openStory(page);
    await startNarration(page);
    await step(page, 30);
    const subtitleBefore = (await dump(page, 'subtitles')).character.text;
    // One frame puts the voice where the engine is, and the screen goes off at once (the
    // engine stands still between the test's steps, the voice does not).
    const before = await page.evaluate(() => {
      Module._wf_web_step(1);
      window.__wfPhone.setHidden(true);
      const voice = Object.values(WF_AUDIO.voices).find((v) => v.source);
      return {
        engine: JSON.parse(Module.ccall('wf_web_dump', 'string', ['string'], ['audio']))[0].position,
        heard: WF_AUDIO.heard(voice),
        clock: WF_AUDIO.context.currentTime,
        starts: window.__wfTest.audio.started.length,
      };
    });
    const engineBefore = before.engine;
    await clockPast(page, before.clock, 3);
    await setHidden(page, false);
    const back = await narration(page);
    const engineBack = await enginePosition(page);
    const heardAway = back.clock - before.clock;
    assert.ok(Math.abs(engineBack - engineBefore - heardAway) < 0.35, `the engine moved on ${engineBack - engineBefore} s while ${heardAway} s were heard`);
    assert.ok(Math.abs(engineBack - back.heard) < 0.35, `the engine at ${engineBack} s, the voice at ${back.heard} s`);
    assert.equal(back.starts, before.starts, 'the voice went on: it was not started again elsewhere');
    const subtitles = (await dump(page, 'subtitles')).character;
    assert.equal(subtitles.shown, true);
    assert.notEqual(subtitles.text, '', `the subtitles went on from "${subtitleBefore}"`);
    expectNoCrash(lines);
    await page.close();
  });

  test('the lock screen shows the story and pauses, plays, goes back 10 s and stops it', TIMEOUT, async () => {
    const { page, lines } = await open(browser, server);
    await openStory(page);
    const card = (await dump(page, 'story')).card;
    await startNarration(page);
    await step(page, 2);
    const metadata = await page.evaluate(() => {
      const m = navigator.mediaSession.metadata;
      return m && { title: m.title, artist: m.artist, artwork: m.artwork.map((a) => a.src) };
    });
    assert.equal(metadata.title, card.story);
    assert.equal(metadata.artist, card.character);
    assert.equal(metadata.artwork.length, 1);
    assert.match(metadata.artwork[0], /^blob:/);
    assert.equal((await narration(page)).session, 'playing');
    assert.deepEqual(Object.keys(await page.evaluate(() => window.__wfPhone.media)).sort(), ['pause', 'play', 'seekbackward', 'stop']);

    // Pause: the character, its subtitles and its voice all hold.
    await page.evaluate(() => window.__wfPhone.media.pause());
    const paused = await enginePosition(page);
    const subtitles = await dump(page, 'subtitles');
    await step(page, 45);
    assert.equal(await enginePosition(page), paused, 'game time holds');
    assert.deepEqual(await dump(page, 'subtitles'), subtitles, 'the subtitles hold');
    await page.waitForFunction(() => WF_AUDIO.context.state === 'suspended');
    assert.equal((await narration(page)).session, 'paused');

    await page.evaluate(() => window.__wfPhone.media.play());
    await page.waitForFunction(() => WF_AUDIO.context.state === 'running');
    await step(page, 30);
    assert.ok((await enginePosition(page)) > paused + 0.9, 'play goes on from there');
    assert.equal((await narration(page)).session, 'playing');

    // Back 10 s from 14 s or so, and from the first seconds (to the start).
    await step(page, 360);
    const late = await enginePosition(page);
    assert.ok(late > 12, `far enough in: ${late}`);
    await page.evaluate(() => window.__wfPhone.media.seekbackward({ action: 'seekbackward' }));
    const earlier = await enginePosition(page);
    assert.ok(Math.abs(earlier - (late - 10)) < 0.5, `back 10 s: ${late} -> ${earlier}`);
    assert.equal((await dump(page, 'subtitles')).character.shown, true);
    await page.evaluate(() => window.__wfPhone.media.seekbackward({ action: 'seekbackward' }));
    assert.ok((await enginePosition(page)) < 0.5, 'back to the start');

    await page.evaluate(() => window.__wfPhone.media.stop());
    await step(page, 2);
    assert.deepEqual(await dump(page, 'audio'), [], 'the narration stopped');
    assert.equal((await dump(page, 'subtitles')).character.shown, false);
    assert.ok((await controls(page)).some((c) => /Canvas\/Characters\/.+\/Talk$/.test(c.path)), 'its talk control is back');
    assert.equal((await narration(page)).session, 'none');
    expectNoCrash(lines);
    await page.close();
  });

  test('the camera, the compass and the wake lock stop with the story and while hidden', TIMEOUT, async () => {
    const { page, lines } = await open(browser, server);
    await openStory(page);
    await cameraPlays(page);
    assert.deepEqual(await trackStates(page), ['live']);
    const compassOn = () => page.evaluate(() => WF_COMPASS.on);
    await stepUntil(page, compassOn, { what: 'the compass', limit: 30 });
    await page.waitForFunction(() => window.__wfPhone.locks.some((l) => !l.released));

    await setHidden(page, true);
    assert.deepEqual(await trackStates(page), ['ended'], 'hidden: the camera is off');
    assert.equal(await compassOn(), false, 'hidden: the compass is off');
    await page.waitForFunction(() => window.__wfPhone.locks.every((l) => l.released));

    await setHidden(page, false);
    await page.waitForFunction(() => window.__wfPhone.streams.length === 2);
    await cameraPlays(page);
    assert.deepEqual(await trackStates(page), ['ended', 'live'], 'back in view: the camera runs again');
    assert.equal(await compassOn(), true);
    await page.waitForFunction(() => window.__wfPhone.locks.some((l) => !l.released));

    await tapControl(page, 'Canvas/Back');
    await stepUntil(page, async () => (await dump(page, 'scene')) === 'Start', { what: 'the start scene', limit: 150 });
    await step(page, 2);
    assert.deepEqual(await trackStates(page), ['ended', 'ended'], 'every camera track ended after the story');
    assert.equal(await page.evaluate(() => document.querySelectorAll('video').length), 0, 'no camera picture is left');
    assert.equal(await compassOn(), false);
    await page.waitForFunction(() => window.__wfPhone.locks.every((l) => l.released));

    // Hidden and shown again in the list: the camera stays off.
    await setHidden(page, true);
    await setHidden(page, false);
    await step(page, 2);
    assert.equal(await page.evaluate(() => window.__wfPhone.streams.length), 2);
    expectNoCrash(lines);
    await page.close();
  });

  test("banners speak the app's language and cover neither the header nor Back, at three phone sizes", TIMEOUT, async () => {
    const { page, lines } = await open(browser, server, { viewport: SIZES[0].viewport });
    await openStory(page, 'French');
    for (const size of SIZES) {
      await page.setViewport(size.viewport);
      await step(page, 3);
      await page.evaluate(() => {
        window.wayfable.notice('location', null);
        window.wayfable.notice('photo', "Photo saved as Wayfable_1_05-03-21.png in the browser's downloads.");
      });
      const shown = await noticeBoxes(page);
      assert.deepEqual(shown.map((n) => n.kind), ['location', 'photo'], size.name);
      assert.match(shown[0].text, /^La localisation est bloquée/);
      assert.equal(shown[1].text, 'Photo enregistrée sous Wayfable_1_05-03-21.png dans les téléchargements du navigateur.');
      const all = await controls(page);
      const header = all.filter((c) => HEADER.includes(c.path));
      assert.ok(header.some((c) => c.path === 'Canvas/Back'), `Back shows on ${size.name}: ${all.map((c) => c.path).join(', ')}`);
      for (const n of shown) {
        for (const c of header) assert.ok(!overlaps(n, c), `on ${size.name} the ${n.kind} banner ${JSON.stringify(n)} covers ${c.path} ${JSON.stringify(c)}`);
        assert.ok(n.y >= 0 && n.y + n.h <= size.viewport.height, `inside the screen of ${size.name}: ${JSON.stringify(n)}`);
        assert.ok(n.close.w >= 44 && n.close.h >= 44, `a close control of a finger's size: ${JSON.stringify(n.close)}`);
        assert.equal(n.close.name, 'Fermer');
      }
      // The photo's banner leaves by itself; the refusal stays until it is closed.
      await page.waitForFunction(() => !document.querySelector('.notice[data-kind="photo"]'), { timeout: 10000 });
      assert.deepEqual((await notices(page)).map((n) => n.kind), ['location']);
      await page.click('.notice[data-kind="location"] button.dismiss');
      assert.deepEqual(await notices(page), []);
    }
    expectNoCrash(lines);
    await page.close();
  });

  test('banners change language with the app', TIMEOUT, async () => {
    const { page, lines } = await open(browser, server);
    await page.evaluate(() => window.wayfable.notice('location', null));
    assert.match((await notices(page))[0].text, /^Location is blocked for this site/);
    await tapControl(page, 'Canvas/LanguagePanel/Italian');
    await step(page, 1);
    assert.match((await notices(page))[0].text, /^La posizione è bloccata/);
    assert.equal(await page.$eval('.notice button.dismiss', (b) => b.getAttribute('aria-label')), 'Chiudi');
    await page.evaluate(() => window.wayfable.notice('update'));
    assert.match((await notices(page)).find((n) => n.kind === 'update').text, /^Una nuova versione di Way Fable è pronta/);
    await page.waitForFunction(() => !document.querySelector('.notice[data-kind="update"]'), { timeout: 10000 });
    expectNoCrash(lines);
    await page.close();
  });

  test("the language panel puts the phone's language first", TIMEOUT, async () => {
    const fromTheTop = async (page) =>
      (await controls(page))
        .filter((c) => c.path.startsWith('Canvas/LanguagePanel/'))
        .sort((a, b) => a.y - b.y)
        .map((c) => c.path.slice('Canvas/LanguagePanel/'.length));
    // The first of the phone's languages that the app speaks, not simply the first.
    const { page, lines } = await open(browser, server, { languages: ['de-DE', 'pt-BR', 'en-US'] });
    assert.deepEqual(await fromTheTop(page), ['Portuguese', 'English', 'Spanish', 'French', 'Italian']);
    await tapControl(page, 'Canvas/LanguagePanel/Portuguese');
    assert.equal(await dump(page, 'pref Language'), 'pt');
    expectNoCrash(lines);
    await page.close();
  });
});
