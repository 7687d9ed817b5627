// The WebXR AR engine in the browser, against a scripted fake of navigator.xr
// (fake-xr.js): the session asked for when the story scene's camera starts (and, since the
// browser wants a touch, started by the next one), then XR frames that the test writes:
// a floor plane that becomes the app's ground, a pose that moves the camera, a light
// estimate that changes the lighting, the picture "StoryPicture" tracked on the floor, a
// lost plane, the end of the session. Without plane detection the ground comes from hit
// tests; without immersive-ar (and without the phone's orientation) the simulated engine
// is used.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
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
  tapControl,
  controls,
} from './harness.mjs';

const FAKE = fs.readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), 'fake-xr.js'), 'utf8');
const QUERY = 'step=manual&clock=2021-03-05T10:00:00Z&screen=720x1280';

// Quaternions [x, y, z, w] in WebXR's right-handed frame.
const IDENTITY = [0, 0, 0, 1];
const turnAboutY = (degrees) => [0, Math.sin((degrees * Math.PI) / 360), 0, Math.cos((degrees * Math.PI) / 360)];

function withFake(options) {
  return (page) => page.evaluateOnNewDocument(`${FAKE}\ninstallFakeXR(${JSON.stringify(options)});`);
}

async function xrState(page) {
  return page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._wf_web_xr_state())));
}

// One XR frame of the fake; the app steps and draws inside it.
async function xrFrame(page, script) {
  const callbacks = await page.evaluate((s) => window.fakeXR.frame(s), script);
  assert.equal(callbacks, 1, 'the app waits for every XR frame');
}

function near(actual, expected, tolerance, what) {
  assert.equal(actual.length, expected.length, `${what}: ${JSON.stringify(actual)}`);
  actual.forEach((v, i) => assert.ok(Math.abs(v - expected[i]) <= tolerance, `${what}: ${JSON.stringify(actual)} against ${JSON.stringify(expected)}`));
}

// The same rotation whatever the quaternion's sign.
function sameRotation(actual, expected, what) {
  const dot = actual.reduce((sum, v, i) => sum + v * expected[i], 0);
  assert.ok(Math.abs(Math.abs(dot) - 1) < 1e-3, `${what}: ${JSON.stringify(actual)} against ${JSON.stringify(expected)}`);
}

// From the first start to the nearest story's scene. `expire` makes the touch that opened
// the story count as expired when the scene starts, as after a slow load.
async function openNearestStory(page, { expire = false } = {}) {
  await tapControl(page, 'Canvas/LanguagePanel/English');
  await tapControl(page, 'Canvas/TutorialPanel/Close');
  await page.waitForFunction(() => window.__wfTest.positions > 0);
  await stepUntil(page, async () => (await dump(page, 'cards Canvas/Stories/List'))[0]?.distance === '0.00 km', { what: 'the cards sorted by distance' });
  const opens = (await controls(page)).filter((c) => c.path.startsWith('Canvas/Stories/List/') && c.path.endsWith('/Open')).sort((a, b) => a.y - b.y);
  assert.ok(opens.length > 0, 'an open control on the first card');
  await tapAt(page, opens[0].x + opens[0].w / 2, opens[0].y + opens[0].h / 2);
  if (expire) await page.evaluate(() => window.fakeXR.expireActivation());
  await stepUntil(page, async () => (await dump(page, 'scene')) === 'Story', { what: 'the story scene', limit: 150 });
}

