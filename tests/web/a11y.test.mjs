// The app as a screen reader and a keyboard meet it: the whole first journey walked through
// the accessibility tree alone (controls found by role and name, pressed with Enter, Space
// or a click on the element as a screen reader's activation sends it, never by
// coordinates), axe-core finding nothing on each scene and panel, the page's zoom allowed,
// and the phone's reduced-motion setting keeping the spinner still.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, describe, test } from 'node:test';

import { crashes, DETERMINISTIC, dump, engineErrors, formatLines, launchBrowser, LISBON, openApp, probe, serveSite, step, stepUntil } from './harness.mjs';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// The accessibility tree's nodes of `role` whose name matches `name` (a string or a
// RegExp), each with its element, in page order.
async function byRole(page, role, name, { within } = {}) {
  const scope = within || page;
  const found = [];
  for (const handle of await scope.$$(`aria/[role="${role}"]`)) {
    const node = await page.accessibility.snapshot({ root: handle, interestingOnly: false });
    if (node && (name instanceof RegExp ? name.test(node.name) : node.name === name)) found.push({ handle, node });
  }
  return found;
}

async function the(page, role, name, options) {
  const found = await byRole(page, role, name, options);
  if (found.length === 0) {
    const snapshot = await page.accessibility.snapshot();
    throw new Error(`no ${role} named ${name} in the accessibility tree:\n${JSON.stringify(snapshot, null, 1).slice(0, 4000)}`);
  }
  return found[0];
}

// Presses a control as a keyboard does (its element focused, then the key), and lets the
// app run the frames the press needs.
async function pressWith(page, control, key = 'Enter') {
  await control.handle.focus();
  await page.keyboard.press(key);
  await step(page, 2);
}

// axe-core over the whole page; the violations as readable lines.
async function violations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ path: AXE });
  const result = await page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return r.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
  });
  return result;
}

async function expectNoViolations(page, where) {
  assert.deepEqual(await violations(page), [], `axe on ${where}`);
}

