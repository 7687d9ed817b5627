// The first visit on a weak network: the fonts shipped to the phone hold every character
// the content and the interface draw, and what downloads before the first frame stays
// small (measured with the browser's own byte counts, the network emulated as a weak
// mobile one: 1.6 Mbps, 150 ms round trips).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { FIRST_OPEN, ROOT, SITE, crashes, dump, engineErrors, formatLines, launchBrowser, measureFirstVisit, openApp, serveSite, stepUntil, tapControl } from './harness.mjs';

const FONTS = path.join(path.dirname(SITE), 'fonts');
const FIRST_FRAME_BUDGET = 1.2 * 1000 * 1000;

// The code points of a TrueType font's Unicode cmap (formats 4 and 12).
function codePoints(file) {
  const b = fs.readFileSync(file);
  const tables = b.readUInt16BE(4);
  let cmap = -1;
  for (let i = 0; i < tables; i++) {
    if (b.toString('latin1', 12 + i * 16, 16 + i * 16) === 'cmap') cmap = b.readUInt32BE(12 + i * 16 + 8);
  }
  assert.ok(cmap >= 0, `${file} has a cmap`);
  const points = new Set();
  const count = b.readUInt16BE(cmap + 2);
  for (let i = 0; i < count; i++) {
    const platform = b.readUInt16BE(cmap + 4 + i * 8);
    const at = cmap + b.readUInt32BE(cmap + 4 + i * 8 + 4);
    const format = b.readUInt16BE(at);
    if (platform !== 3 && platform !== 0) continue;
    if (format === 4) {
      const segments = b.readUInt16BE(at + 6) / 2;
      const ends = at + 14;
      const starts = ends + segments * 2 + 2;
      for (let s = 0; s < segments; s++) {
        const end = b.readUInt16BE(ends + s * 2);
        for (let c = b.readUInt16BE(starts + s * 2); c <= end && c !== 0xffff; c++) points.add(c);
      }
    } else if (format === 12) {
      const groups = b.readUInt32BE(at + 12);
      for (let g = 0; g < groups; g++) {
        const start = b.readUInt32BE(at + 16 + g * 12);
        const end = b.readUInt32BE(at + 20 + g * 12);
        for (let c = start; c <= end; c++) points.add(c);
      }
    }
  }
  return points;
}

function strings(value, out = []) {
  if (typeof value === 'string') out.push(value);
  else if (Array.isArray(value)) value.forEach((v) => strings(v, out));
  else if (value && typeof value === 'object') Object.values(value).forEach((v) => strings(v, out));
  return out;
}

