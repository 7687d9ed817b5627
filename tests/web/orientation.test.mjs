// AR from the phone's orientation, for browsers without immersive-ar WebXR: scripted
// "deviceorientationabsolute" events over the fake camera. The ground is found 1.6 m
// below the phone as soon as the orientation comes; a marker placed by a tap keeps its
// place in the world while the phone turns (it slides the right way across the screen and
// leaves the view at a quarter turn); the traveller is told once that walking is not
// followed. A refused orientation permission (iOS asks from a touch) falls back to the
// simulated room, with a banner in the traveller's language. The same at three phone
// sizes, upright and in landscape; what was measured there goes to
// build/web-tests/orientation-phones.json.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  OUT,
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
  tapAt,
} from './harness.mjs';

// No ?ar=: the app chooses, as on a phone.
const QUERY = 'step=manual&clock=2021-03-05T10:00:00Z&toast=60000';
const UPRIGHT_NORTH = { alpha: 0, beta: 90, gamma: 0 };
const NOT_TRACKED = 'The story follows how you turn the phone, not where you walk: stay where you are and it stays in its place.';

async function orientationState(page) {
  return page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._wf_web_orientation_state())));
}

// The phone's orientation as the browser reports it (degrees; the compass heading of an
// upright phone is 360 - alpha).
async function orient(page, { alpha, beta, gamma }) {
  await page.evaluate((o) => {
    window.dispatchEvent(new DeviceOrientationEvent('deviceorientationabsolute', { ...o, absolute: true }));
  }, { alpha, beta, gamma });
}

// Closes the toast of `kind`, as a traveller does before tapping the ground it covers.
async function closeToast(page, kind) {
  await page.click(`#notices .notice[data-kind="${kind}"] .dismiss`);
  await page.waitForFunction((k) => !document.querySelector(`#notices .notice[data-kind="${k}"]`), {}, kind);
}

// Taps the ground where no control is, below the middle of the screen, and returns the
// spot and the marker placed there (a tap on a text of the scene places none: the next
// spot is tried).
async function placeMarker(page, viewport) {
  for (const fy of [0.65, 0.72, 0.58]) {
    const spot = await freeSpot(page, viewport, 0.5, fy);
    await tapAt(page, spot.x, spot.y);
    await step(page, 2);
    const placed = await dump(page, 'transform "Placed Object"').catch(() => null);
    if (placed) return { spot, marker: placed.position };
  }
  throw new Error('no tap placed a marker');
}

// A point of the screen (CSS pixels) that no control covers, near the given share of the
// width and height.
async function freeSpot(page, viewport, fx, fy) {
  const boxes = await controls(page);
  for (let dy = 0; dy < 0.3; dy += 0.03) {
    for (const sign of [1, -1]) {
      const x = viewport.width * fx;
      const y = viewport.height * (fy + sign * dy);
      if (!boxes.some((c) => x >= c.x - 4 && x <= c.x + c.w + 4 && y >= c.y - 4 && y <= c.y + c.h + 4)) return { x, y };
    }
  }
  throw new Error('no free spot on the screen');
}

// Swipes a scrolling panel until the control shows whole (landscape), then taps it.
async function scrollToAndTap(page, viewport, controlPath) {
  for (let i = 0; i < 8; i++) {
    const c = (await controls(page)).find((x) => x.path === controlPath);
    if (c && !c.cut) return tapAt(page, c.x + c.w / 2, c.y + c.h / 2);
    const touch = await page.touchscreen.touchStart(viewport.width / 2, viewport.height * 0.7);
    await step(page, 1);
    for (let k = 1; k <= 4; k++) {
      await touch.move(viewport.width / 2, viewport.height * (0.7 - 0.1 * k));
      await step(page, 1);
    }
    await touch.end();
    await step(page, 1);
  }
  throw new Error(`${controlPath} did not come into view`);
}

// From the first start to the nearest story's scene, in `language`.
async function openNearestStory(page, viewport, language = 'English') {
  await scrollToAndTap(page, viewport, `Canvas/LanguagePanel/${language}`);
  await scrollToAndTap(page, viewport, 'Canvas/TutorialPanel/Close');
  await page.waitForFunction(() => window.__wfTest.positions > 0);
  await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the cards sorted by distance' });
  const opens = (await controls(page)).filter((c) => c.path.startsWith('Canvas/Stories/List/') && c.path.endsWith('/Open') && !c.cut).sort((a, b) => a.y - b.y);
  assert.ok(opens.length > 0, 'an open control on the first card');
  await tapAt(page, opens[0].x + opens[0].w / 2, opens[0].y + opens[0].h / 2);
  for (let i = 0; i < 60 && (await dump(page, 'scene')) !== 'Story'; i++) await step(page, 5);
  assert.equal(await dump(page, 'scene'), 'Story', 'the story opens');
}