describe('the journey through the accessibility tree', () => {
  let server;
  let browser;
  let page;
  let lines;
  let failed = false;

  before(async () => {
    server = await serveSite();
    browser = await launchBrowser();
    ({ page, lines } = await openApp(browser, server));
    await step(page, 1);
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  // Each step builds on the one before; after a failure the rest are skipped.
  const journeyStep = (name, fn) =>
    test(name, { timeout: 180000 }, async (t) => {
      if (failed) {
        t.skip('an earlier step failed');
        return;
      }
      try {
        await fn(t);
      } catch (error) {
        failed = true;
        error.message += `\nconsole:\n${formatLines(lines.slice(-30))}`;
        throw error;
      }
    });

  journeyStep('the page lets the reader zoom, and names its language', async () => {
    const viewport = await page.$eval('meta[name="viewport"]', (m) => m.content);
    assert.doesNotMatch(viewport, /maximum-scale|user-scalable/);
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
    // The canvas is the picture of what the mirror reads out: it is not read twice.
    assert.equal(await page.$eval('#canvas', (c) => c.getAttribute('aria-hidden')), 'true');
  });

  journeyStep('the first-run panel offers the languages, and only them', async () => {
    for (const language of ['English', 'Português', 'Español', 'Français', 'Italiano']) {
      await the(page, 'button', language);
    }
    // Under the modal panel, the list's controls are out of reach and out of the tree.
    assert.deepEqual(await byRole(page, 'button', 'How it works'), []);
    await expectNoViolations(page, 'the language panel');
  });

  journeyStep('choosing French with Enter keeps it, and the page speaks French', async () => {
    await pressWith(page, await the(page, 'button', 'Français'));
    assert.equal(await dump(page, 'pref Language'), 'fr');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'fr');
    assert.deepEqual(await byRole(page, 'button', 'Français'), [], 'the language panel has gone');
  });

  journeyStep('the tutorial is read and closed with Space', async () => {
    await expectNoViolations(page, 'the tutorial');
    await pressWith(page, await the(page, 'button', 'Fermer'), ' ');
    assert.equal(await dump(page, 'shown Canvas/TutorialPanel'), false);
    // The tutorial control and the language dropdown are back in reach.
    await the(page, 'button', 'Comment ça marche');
    const language = await the(page, 'combobox', 'Langue');
    assert.equal(language.node.value, 'Français');
  });

  journeyStep('the stories are a list of entries with their title, character, distance and controls', async () => {
    await page.waitForFunction(() => window.__wfTest.positions > 0);
    await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the cards sorted by distance' });
    await step(page, 2);
    const list = await the(page, 'list', /.*/);
    const entries = await list.handle.$$('aria/[role="listitem"]');
    assert.ok(entries.length >= 3, `entries: ${entries.length}`);
    const first = await entries[0].evaluate((e) => e.innerText || e.textContent);
    for (const part of ['Place du Commerce', 'Vasco', '0.00 km']) assert.ok(first.includes(part), `the first entry tells ${part}: ${first}`);
    await the(page, 'button', 'Itinéraire', { within: entries[0] });
    await the(page, 'button', 'Ouvrir', { within: entries[0] });
    await expectNoViolations(page, 'the start scene');
  });

  journeyStep("a screen reader's activation opens the nearest story", async () => {
    const open = await the(page, 'button', 'Ouvrir', { within: (await (await the(page, 'list', /.*/)).handle.$$('aria/[role="listitem"]'))[0] });
    await open.handle.evaluate((e) => e.click());
    await stepUntil(page, async () => (await dump(page, 'scene')) === 'Story', { what: 'the story scene', limit: 150 });
    assert.equal((await dump(page, 'story')).card.story, 'Place du Commerce');
  });

  journeyStep('the narration plays and its subtitles come through the polite live region', async () => {
    await stepUntil(page, async () => (await byRole(page, 'button', /^Écouter /)).length > 0, { what: 'the talk control', limit: 120 });
    await expectNoViolations(page, 'the story scene');
    await pressWith(page, await the(page, 'button', /^Écouter Vasco/));
    assert.ok((await dump(page, 'audio')).some((a) => a.clip === 'LIS_fr'), 'the French narration plays');
    // The stop control takes the talk control's place, and the keyboard's focus with it.
    await the(page, 'button', /^Arrêter Vasco/);
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Arrêter Vasco');
    await step(page, 60);
    const live = await page.$eval('[aria-live="polite"]', (e) => e.textContent);
    assert.match(live, /Vasco/);
    // Every subtitle shown is in it: the character's and the scene's welcome line.
    const said = (await dump(page, 'subtitles')).character.text.replace(/<[^>]*>/g, '');
    assert.ok(live.split('\n').includes(said), `the live region ${JSON.stringify(live)} says ${JSON.stringify(said)}`);
  });

  journeyStep("the story's menu opens and closes, telling its state", async () => {
    const menu = await the(page, 'button', 'Menu');
    assert.equal(menu.node.expanded, false);
    await pressWith(page, menu);
    // The open menu covers the screen: its items and its backdrop, which closes it, are
    // what a press can reach.
    await the(page, 'button', 'Amener ici');
    assert.deepEqual(await byRole(page, 'button', 'Prendre une photo'), []);
    await expectNoViolations(page, "the story's menu");
    await pressWith(page, await the(page, 'button', 'Fermer le menu'));
    assert.equal((await the(page, 'button', 'Menu')).node.expanded, false);
    assert.deepEqual(await byRole(page, 'button', 'Amener ici'), []);
  });

  journeyStep("the story's card opens and closes its details, telling its state", async () => {
    const details = await the(page, 'button', 'Détails');
    assert.equal(details.node.expanded, false);
    await pressWith(page, details, ' ');
    assert.equal((await the(page, 'button', 'Détails')).node.expanded, true);
    assert.equal(await dump(page, 'shown Canvas/StoryCard/Description'), true);
    await pressWith(page, await the(page, 'button', 'Détails'));
    assert.equal((await the(page, 'button', 'Détails')).node.expanded, false);
  });

  journeyStep('Back returns to the list', async () => {
    await pressWith(page, await the(page, 'button', 'Retour aux histoires'));
    await stepUntil(page, async () => (await dump(page, 'scene')) === 'Start', { what: 'the start scene', limit: 150 });
    await step(page, 2);
    await the(page, 'list', /.*/);
  });

  journeyStep('nothing went wrong along the way', async () => {
    assert.deepEqual(crashes(lines), []);
    assert.deepEqual(engineErrors(lines), []);
    assert.deepEqual((await probe(page)).errors, []);
  });
});

describe('reduced motion', () => {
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

  // The story scene's spinner over a few frames, with and without the setting.
  for (const { reduce, turns } of [
    { reduce: 'no-preference', turns: true },
    { reduce: 'reduce', turns: false },
  ]) {
    test(`prefers-reduced-motion: ${reduce} ${turns ? 'turns' : 'keeps still'} the spinner`, { timeout: 180000 }, async () => {
      const { page, lines } = await openApp(browser, server, {
        query: DETERMINISTIC,
        beforeLoad: (p) => p.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: reduce }]),
      });
      await step(page, 1);
      await pressWith(page, await the(page, 'button', 'English'));
      await pressWith(page, await the(page, 'button', 'Close'));
      // The nearest story: it heads the list (the "Everywhere" entries lie below what the
      // list shows, and what it does not show is not laid out, so not mirrored).
      await page.waitForFunction(() => window.__wfTest.positions > 0);
      await stepUntil(page, async () => (await byRole(page, 'button', 'Open', { within: await page.$('ul[data-path="Canvas/Stories/List"]') })).length > 0, { what: 'a story in reach' });
      const nearest = await the(page, 'button', 'Open', { within: await page.$('ul[data-path="Canvas/Stories/List"]') });
      await pressWith(page, nearest);
      await stepUntil(page, async () => (await dump(page, 'scene')) === 'Story', { what: 'the story scene', limit: 150 });
      const before = await dump(page, 'transform Canvas/Spinner');
      assert.equal(before.shown, true, 'the spinner shows as the story starts');
      await step(page, 5);
      const later = await dump(page, 'transform Canvas/Spinner');
      const turned = Math.abs(later.euler[2] - before.euler[2]) > 1;
      assert.equal(turned, turns, `spinner ${JSON.stringify(before.euler)} then ${JSON.stringify(later.euler)}`);
      assert.deepEqual(crashes(lines), []);
      await page.browserContext().close();
    });
  }
});

