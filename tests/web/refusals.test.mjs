// What a traveller sees when the browser says no: a refused location, a refused camera and
// a browser without WebGL2 each give a banner that says what to do, and nothing crashes.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  FIRST_OPEN,
  crashes,
  dump,
  formatLines,
  launchBrowser,
  notices,
  openApp,
  probe,
  serveSite,
  step,
  stepUntil,
  tapControl,
} from './harness.mjs';

const TIMEOUT = { timeout: 180000 };

function expectNoCrash(lines) {
  const found = crashes(lines);
  assert.deepEqual(found, [], `crashes in the console:\n${formatLines(found)}`);
}

function noticeOf(shown, kind) {
  const found = shown.find((n) => n.kind === kind);
  assert.ok(found, `a "${kind}" banner; shown: ${JSON.stringify(shown)}`);
  return found;
}

// English, tutorial closed, position known: the start scene ready to open a story.
async function startInEnglish(page) {
  await tapControl(page, 'Canvas/LanguagePanel/English');
  await tapControl(page, 'Canvas/TutorialPanel/Close');
}

async function openNearestStory(page) {
  await page.waitForFunction(() => window.__wfTest.positions > 0);
  await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the sorted cards' });
  await tapControl(page, FIRST_OPEN);
  await stepUntil(page, async () => (await dump(page, 'scene')) === 'Story', { what: 'the story scene', limit: 150 });
}

describe('refusals', () => {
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

  test('a refused location says where to allow it; the stories stay listed without distances', TIMEOUT, async () => {
    const { page, lines } = await openApp(browser, server, { permissions: { geolocation: 'denied', camera: 'granted' } });
    await page.waitForFunction(() => window.__wfTest.positionErrors.length > 0);
    await startInEnglish(page);
    await step(page, 30);
    const location = noticeOf(await notices(page), 'location');
    assert.match(location.text, /Allow it in the browser's site settings/);
    const cards = await dump(page, 'cards Canvas/Stories/List');
    assert.ok(cards.length > 0, 'the catalogue is still listed');
    assert.ok(cards.every((c) => c.distance === 'No GPS'), `no distances: ${JSON.stringify(cards.map((c) => c.distance))}`);
    expectNoCrash(lines);
    await page.close();
  });

  test('a refused camera says where to allow it; the story still finds the ground', TIMEOUT, async () => {
    // The fake permission prompt answers every camera request; told to deny, it refuses them.
    const denying = await launchBrowser({ args: ['--use-fake-ui-for-media-stream=deny'] });
    try {
      const { page, lines } = await openApp(denying, server, { permissions: { geolocation: 'granted', camera: 'denied' } });
      await startInEnglish(page);
      await openNearestStory(page);
      await page.waitForFunction(() => window.__wfTest.camera.length > 0);
      assert.deepEqual((await probe(page)).camera, ['NotAllowedError']);
      const camera = noticeOf(await notices(page), 'camera');
      assert.match(camera.text, /site settings/);
      await stepUntil(page, async () => (await dump(page, 'ground')).surfaceFound === true, { what: 'the ground', limit: 120 });
      expectNoCrash(lines);
    } finally {
      await denying.close();
    }
  });

  // Three ways a browser lacks WebGL2: switched off by a flag, missing from every canvas,
  // or refused to the app's own canvas only (past the page's check).
  const NO_WEBGL2 = [
    { name: 'switched off in the browser', args: ['--disable-webgl2'], loadsModule: false },
    {
      name: 'missing from every canvas',
      beforeLoad: (page) =>
        page.evaluateOnNewDocument(() => {
          const getContext = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
            return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
          };
        }),
      loadsModule: false,
    },
    {
      name: "refused to the app's canvas",
      beforeLoad: (page) =>
        page.evaluateOnNewDocument(() => {
          const getContext = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
            return kind === 'webgl2' && this.id === 'canvas' ? null : getContext.call(this, kind, ...rest);
          };
        }),
      loadsModule: true,
    },
  ];
  for (const row of NO_WEBGL2) {
    test(`without WebGL2 (${row.name}) the page says what to do and does not crash`, TIMEOUT, async () => {
      const own = row.args ? await launchBrowser({ args: row.args }) : null;
      const first = server.requests.length;
      try {
        const { page, lines } = await openApp(own || browser, server, { beforeLoad: row.beforeLoad, waitForFirstFrame: false });
        await page.waitForSelector('.notice[data-kind="webgl"]');
        const webgl = noticeOf(await notices(page), 'webgl');
        assert.match(webgl.text, /WebGL2/);
        assert.match(webgl.text, /Update the browser|open this page/);
        const state = await page.evaluate(() => ({ firstFrame: window.wayfable.firstFrameAt, status: document.getElementById('status').textContent }));
        assert.equal(state.firstFrame, null);
        assert.equal(state.status, 'This browser cannot draw Way Fable.');
        const asked = server.requests.slice(first);
        if (!row.loadsModule) {
          assert.ok(!asked.includes('/wayfable.wasm') && !asked.includes('/wayfable.js'), `the module is not downloaded for nothing: ${asked.join(' ')}`);
        }
        expectNoCrash(lines);
        await page.close();
      } finally {
        await own?.close();
      }
    });
  }
});