// Waits in real time for the fake camera's first frame: the camera opens on its own time,
// however fast the test steps the frames.
async function cameraPlays(page) {
  await page.waitForFunction(() => {
    const v = document.querySelector('video');
    return v && v.readyState >= 2 && v.videoWidth > 0;
  });
}

// Rotates v by the quaternion [x, y, z, w].
function rotate([x, y, z, w], [vx, vy, vz]) {
  const tx = 2 * (y * vz - z * vy);
  const ty = 2 * (z * vx - x * vz);
  const tz = 2 * (x * vy - y * vx);
  return [vx + w * tx + (y * tz - z * ty), vy + w * ty + (z * tx - x * tz), vz + w * tz + (x * ty - y * tx)];
}

// Where a world point shows: x and y from -1 to 1 across the screen (inside when both
// are), and whether it is ahead of the camera at all.
function onScreen(state, viewport, point) {
  const [qx, qy, qz, qw] = state.camera.rotation;
  const p = point.map((v, i) => v - state.camera.position[i]);
  const d = rotate([-qx, -qy, -qz, qw], p);
  const ty = Math.tan((state.camera.fieldOfView * Math.PI) / 360);
  const tx = ty * (viewport.width / viewport.height);
  return { x: d[0] / d[2] / tx, y: d[1] / d[2] / ty, ahead: d[2] > 0 };
}

function near(actual, expected, tolerance, what) {
  assert.equal(actual.length, expected.length, `${what}: ${JSON.stringify(actual)}`);
  actual.forEach((v, i) => assert.ok(Math.abs(v - expected[i]) <= tolerance, `${what}: ${JSON.stringify(actual)} against ${JSON.stringify(expected)}`));
}

// Steps that build on each other: after a failure the rest are skipped.
function chain(lines) {
  let failed = false;
  return (name, fn) =>
    test(name, { timeout: 240000 }, async (t) => {
      if (failed) {
        t.skip('an earlier step failed');
        return;
      }
      try {
        await fn(t);
      } catch (error) {
        failed = true;
        error.message += `\nconsole:\n${formatLines(lines().slice(-40))}`;
        throw error;
      }
    });
}