// The shipped catalogue with `count` more stories between the phone and the Praça do Comércio,
// which is moved 440 m north: it is the last story in reach, far down the list.
function longCatalogue(count) {
  const shipped = JSON.parse(readFileSync(new URL('../../content/Catalogue/stories.json', import.meta.url), 'utf8'));
  const codes = ['en', 'pt', 'es', 'fr', 'it'];
  const texts = (what) => Object.fromEntries(codes.map((c) => [c, what]));
  const stories = [];
  for (let i = 0; i < count; i++) {
    const id = `NEAR${String(i).padStart(3, '0')}`;
    // About 1.3 m further north each.
    const latitude = (LISBON.latitude + i * 0.0000119).toFixed(7);
    stories.push({ StoryId: id, Latitude: latitude, Longitude: String(LISBON.longitude), City: 'Lisbon', StoryName: texts(`Story ${id}`), CharacterName: texts(`Teller ${id}`), Description: texts(`About ${id}`) });
  }
  for (const story of shipped) {
    if (story.StoryId === 'LIS03') story.Latitude = (LISBON.latitude + 0.004).toFixed(4);
    stories.push(story);
  }
  return JSON.stringify(stories);
}

// Runs in the page before its scripts: the catalogue is written over the shipped one once
// the content is in the file system and before the app's main starts.
function replaceCatalogue(text) {
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set: (m) => {
      if (m && m !== module && !m.__wfCatalogue) {
        m.__wfCatalogue = true;
        const initialized = m.onRuntimeInitialized;
        m.onRuntimeInitialized = () => {
          m.FS.writeFile('/content/Catalogue/stories.json', text);
          if (initialized) initialized();
        };
      }
      module = m;
    },
  });
}

describe('a long list through the accessibility tree', () => {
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

  // The list holds cards only near the screen; its mirrored rows tell their place in the
  // whole list, and moving the focus to the last of them scrolls the list and brings the
  // next rows into the mirror, until the story far down is reached and opened.
  test('a story far down the list is reached by moving the focus and opened', { timeout: 300000 }, async () => {
    const count = 300;
    const { page, lines } = await openApp(browser, server, { query: DETERMINISTIC, beforeLoad: (p) => p.evaluateOnNewDocument(replaceCatalogue, longCatalogue(count)) });
    await step(page, 1);
    await pressWith(page, await the(page, 'button', 'English'));
    await pressWith(page, await the(page, 'button', 'Close'));
    await page.waitForFunction(() => window.__wfTest.positions > 0);
    await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.id === 'NEAR000', { what: 'the cards sorted by distance' });
    await step(page, 2);
    // The stories with a place: the generated ones and the shipped ones but the two told
    // everywhere.
    const total = count + 10;
    const listEl = () => page.$('ul[data-path="Canvas/Stories/List"]');
    const entriesOf = async () => (await listEl()).$$('aria/[role="listitem"]');
    const place = (entry) => entry.evaluate((e) => [Number(e.getAttribute('aria-posinset')), Number(e.getAttribute('aria-setsize'))]);

    let entries = await entriesOf();
    assert.ok(entries.length > 5 && entries.length < 100, `mirrored rows at the top: ${entries.length}`);
    assert.deepEqual(await place(entries[0]), [1, total]);
    let target = null;
    let lastPlace = 0;
    for (let moves = 0; moves < 60 && !target; moves++) {
      for (const entry of entries) {
        const text = await entry.evaluate((e) => e.innerText || e.textContent);
        if (text.includes('Praça do Comércio')) target = entry;
      }
      if (target) break;
      const last = entries[entries.length - 1];
      const [at, size] = await place(last);
      assert.equal(size, total);
      assert.ok(at > lastPlace, `the last mirrored row moves on: ${at} after ${lastPlace}`);
      lastPlace = at;
      await (await the(page, 'button', 'Directions', { within: last })).handle.focus();
      await step(page, 2);
      entries = await entriesOf();
    }
    assert.ok(target, `the Praça do Comércio was not reached (the last row mirrored: ${lastPlace})`);
    assert.equal((await place(target))[0], count + 1);
    assert.ok((await entriesOf()).length < 100, 'the mirror holds a window of rows, not the list');
    await pressWith(page, await the(page, 'button', 'Open', { within: target }));
    await stepUntil(page, async () => (await dump(page, 'scene')) === 'Story', { what: 'the story scene', limit: 150 });
    assert.equal((await dump(page, 'story')).card.story, 'Praça do Comércio');
    assert.deepEqual(crashes(lines), []);
    assert.deepEqual(engineErrors(lines), []);
    await page.browserContext().close();
  });
});