// Steps that build on each other: after a failure the rest are skipped.
function chain(lines) {
  let failed = false;
  return (name, fn) =>
    test(name, { timeout: 180000 }, async (t) => {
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

describe('the WebXR engine with plane detection', () => {
  let server;
  let browser;
  let page;
  let lines = [];
  const step_ = chain(() => lines);

  before(async () => {
    server = await serveSite();
    browser = await launchBrowser();
    ({ page, lines } = await openApp(browser, server, { query: `${QUERY}&ar=webxr`, beforeLoad: withFake({}) }));
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  step_('the story scene asks for AR; the browser wants a touch, and the next touch starts it', async () => {
    assert.equal((await xrState(page)).state, 'idle', 'no session before the story');
    await openNearestStory(page, { expire: true });
    await page.waitForFunction(() => window.fakeXR.requests.length > 0 && window.fakeXR.requests[0].outcome !== null);
    const first = await page.evaluate(() => window.fakeXR.requests[0]);
    assert.equal(first.mode, 'immersive-ar');
    assert.equal(first.outcome, 'SecurityError');
    await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._wf_web_xr_state())).state === 'waiting for a touch');
    assert.deepEqual((await notices(page)).filter((n) => n.kind === 'ar'), [{ kind: 'ar', text: 'Touch the screen to start the AR camera.' }], 'the page asks for a touch');
    assert.ok(lines.some((l) => l.text.startsWith('[warning] AR starts at the next touch')), 'the log says why AR waits');

    await tapAt(page, 180, 320);
    await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._wf_web_xr_state())).state === 'running');
    const request = await page.evaluate(() => window.fakeXR.requests.at(-1));
    assert.equal(request.outcome, 'started');
    assert.deepEqual(request.init.requiredFeatures, ['local']);
    assert.deepEqual(request.init.optionalFeatures, ['hit-test', 'plane-detection', 'light-estimation', 'image-tracking', 'dom-overlay']);
    assert.equal(request.init.domOverlay, 'wf-xr-overlay');
    assert.equal(request.init.trackedImages.length, 1, 'the story picture goes with the request');
    assert.ok(request.init.trackedImages[0].width > 0 && request.init.trackedImages[0].height > 0);
    assert.ok(Math.abs(request.init.trackedImages[0].widthInMeters - 0.2) < 1e-6);
    const renderState = await page.evaluate(() => {
      const s = window.fakeXR.session.renderState;
      return { layer: !!s.baseLayer, alpha: s.baseLayer && s.baseLayer.init.alpha, near: s.depthNear, far: s.depthFar };
    });
    assert.ok(renderState.layer && renderState.alpha, 'a layer with alpha, for the camera picture behind');
    near([renderState.near, renderState.far], [0.1, 1000], 1e-6, 'the camera\'s clip planes');

    const state = await xrState(page);
    assert.deepEqual(state.features, ['hit-test', 'plane-detection', 'light-estimation', 'image-tracking', 'dom-overlay']);
    assert.deepEqual(state.capabilities, { positionTracking: 1, surfaceEstimation: 3, targetImageDetection: 2 });
    assert.deepEqual(state.images, ['StoryPicture']);
    assert.ok(lines.some((l) => l.text === '[info] AR started with plane detection, hit tests, light estimation, picture tracking'));
    assert.deepEqual((await notices(page)).filter((n) => n.kind === 'ar'), [], 'the banner goes once AR runs');
  });

  step_('each XR frame steps the app and is drawn into the session\'s framebuffer', async () => {
    const before = await dump(page, 'transform "Main Camera"');
    await xrFrame(page, { viewer: { position: [0, 0, 0], orientation: IDENTITY } });
    const state = await xrState(page);
    assert.equal(state.camera.tracking, true);
    near(state.camera.position, before.position, 1e-4, 'a phone at the tracking origin is the camera at its set-up');
    assert.ok(Math.abs(state.camera.fieldOfView - 60) < 0.01, `the view's field of view: ${state.camera.fieldOfView}`);
    assert.ok(state.frame.framebuffer > 0, 'the layer\'s framebuffer has a GL name');
    assert.deepEqual(state.frame.viewport, [0, 0, 720, 1280]);
    const pixels = await page.evaluate(() => window.fakeXR.layerPixels());
    assert.ok(pixels.drawn > 0, `the frame is drawn into the layer: ${JSON.stringify(pixels)}`);
    assert.ok(pixels.clear > pixels.total / 4, `the camera picture shows through where nothing is drawn: ${JSON.stringify(pixels)}`);
    const ground = await dump(page, 'ground');
    assert.equal(ground.shown, false, 'no ground before a surface');
    assert.equal(ground.surfaceFound, false);
  });

  step_('a floor plane appears and becomes the app\'s ground', async () => {
    await xrFrame(page, {
      viewer: { position: [0, 0, 0], orientation: IDENTITY },
      planes: [{ id: 'floor', kind: 'horizontal', position: [0, -1.3, -1.5], orientation: turnAboutY(30), polygon: [[-1, -1], [1, -1], [1, 1], [-1, 1]] }],
    });
    const state = await xrState(page);
    assert.equal(state.surfaces.length, 1);
    const floor = state.surfaces[0];
    assert.equal(state.activeSurface, floor.id);
    assert.equal(floor.type, 1, 'horizontal');
    assert.equal(floor.vertices, 4);
    assert.equal(floor.triangles, 2);
    // 1.5 m ahead of the phone: WebXR's -z is our +z.
    near(floor.center, [0, -1.3, 1.5], 1e-4, 'the floor\'s centre');
    sameRotation(floor.rotation, IDENTITY, 'a floor turns the ground\'s up onto its own up');
    const ground = await dump(page, 'ground');
    assert.equal(ground.shown, true);
    assert.equal(ground.surfaceFound, true);
    near(ground.position, [0, -1.3, 1.5], 1e-3, 'the ground on the floor');
    assert.equal(ground.events.onSurfaceReady, 1);
    assert.equal(ground.events.onSurfaceAttach, 1);
  });

  step_('the phone\'s move and turn move the app\'s camera', async () => {
    await xrFrame(page, { viewer: { position: [0.5, 0.1, -1], orientation: turnAboutY(-90) } });
    const camera = await dump(page, 'transform "Main Camera"');
    near(camera.position, [0.5, 0.1, 1], 1e-3, 'a metre ahead and half a metre right');
    near(camera.euler, [0, 90, 0], 0.05, 'turned right: facing +x');
    const state = await xrState(page);
    near(state.camera.position, camera.position, 1e-4, 'the camera follows the engine\'s pose');
  });

  step_('touches during AR land on the page\'s overlay and reach the app\'s controls', async () => {
    // "Face me" turns the story object to the camera's heading, which is now +x.
    // It sits in the story scene's menu.
    await tapControl(page, 'Canvas/MenuButton');
    await xrFrame(page, {});
    const button = await tapControl(page, 'Canvas/Menu/RotateButton');
    const onTop = await page.evaluate(({ x, y }) => document.elementFromPoint(x, y).id, { x: button.x + button.w / 2, y: button.y + button.h / 2 });
    assert.equal(onTop, 'wf-xr-overlay', 'the overlay is on top while AR runs');
    near((await dump(page, 'transform "Story Object"')).euler, [0, 90, 0], 0.05, 'the story object faces the way the phone does');
  });

  step_('a light estimate changes the scene\'s lighting', async () => {
    const before = await dump(page, 'lighting');
    assert.ok(Math.abs(before.intensity - 1) < 1e-4, `no estimate yet: ${JSON.stringify(before)}`);
    assert.ok(Math.abs(before.colorTemperature - 6500) < 1e-3);
    // An incandescent lamp's colour (about 2860 K), dim.
    const primary = [0.5, 0.224, 0.063];
    await xrFrame(page, { light: { primary } });
    const luminance = 0.2126 * primary[0] + 0.7152 * primary[1] + 0.0722 * primary[2];
    const state = await xrState(page);
    assert.ok(Math.abs(state.light.exposure - (luminance - 1)) < 1e-3, `exposure: ${state.light.exposure}`);
    assert.ok(state.light.kelvin > 2700 && state.light.kelvin < 3050, `a lamp's warm light: ${state.light.kelvin} K`);
    const lighting = await dump(page, 'lighting');
    assert.ok(Math.abs(lighting.intensity - luminance) < 1e-3, `the light follows the estimate: ${JSON.stringify(lighting)}`);
    assert.ok(Math.abs(lighting.ambientIntensity - luminance) < 1e-3);
    assert.ok(Math.abs(lighting.colorTemperature - state.light.kelvin) < 0.5);
    assert.ok(lighting.ambientColor[2] < lighting.ambientColor[0], `a warm ambient colour: ${lighting.ambientColor}`);
  });

  step_('the picture "StoryPicture" tracked on the floor reaches the app', async () => {
    // Face up on the floor, its top away from the phone, 1.2 m ahead.
    await xrFrame(page, { images: [{ index: 0, position: [0.3, -1.299, -1.2], orientation: IDENTITY, width: 0.21, state: 'tracked' }] });
    let state = await xrState(page);
    assert.equal(state.targets.length, 1);
    const target = state.targets[0];
    assert.equal(target.name, 'StoryPicture');
    near(target.position, [0.3, -1.299, 1.2], 1e-4, 'the picture\'s place');
    sameRotation(target.rotation, [Math.SQRT1_2, 0, 0, Math.SQRT1_2], 'lying face up, as the simulated picture');
    assert.ok(Math.abs(target.width - 0.21) < 1e-6, 'the measured width');
    assert.ok(target.height > 0);
    assert.equal(target.trackingState, 1, 'fully tracked');
    const anchor = await dump(page, 'transform "Story Picture Anchor"');
    near(anchor.position, [0.3, -1.299, 1.2], 1e-3, 'the anchor moves onto the picture');
    near(anchor.euler, [90, 0, 0], 0.05, 'and lies with it');

    await xrFrame(page, { images: [{ index: 0, position: [0.3, -1.299, -1.2], orientation: IDENTITY, width: 0.21, state: 'emulated' }] });
    state = await xrState(page);
    assert.equal(state.targets[0].trackingState, 2, 'out of view: its last known pose');
    await xrFrame(page, {});
    assert.deepEqual((await xrState(page)).targets, [], 'a frame without it lists none');
  });

  step_('a lost plane leaves the ground where it was', async () => {
    const before = await dump(page, 'ground');
    await xrFrame(page, { planes: [] });
    const state = await xrState(page);
    assert.deepEqual(state.surfaces, []);
    assert.equal(state.activeSurface, 0);
    const ground = await dump(page, 'ground');
    assert.equal(ground.surfaceFound, true);
    near(ground.position, before.position, 1e-6, 'the ground stays');
  });

  step_('leaving AR ends the session and hands the frames back to the page', async () => {
    await page.evaluate(() => window.fakeXR.end());
    await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._wf_web_xr_state())).state === 'ended');
    assert.ok(lines.some((l) => l.text === '[info] AR ended'));
    const camera = (await xrState(page)).camera;
    await step(page, 2);
    near((await dump(page, 'transform "Main Camera"')).position, camera.position, 1e-4, 'the camera stays where AR left it');
  });

  step_('nothing went wrong along the way', async () => {
    assert.deepEqual(crashes(lines), []);
    assert.deepEqual(engineErrors(lines), []);
    assert.deepEqual(await page.evaluate(() => window.__wfTest.errors), []);
  });
});

