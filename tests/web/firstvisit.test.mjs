// The first visit on a weak network: the fonts shipped to the phone hold every character
// the content and the interface draw, and what downloads before the first frame stays
// small (measured with the browser's own byte counts, the network emulated as a weak
// mobile one: 1.6 Mbps, 150 ms round trips).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { ROOT, SITE, launchBrowser, measureFirstVisit, serveSite } from './harness.mjs';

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
});