describe('the first visit', () => {
  test('the shipped fonts hold every character of the content and of the interface', () => {
    const fonts = fs.readdirSync(FONTS).filter((f) => f.endsWith('.ttf'));
    assert.ok(fonts.includes('DejaVuSans.ttf') && fonts.includes('DejaVuSans-Bold.ttf'), `the fonts: ${fonts}`);
    const needed = new Map();
    for (const folder of ['Catalogue', 'Characters', 'SubsLib', 'Subtitles']) {
      const dir = path.join(ROOT, 'content', folder);
      for (const name of fs.readdirSync(dir).filter((n) => n.endsWith('.json'))) {
        for (const s of strings(JSON.parse(fs.readFileSync(path.join(dir, name), 'utf8')))) {
          for (const c of s) if (!/\p{C}/u.test(c) && !needed.has(c)) needed.set(c, `content/${folder}/${name}`);
        }
      }
    }
    // What the interface draws beyond the content, and the five languages' letters.
    for (const c of '←▶■▴▾☰…•€«»“”‘’–—ŒœŸçãõñàèìòùâêîôûëïüÿáéíóúÁÉÍÓÚÀÇÑ°\u00a0\ufffd') needed.set(c, 'the interface');
    for (let c = 0x20; c < 0x7f; c++) needed.set(String.fromCodePoint(c), 'ASCII');
    for (const font of fonts) {
      const points = codePoints(path.join(FONTS, font));
      const lacking = [...needed].filter(([c]) => !points.has(c.codePointAt(0))).map(([c, where]) => `${where}: "${c}" U+${c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`);
      assert.deepEqual(lacking, [], `${font} lacks characters`);
      // Cut down: the whole DejaVu Sans has thousands.
      assert.ok(points.size < 1000, `${font} holds ${points.size} characters`);
    }
  });

  describe('on a weak mobile network', () => {
    let browser;
    let server;
    before(async () => {
      browser = await launchBrowser();
      server = await serveSite();
    });
    after(async () => {
      await browser?.close();
      await server?.close();
    });

    test(`downloads at most ${FIRST_FRAME_BUDGET / 1e6} MB before the first frame, compressed, and no story file`, { timeout: 180000 }, async () => {
      const { bytes: total, files: before } = await measureFirstVisit(browser, server);
      const lines = before.map((r) => `  ${r.path} ${r.bytes} ${r.encoding}`).join('\n');
      assert.ok(total <= FIRST_FRAME_BUDGET, `${total} bytes before the first frame:\n${lines}`);
      for (const big of ['/wayfable.wasm', '/wayfable.data', '/wayfable.js']) {
        assert.equal(before.find((r) => r.path === big)?.encoding, 'br', `${big} comes compressed`);
      }
      assert.ok(!before.some((r) => r.path.startsWith('/content/')), 'no story file before the first frame');
    });
  });

  // A story file that does not arrive leaves the story silent in that language, named in
  // one line, and the next opening fetches it again.
  test('a story file lost on the way is named, and fetched again when a story opens next', { timeout: 180000 }, async () => {
    let lose = true;
    const server = await serveSite(SITE, { drop: (pathname) => lose && pathname === '/content/Narration/LIS_fr.ogg' });
    const browser = await launchBrowser();
    try {
      const { page, lines } = await openApp(browser, server);
      await tapControl(page, 'Canvas/LanguagePanel/English');
      await tapControl(page, 'Canvas/TutorialPanel/Close');
      await page.waitForFunction(() => window.__wfTest.positions > 0);
      await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the sorted cards' });
      const open = async () => {
        await tapControl(page, FIRST_OPEN);
        const bars = [];
        await stepUntil(page, async () => {
          bars.push((await dump(page, 'loading')).bar);
          return (await dump(page, 'scene')) === 'Story';
        }, { what: 'the story scene', limit: 600 });
        return bars;
      };
      const bars = await open();
      assert.ok(bars.some((b) => b > 0 && b <= 0.5), `the fetch fills the first half of the bar: ${bars}`);
      const missing = '[error] Characters/LIS.json: narration: the "fr" clip "Narration/LIS_fr.ogg" is not in the content';
      assert.equal(lines.filter((l) => l.text === missing).length, 1, formatLines(engineErrors(lines)));
      assert.ok(lines.some((l) => /content\/Narration\/LIS_fr\.ogg could not be fetched/.test(l.text)), 'the lost file is named');
      // The other files arrived: only the lost clip is missing.
      assert.deepEqual(engineErrors(lines).map((l) => l.text), [missing]);
      // Only the opened story's files came: the other stories' stay on the server.
      const fetched = server.requests.filter((p) => p.startsWith('/content/'));
      assert.ok(fetched.length > 0 && fetched.every((p) => /^\/content\/[A-Za-z]+\/LIS[^/]*$/.test(p)), fetched.join(' '));

      lose = false;
      await tapControl(page, 'Canvas/Back');
      await stepUntil(page, async () => (await dump(page, 'scene')) === 'Start', { what: 'the start scene' });
      await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the sorted cards' });
      await open();
      assert.equal(lines.filter((l) => l.text === missing).length, 1, 'the clip is there the second time');
      assert.ok(server.requests.filter((p) => p === '/content/Narration/LIS_fr.ogg').length >= 2);
      // What arrived is not fetched again: the second pass is the lost clip alone.
      const lost = JSON.parse(fs.readFileSync(path.join(SITE, 'story-files.json'), 'utf8')).find((e) => e.path === 'Narration/LIS_fr.ogg');
      assert.deepEqual(await page.evaluate(() => window.wayfable.storyFiles), { loaded: lost.size, total: lost.size, done: true, failed: 0 });
      assert.deepEqual(crashes(lines), []);
    } finally {
      await browser.close();
      await server.close();
    }
  });
});