describe('the WebXR engine without plane detection', () => {
  let server;
  let browser;
  let page;
  let lines = [];
  const step_ = chain(() => lines);

  before(async () => {
    server = await serveSite();
    browser = await launchBrowser();
    const features = ['viewer', 'local', 'hit-test', 'light-estimation', 'dom-overlay'];
    ({ page, lines } = await openApp(browser, server, { query: QUERY, beforeLoad: withFake({ features }) }));
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  step_('the browser offers immersive-ar, so the story scene asks for it', async () => {
    assert.deepEqual(await page.evaluate(() => window.fakeXR.supportQueries), ['immersive-ar']);
    await openNearestStory(page, { expire: true });
    await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._wf_web_xr_state())).state === 'waiting for a touch');
    await tapAt(page, 180, 320);
    await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._wf_web_xr_state())).state === 'running');
    const state = await xrState(page);
    assert.deepEqual(state.features, ['hit-test', 'light-estimation', 'dom-overlay']);
    assert.deepEqual(state.capabilities, { positionTracking: 1, surfaceEstimation: 2, targetImageDetection: 1 });
    assert.equal(await page.evaluate(() => window.fakeXR.session.hitTestSpace), 'viewer', 'hits along the view');
  });

  step_('hits on the floor grow a surface that becomes the ground', async () => {
    const down = [-Math.sin(Math.PI / 8), 0, 0, Math.cos(Math.PI / 8)]; // looking 45 degrees down
    await xrFrame(page, { viewer: { position: [0, 0, 0], orientation: down }, hit: { position: [0.2, -1.25, -1.25], orientation: IDENTITY } });
    let state = await xrState(page);
    assert.equal(state.surfaces.length, 1);
    assert.equal(state.surfaces[0].fromHits, true);
    assert.equal(state.activeSurface, state.surfaces[0].id);
    near(state.surfaces[0].center, [0.2, -1.25, 1.25], 1e-4, 'a square around the hit');
    const ground = await dump(page, 'ground');
    assert.equal(ground.surfaceFound, true);
    near(ground.position, [0.2, -1.25, 1.25], 1e-3, 'the ground where the view meets the floor');

    // A wall's hit makes no ground; a second floor hit grows the same surface.
    await xrFrame(page, { hit: { position: [0, 0, -3], orientation: [Math.SQRT1_2, 0, 0, Math.SQRT1_2] } });
    await xrFrame(page, { hit: { position: [1.2, -1.27, -2], orientation: IDENTITY } });
    state = await xrState(page);
    assert.equal(state.surfaces.length, 1, 'one floor');
    near(state.surfaces[0].center, [0.7, -1.26, 1.625], 1e-3, 'grown to cover both hits');
  });

  step_('nothing went wrong along the way', async () => {
    assert.deepEqual(crashes(lines), []);
    assert.deepEqual(engineErrors(lines), []);
  });
});

describe('a browser without immersive-ar', () => {
  let server;
  let browser;
  let page;
  let lines = [];
  const step_ = chain(() => lines);

  before(async () => {
    server = await serveSite();
    browser = await launchBrowser();
    // No orientation either (a desktop browser): the orientation engine is not chosen.
    ({ page, lines } = await openApp(browser, server, { query: QUERY, heading: null, beforeLoad: withFake({ supported: false }) }));
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  step_('gets the simulated engine, which finds its recorded floor; no session is asked for', async () => {
    assert.deepEqual(await page.evaluate(() => window.fakeXR.supportQueries), ['immersive-ar']);
    await openNearestStory(page);
    await stepUntil(page, async () => (await dump(page, 'ground')).surfaceFound === true, { what: 'the ground', limit: 120 });
    const ground = await dump(page, 'ground');
    assert.ok(Math.abs(ground.position[1] - -1.2) < 1e-3, `the recording's floor 1.2 m below the camera: ${ground.position}`);
    assert.deepEqual(await page.evaluate(() => window.fakeXR.requests), []);
    assert.deepEqual(crashes(lines), []);
    assert.deepEqual(engineErrors(lines), []);
  });
});
