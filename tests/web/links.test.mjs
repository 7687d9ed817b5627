// Addresses in the browser: each screen has its own ("#/" the list, "#/story/LIS03" a
// story, "#/story/LIS03/menu" a panel over it), the browser's Back goes to the screen
// beneath through the app's own controls, a shared link opens its story from the list or
// says why not, and the card's share control shares the story's address (Web Share, or
// the clipboard with a note). On a 390x844 phone, frames stepped by the test.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { DETERMINISTIC, TALL_PHONE, dump, engineErrors, formatLines, launchBrowser, openApp, serveSite, step, stepUntil, tapControl } from './harness.mjs';

// The engine's screen at the phone's device pixels.
const QUERY = DETERMINISTIC.replace('screen=720x1280', 'screen=780x1688');

const hashOf = (page) => page.evaluate(() => window.location.hash);

// The browser's Back (a phone's Back button), then frames until the app is at `hash`.
async function back(page, hash, what) {
  await page.evaluate(() => history.back());
  await page.waitForFunction((h) => window.location.hash === h, {}, hash);
  await step(page, 2);
  return what;
}

async function stepUntilScene(page, name) {
  await stepUntil(page, async () => (await dump(page, 'scene')) === name, { what: `the ${name} scene`, limit: 600 });
  await step(page, 2);
}

// The first start: English, the tutorial closed, the cards sorted from Praça do Comércio.
async function startInEnglish(page) {
  await tapControl(page, 'Canvas/LanguagePanel/English');
  assert.equal(await hashOf(page), '#/tutorial');
  await tapControl(page, 'Canvas/TutorialPanel/Close');
  await page.waitForFunction(() => window.__wfTest.positions > 0);
  await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the cards sorted by distance' });
}

describe('addresses in the browser', () => {
  let server;
  let browser;
  const pages = [];

  before(async () => {
    server = await serveSite();
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  const open = async (options = {}) => {
    const opened = await openApp(browser, server, { query: QUERY, viewport: TALL_PHONE, ...options });
    pages.push(opened);
    return opened;
  };
  const withConsole = (lines, fn) => async () => {
    try {
      await fn();
    } catch (error) {
      error.message += `\nconsole:\n${formatLines(lines.slice(-40))}`;
      throw error;
    }
  };

  test('each screen has its address and Back goes to the screen beneath', { timeout: 180000 }, async () => {
    const { page, lines } = await open();
    await withConsole(lines, async () => {
      assert.equal(await hashOf(page), '#/');
      const entries = await page.evaluate(() => history.length);
      await startInEnglish(page);
      assert.equal(await hashOf(page), '#/', 'closing the tutorial goes back to the list');
      assert.equal(await page.evaluate(() => history.length), entries + 1, 'the tutorial left its entry, to be reused');

      await tapControl(page, 'Canvas/Stories/List/LIS03/Open');
      await stepUntilScene(page, 'Story');
      assert.equal(await hashOf(page), '#/story/LIS03');
      await tapControl(page, 'Canvas/MenuButton');
      assert.equal(await hashOf(page), '#/story/LIS03/menu');

      await back(page, '#/story/LIS03');
      assert.equal(await dump(page, 'shown Canvas/Menu'), false, 'Back closes the menu');
      assert.equal(await dump(page, 'scene'), 'Story');
      assert.equal(await hashOf(page), '#/story/LIS03');

      await back(page, '#/');
      await stepUntilScene(page, 'Start');
      assert.equal(await hashOf(page), '#/');

      // Forward opens the story again from its card, as a link would.
      await page.evaluate(() => history.forward());
      await page.waitForFunction(() => window.location.hash === '#/story/LIS03');
      await stepUntilScene(page, 'Story');

      // The app's own Back control takes the page back too: no entry is left over.
      await tapControl(page, 'Canvas/Back');
      await stepUntilScene(page, 'Start');
      assert.equal(await hashOf(page), '#/');
      assert.deepEqual(engineErrors(lines), []);
    })();
  });

  test('a shared link opens its story from the list, or says why not', { timeout: 180000 }, async () => {
    const { page, lines } = await open({ hash: '#/story/LIS03' });
    await withConsole(lines, async () => {
      // The first run's language and tutorial come first; the story waits for them and
      // for the position.
      assert.equal(await dump(page, 'scene'), 'Start');
      await tapControl(page, 'Canvas/LanguagePanel/English');
      await step(page, 30);
      assert.equal(await dump(page, 'scene'), 'Start');
      await tapControl(page, 'Canvas/TutorialPanel/Close');
      await page.waitForFunction(() => window.__wfTest.positions > 0);
      await stepUntilScene(page, 'Story');
      assert.equal(await hashOf(page), '#/story/LIS03');
      await back(page, '#/');
      await stepUntilScene(page, 'Start');

      // A story out of reach (7 km away) and one the catalogue lacks.
      const far = await open({ hash: '#/story/LIS01' });
      await tapControl(far.page, 'Canvas/LanguagePanel/English');
      await tapControl(far.page, 'Canvas/TutorialPanel/Close');
      await far.page.waitForFunction(() => window.__wfTest.positions > 0);
      await stepUntil(far.page, async () => dump(far.page, 'shown Canvas/AddressNotice/OutOfReach'), { what: 'the out-of-reach notice' });
      assert.equal(await dump(far.page, 'text Canvas/AddressNotice/OutOfReach'), 'This story is out of reach: get closer to open it');
      assert.equal(await dump(far.page, 'scene'), 'Start');
      assert.equal(await hashOf(far.page), '#/');
      await far.page.evaluate(() => { window.location.hash = '#/story/NOPE01'; });
      await step(far.page, 2);
      assert.equal(await dump(far.page, 'shown Canvas/AddressNotice/NotFound'), true);
      assert.equal(await hashOf(far.page), '#/', 'the page shows where the app stayed');
    })();
  });

  test('the share control shares the story address, or copies it with a note', { timeout: 180000 }, async () => {
    const { page, lines } = await open();
    await withConsole(lines, async () => {
      await startInEnglish(page);
      await tapControl(page, 'Canvas/Stories/List/LIS03/Open');
      await stepUntilScene(page, 'Story');
      await tapControl(page, 'Canvas/StoryCard/Toggle');
      assert.equal(await hashOf(page), '#/story/LIS03/about');
      const link = `${server.url}#/story/LIS03`;

      await page.evaluate(() => {
        window.__shared = [];
        Object.defineProperty(navigator, 'share', { configurable: true, value: (data) => { window.__shared.push(data); return Promise.resolve(); } });
      });
      await tapControl(page, 'Canvas/StoryCard/Description/TalkButtons/Share');
      assert.deepEqual(await page.evaluate(() => window.__shared), [{ title: 'Praça do Comércio', url: link }]);

      // Without Web Share the link is copied, and a short note says so.
      await page.evaluate(() => {
        window.__copied = [];
        Object.defineProperty(navigator, 'share', { configurable: true, value: undefined });
        Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText: (text) => { window.__copied.push(text); return Promise.resolve(); } } });
      });
      await tapControl(page, 'Canvas/StoryCard/Description/TalkButtons/Share');
      await page.waitForFunction(() => document.getElementById('wf-toast') && !document.getElementById('wf-toast').hidden);
      assert.deepEqual(await page.evaluate(() => window.__copied), [link]);
      assert.equal(await page.evaluate(() => document.getElementById('wf-toast').textContent), 'Link copied');
      assert.deepEqual(engineErrors(lines), []);
    })();
  });
});