describe('AR from the phone orientation', () => {
  const viewport = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
  let server;
  let browser;
  let page;
  let lines = [];
  let marker;
  let start;
  const step_ = chain(() => lines);

  before(async () => {
    server = await serveSite();
    browser = await launchBrowser();
    ({ page, lines } = await openApp(browser, server, { query: `${QUERY}&screen=720x1280`, viewport, heading: null }));
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  step_('the story opens on the orientation engine, which finds the ground 1.6 m below at the first reading', async () => {
    await orient(page, UPRIGHT_NORTH);
    assert.equal((await orientationState(page)).state, 'live');
    await openNearestStory(page, viewport);
    await stepUntil(page, async () => (await dump(page, 'ground')).surfaceFound === true, { what: 'the ground', limit: 30 });
    const ground = await dump(page, 'ground');
    near(ground.position, [0, -1.6, 0], 1e-3, 'the ground at eye height below the phone');
    const state = await orientationState(page);
    assert.equal(state.tracking, true);
    assert.equal(state.absolute, true);
    near(rotate(state.camera.rotation, [0, 0, 1]), [0, 0, 1], 1e-4, 'looking ahead');
    // The camera picture is measured for the light.
    await cameraPlays(page);
    await stepUntil(page, async () => (await orientationState(page)).light.measured, { what: 'the light measured', limit: 30 });
    assert.ok((await orientationState(page)).picture[0] > 0, 'from the fake camera');
    const story = await dump(page, 'transform Story Object');
    assert.ok(Math.abs(story.position[1] - -1.6) < 1e-3, `the story object stands on the ground: ${story.position}`);
    // Said once that walking is not followed.
    const toasts = (await notices(page)).filter((n) => n.kind === 'tracking');
    assert.deepEqual(toasts, [{ kind: 'tracking', text: NOT_TRACKED }]);
  });

  step_('a tap puts a marker on the ground ahead', async () => {
    await closeToast(page, 'tracking');
    ({ marker } = await placeMarker(page, viewport));
    assert.ok(Math.abs(marker[1] - -1.6 - 0.005) < 1e-3, `on the ground, raised just above it: ${marker}`);
    assert.ok(marker[2] > 1, `ahead: ${marker}`);
    start = onScreen(await orientationState(page), viewport, marker);
    assert.ok(start.ahead && Math.abs(start.x) < 0.1 && start.y < 0, `below the middle: ${JSON.stringify(start)}`);
  });

  step_('turning right moves the marker left across the screen and, at a quarter turn, out of view; it stays put', async () => {
    await orient(page, { ...UPRIGHT_NORTH, alpha: 350 });  // 10 degrees to the right
    await step(page, 2);
    const turned = onScreen(await orientationState(page), viewport, marker);
    assert.ok(turned.ahead && turned.x < start.x - 0.2 && turned.x > -1, `slid left, still in view: ${JSON.stringify(turned)}`);
    await orient(page, { ...UPRIGHT_NORTH, alpha: 270 });
    await step(page, 2);
    const state = await orientationState(page);
    near(rotate(state.camera.rotation, [0, 0, 1]), [1, 0, 0], 1e-4, 'looking to the right');
    const away = onScreen(state, viewport, marker);
    assert.ok(!away.ahead || away.x < -1, `out of view to the left: ${JSON.stringify(away)}`);
    near((await dump(page, 'transform Placed Object')).position, marker, 1e-5, 'the marker stays where it was put');
    near((await dump(page, 'ground')).position, [0, -1.6, 0], 1e-3, 'and the ground too');

    await orient(page, UPRIGHT_NORTH);
    await step(page, 2);
    const back = onScreen(await orientationState(page), viewport, marker);
    assert.ok(Math.abs(back.x - start.x) < 1e-3 && Math.abs(back.y - start.y) < 1e-3, `back where it was: ${JSON.stringify(back)}`);
    assert.ok(lines.filter((l) => l.text.startsWith('[notice] tracking:')).length === 1, 'the toast came once');
    assert.deepEqual(crashes(lines), []);
    assert.deepEqual(engineErrors(lines), []);
  });
});

describe('a refused orientation permission', () => {
  const viewport = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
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

  test('falls back to the simulated room, with a banner in the traveller\'s language', { timeout: 240000 }, async () => {
    // As Safari on an iPhone: nothing comes before the user has answered, from a touch.
    const askOnce = (page) => page.evaluateOnNewDocument(() => {
      window.__wfAsked = 0;
      DeviceOrientationEvent.requestPermission = () => {
        window.__wfAsked++;
        return Promise.resolve('denied');
      };
      // Safari sends no orientation events at all before they are allowed.
      const listen = window.addEventListener.bind(window);
      window.addEventListener = (type, listener, options) => {
        if (type === 'deviceorientation' || type === 'deviceorientationabsolute') return;
        listen(type, listener, options);
      };
    });
    const { page, lines } = await openApp(browser, server, { query: `${QUERY}&screen=720x1280`, viewport, heading: null, beforeLoad: askOnce });
    try {
      assert.equal((await orientationState(page)).state, 'needs-touch');
      await openNearestStory(page, viewport, 'French');
      assert.equal(await page.evaluate(() => window.__wfAsked), 0, 'not asked before the story');
      const spot = await freeSpot(page, viewport, 0.5, 0.5);
      await tapAt(page, spot.x, spot.y);
      // (The compass asks in the same touch: the browser shows one question.)
      await page.waitForFunction(() => window.__wfAsked >= 1);
      await stepUntil(page, async () => (await orientationState(page)).state === 'refused', { what: 'the refusal', limit: 10 });
      await stepUntil(page, async () => (await dump(page, 'ground')).surfaceFound === true, { what: 'the ground', limit: 120 });
      const ground = await dump(page, 'ground');
      assert.ok(Math.abs(ground.position[1] - -1.2) < 1e-3, `the recording's floor 1.2 m below the camera: ${ground.position}`);
      const banners = (await notices(page)).filter((n) => n.kind === 'orientation');
      assert.equal(banners.length, 1, JSON.stringify(await notices(page)));
      assert.match(banners[0].text, /^Le mouvement et l'orientation n'ont pas été autorisés/);
      assert.equal((await notices(page)).filter((n) => n.kind === 'tracking').length, 0, 'nothing said of turning');
      assert.ok(lines.some((l) => l.text.includes("The phone's orientation is not available; the story is shown over a drawn room")));
      assert.deepEqual(crashes(lines), []);
      assert.deepEqual(engineErrors(lines), []);
    } finally {
      await page.browserContext().close();
    }
  });
});

describe('the orientation engine at phone sizes', () => {
  // Held as each screen is: upright facing north, or turned to landscape with its top to
  // the left (the screen's angle 90), still facing north.
  const PHONES = [
    { name: 'iPhone 390×844', viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, reading: UPRIGHT_NORTH },
    { name: 'Android 360×740', viewport: { width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, reading: UPRIGHT_NORTH },
    { name: 'landscape 844×390', viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true }, reading: { alpha: 90, beta: 0, gamma: -90 } },
  ];
  let server;
  let browser;
  const measured = [];

  before(async () => {
    server = await serveSite();
    browser = await launchBrowser();
  });

  after(async () => {
    fs.mkdirSync(OUT, { recursive: true });
    fs.writeFileSync(path.join(OUT, 'orientation-phones.json'), JSON.stringify(measured, null, 1));
    await browser?.close();
    await server?.close();
  });

  for (const phone of PHONES) {
    test(`ground, view and a placed marker on ${phone.name}`, { timeout: 240000 }, async () => {
      const { page, lines } = await openApp(browser, server, { query: QUERY, viewport: phone.viewport, heading: null });
      try {
        await orient(page, phone.reading);
        await openNearestStory(page, phone.viewport);
        await stepUntil(page, async () => (await dump(page, 'ground')).surfaceFound === true, { what: 'the ground', limit: 30 });
        await cameraPlays(page);
        await stepUntil(page, async () => (await orientationState(page)).light.measured, { what: 'the camera picture', limit: 60 });
        await step(page, 2);
        const state = await orientationState(page);
        near(rotate(state.camera.rotation, [0, 0, 1]), [0, 0, 1], 1e-3, 'looking ahead, level');
        near(rotate(state.camera.rotation, [0, 1, 0]), [0, 1, 0], 1e-3, 'the picture upright');
        // The scene sees what the screen shows of the camera picture: its height where the
        // picture is wider than the screen, else its width cut to the screen's proportions
        // (65 degrees along a phone camera's long side).
        const [pw, ph] = state.picture;
        assert.ok(pw > 0 && ph > 0, 'the camera picture measured');
        const t = Math.tan((65 * Math.PI) / 360) / Math.max(pw, ph);
        const aspect = phone.viewport.width / phone.viewport.height;
        const shown = pw / ph > aspect ? t * ph : (t * pw) / aspect;
        const expected = (360 / Math.PI) * Math.atan(shown);
        assert.ok(Math.abs(state.camera.fieldOfView - expected) < 0.05, `the view fitted to the screen: ${state.camera.fieldOfView} against ${expected}`);
        const toast = await page.evaluate(() => {
          const n = document.querySelector('#notices .notice[data-kind="tracking"]');
          const r = n && n.getBoundingClientRect();
          return r && { top: r.top, bottom: r.bottom, left: r.left, right: r.right };
        });
        assert.ok(toast && toast.top >= 0 && toast.bottom <= phone.viewport.height, `the toast on the screen: ${JSON.stringify(toast)}`);
        await closeToast(page, 'tracking');
        const { spot, marker } = await placeMarker(page, phone.viewport);
        assert.ok(Math.abs(marker[1] - -1.595) < 1e-3, `on the ground: ${marker}`);
        const under = onScreen(state, phone.viewport, marker);
        assert.ok(Math.abs(under.x - (2 * spot.x / phone.viewport.width - 1)) < 0.02, `under the finger: ${JSON.stringify(under)}`);
        measured.push({
          phone: phone.name,
          screen: await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]),
          picture: state.picture,
          fieldOfView: Number(state.camera.fieldOfView.toFixed(2)),
          ground: (await dump(page, 'ground')).position,
          tap: [Math.round(spot.x), Math.round(spot.y)],
          marker: marker.map((v) => Number(v.toFixed(3))),
          light: state.light,
          toast,
        });
        assert.deepEqual(crashes(lines), []);
        assert.deepEqual(engineErrors(lines), []);
      } finally {
        await page.browserContext().close();
      }
    });
  }
});
