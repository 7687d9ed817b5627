// A scripted stand-in for the parts of WebXR that the app's AR engine uses (web/js/xr.js):
// navigator.xr with immersive-ar sessions, reference spaces, XRWebGLLayer on the page's
// WebGL2 context, and frames whose viewer pose, detected planes, hit-test result, light
// estimate and tracked pictures the test writes. Nothing runs on its own: a frame happens
// when the test calls fakeXR.frame(script), which runs the session's pending animation
// frame callbacks at once, so a test steps XR time as it steps the app's.
//
// Load it into a page before its scripts run:
//   await page.evaluateOnNewDocument(`${source}\ninstallFakeXR(${JSON.stringify(options)});`);
// Options: supported (immersive-ar offered; default true); features (what the fake
// device can enable; default all the app asks for); fieldOfView (vertical, degrees;
// default 60); imageScores (per tracked picture, "trackable" or "untrackable").
//
// As browsers do, a session starts only during a touch's activation. fakeXR.expireActivation()
// makes the touches so far count as expired (a request after a slow scene load), so that
// the next request needs a new touch.
//
// Poses are WebXR's: metres in the "local" reference space, right-handed, y up, a viewer
// looking along -z; orientations are quaternions [x, y, z, w].
function installFakeXR(options) {
  'use strict';
  const config = Object.assign(
    {
      supported: true,
      features: ['viewer', 'local', 'hit-test', 'plane-detection', 'light-estimation', 'image-tracking', 'dom-overlay'],
      fieldOfView: 60,
      imageScores: null,
    },
    options || {},
  );

  const control = {
    // Every requestSession call: {mode, init, outcome}.
    requests: [],
    // isSessionSupported calls: the modes asked about.
    supportQueries: [],
    session: null,
    time: 0,
    frames: 0,
    activationExpiredAt: -1,
    lastGestureAt: -1,
  };
  window.fakeXR = control;

  // Trusted touches (the browser's own input events) give activation; script-made events
  // do not.
  let eventClock = 0;
  for (const type of ['pointerup', 'touchend', 'click', 'keydown']) {
    window.addEventListener(
      type,
      (e) => {
        if (e.isTrusted) control.lastGestureAt = ++eventClock;
      },
      true,
    );
  }
  control.expireActivation = () => {
    control.activationExpiredAt = ++eventClock;
  };
  const activated = () =>
    (!navigator.userActivation || navigator.userActivation.isActive) && control.lastGestureAt > control.activationExpiredAt;

  const domError = (name, message) => new DOMException(message, name);

  function rigid(position = [0, 0, 0], orientation = [0, 0, 0, 1]) {
    const [x, y, z] = position;
    const [qx, qy, qz, qw] = orientation;
    const len = Math.hypot(qx, qy, qz, qw) || 1;
    return {
      position: new DOMPointReadOnly(x, y, z, 1),
      orientation: new DOMPointReadOnly(qx / len, qy / len, qz / len, qw / len),
    };
  }

  // A GL perspective projection, column-major, for WebXR's view space.
  function projection(fovDegrees, aspect, near, far) {
    const f = 1 / Math.tan((fovDegrees * Math.PI) / 360);
    const m = new Float32Array(16);
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (far + near) / (near - far);
    m[11] = -1;
    m[14] = (2 * far * near) / (near - far);
    return m;
  }

  class FakeSpace extends EventTarget {
    constructor(kind, transform = null) {
      super();
      this.kind = kind;
      this.transform = transform; // pose in "local", or null for the reference spaces
    }
  }

  class FakePlane {
    constructor(script) {
      this.planeSpace = new FakeSpace('plane');
      this.update(script, 0);
    }
    update(script, time) {
      this.planeSpace.transform = rigid(script.position, script.orientation);
      this.orientation = script.kind || 'horizontal';
      this.polygon = (script.polygon || []).map(([x, z]) => new DOMPointReadOnly(x, 0, z, 1));
      this.lastChangedTime = time;
      this.semanticLabel = script.label;
    }
  }

  // The layer: a real framebuffer of the page's context, so the app's drawing can be read back.
  class FakeXRWebGLLayer {
    constructor(session, gl, init = {}) {
      if (!(session instanceof FakeSession)) throw new TypeError('not a session of this fake');
      if (session.ended) throw domError('InvalidStateError', 'the session has ended');
      this.context = gl;
      this.init = init;
      this.framebufferWidth = gl.drawingBufferWidth;
      this.framebufferHeight = gl.drawingBufferHeight;
      const previous = gl.getParameter(gl.FRAMEBUFFER_BINDING);
      const previousRenderbuffer = gl.getParameter(gl.RENDERBUFFER_BINDING);
      this.framebuffer = gl.createFramebuffer();
      this.colour = gl.createRenderbuffer();
      gl.bindRenderbuffer(gl.RENDERBUFFER, this.colour);
      gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA8, this.framebufferWidth, this.framebufferHeight);
      gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
      gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, this.colour);
      gl.bindFramebuffer(gl.FRAMEBUFFER, previous);
      gl.bindRenderbuffer(gl.RENDERBUFFER, previousRenderbuffer);
    }
    getViewport(view) {
      if (!view || !view.fake) throw new TypeError('not a view of this fake');
      return { x: 0, y: 0, width: this.framebufferWidth, height: this.framebufferHeight };
    }
    // RGBA bytes of the layer's framebuffer, rows from the bottom up.
    readPixels() {
      const gl = this.context;
      const previous = gl.getParameter(gl.READ_FRAMEBUFFER_BINDING);
      gl.bindFramebuffer(gl.READ_FRAMEBUFFER, this.framebuffer);
      const pixels = new Uint8Array(this.framebufferWidth * this.framebufferHeight * 4);
      gl.readPixels(0, 0, this.framebufferWidth, this.framebufferHeight, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
      gl.bindFramebuffer(gl.READ_FRAMEBUFFER, previous);
      return pixels;
    }
  }

  class FakeFrame {
    constructor(session, state) {
      this.session = session;
      this.state = state;
      this.active = true;
      this.detectedPlanes = session.enabled.has('plane-detection') ? new Set(state.planes.values()) : undefined;
    }
    check() {
      if (!this.active) throw domError('InvalidStateError', 'the frame is no longer active');
    }
    getViewerPose(space) {
      this.check();
      if (!(space instanceof FakeSpace)) throw new TypeError('not a space');
      const viewer = this.state.viewer;
      if (!viewer) return null;
      const layer = this.session.renderState.baseLayer;
      const aspect = layer ? layer.framebufferWidth / layer.framebufferHeight : 9 / 16;
      const view = {
        fake: true,
        eye: 'none',
        transform: viewer,
        projectionMatrix: projection(config.fieldOfView, aspect, this.session.renderState.depthNear, this.session.renderState.depthFar),
      };
      return { transform: viewer, views: [view], emulatedPosition: false };
    }
    getPose(space, base) {
      this.check();
      if (!(space instanceof FakeSpace) || !(base instanceof FakeSpace)) throw new TypeError('not a space');
      if (base.kind !== 'local') throw new Error('the fake gives poses in "local" only');
      return space.transform ? { transform: space.transform, emulatedPosition: false } : null;
    }
    getHitTestResults(source) {
      this.check();
      if (!source || source.session !== this.session) throw new TypeError('not a hit test source of this session');
      const hit = this.state.hit;
      if (!hit) return [];
      return [
        {
          getPose: (base) => {
            this.check();
            if (base.kind !== 'local') throw new Error('the fake gives poses in "local" only');
            return { transform: hit, emulatedPosition: false };
          },
        },
      ];
    }
    getLightEstimate(probe) {
      this.check();
      if (!probe || probe.session !== this.session) throw new TypeError('not a light probe of this session');
      const light = this.state.light;
      if (!light) return null;
      const [r, g, b] = light.primary || [0, 0, 0];
      const [dx, dy, dz] = light.direction || [0, 1, 0];
      const sh = new Float32Array(27);
      if (light.sphericalHarmonics) sh.set(light.sphericalHarmonics.slice(0, 27));
      return {
        primaryLightIntensity: new DOMPointReadOnly(r, g, b, 1),
        primaryLightDirection: new DOMPointReadOnly(dx, dy, dz, 0),
        sphericalHarmonicsCoefficients: sh,
      };
    }
    getImageTrackingResults() {
      this.check();
      if (!this.session.enabled.has('image-tracking')) throw domError('NotSupportedError', 'image tracking is not enabled');
      return this.state.images.map((image) => ({
        index: image.index,
        imageSpace: new FakeSpace('image', rigid(image.position, image.orientation)),
        trackingState: image.state || 'tracked',
        measuredWidthInMeters: image.width,
      }));
    }
  }

  class FakeSession extends EventTarget {
    constructor(mode, init, enabled) {
      super();
      this.mode = mode;
      this.init = init;
      this.enabled = enabled;
      this.enabledFeatures = [...enabled];
      this.ended = false;
      this.renderState = { baseLayer: null, depthNear: 0.1, depthFar: 1000, inlineVerticalFieldOfView: null };
      this.environmentBlendMode = 'alpha-blend';
      this.interactionMode = 'screen-space';
      this.domOverlayState = enabled.has('dom-overlay') ? { type: 'screen' } : null;
      this.callbacks = new Map();
      this.nextCallback = 1;
      this.trackedImages = enabled.has('image-tracking') && init.trackedImages ? init.trackedImages : [];
    }
    updateRenderState(state) {
      if (this.ended) throw domError('InvalidStateError', 'the session has ended');
      Object.assign(this.renderState, state);
    }
    requestReferenceSpace(type) {
      if (this.ended) return Promise.reject(domError('InvalidStateError', 'the session has ended'));
      if (!this.enabled.has(type)) return Promise.reject(domError('NotSupportedError', `the reference space "${type}" is not enabled`));
      return Promise.resolve(new FakeSpace(type));
    }
    requestHitTestSource(init) {
      if (!this.enabled.has('hit-test')) return Promise.reject(domError('NotSupportedError', 'hit-test is not enabled'));
      if (!init || !(init.space instanceof FakeSpace)) return Promise.reject(new TypeError('a hit test needs a space'));
      this.hitTestSpace = init.space.kind;
      return Promise.resolve({ session: this, cancel() {} });
    }
    requestLightProbe() {
      if (!this.enabled.has('light-estimation')) return Promise.reject(domError('NotSupportedError', 'light-estimation is not enabled'));
      return Promise.resolve(Object.assign(new EventTarget(), { session: this, probeSpace: new FakeSpace('probe') }));
    }
    getTrackedImageScores() {
      return Promise.resolve(this.trackedImages.map((_, i) => (config.imageScores && config.imageScores[i]) || 'trackable'));
    }
    requestAnimationFrame(callback) {
      const id = this.nextCallback++;
      this.callbacks.set(id, callback);
      return id;
    }
    cancelAnimationFrame(id) {
      this.callbacks.delete(id);
    }
    end() {
      if (this.ended) return Promise.resolve();
      this.ended = true;
      this.callbacks.clear();
      if (control.session === this) control.session = null;
      // The browser answers on its own time, after the caller's code.
      return Promise.resolve().then(() => {
        const event = new Event('end');
        event.session = this;
        this.dispatchEvent(event);
      });
    }
  }

  const fakeNavigatorXR = {
    isSessionSupported(mode) {
      control.supportQueries.push(mode);
      return Promise.resolve(mode === 'immersive-ar' && config.supported);
    },
    requestSession(mode, init = {}) {
      const record = { mode, init: describeInit(init), outcome: null };
      control.requests.push(record);
      const refuse = (name, message) => {
        record.outcome = name;
        return Promise.reject(domError(name, message));
      };
      if (mode !== 'immersive-ar' || !config.supported) return refuse('NotSupportedError', `the session mode "${mode}" is not supported`);
      if (!activated()) return refuse('SecurityError', 'the requested session requires user activation');
      if (control.session) return refuse('InvalidStateError', 'an immersive session is already running');
      const offered = new Set(config.features);
      for (const feature of init.requiredFeatures || []) {
        if (!offered.has(feature)) return refuse('NotSupportedError', `the required feature "${feature}" is not supported`);
      }
      const enabled = new Set(['viewer', ...(init.requiredFeatures || [])]);
      for (const feature of init.optionalFeatures || []) {
        if (offered.has(feature)) enabled.add(feature);
      }
      if (enabled.has('dom-overlay') && !(init.domOverlay && init.domOverlay.root instanceof Element)) enabled.delete('dom-overlay');
      const session = new FakeSession(mode, init, enabled);
      control.session = session;
      control.state = { viewer: null, planes: new Map(), hit: null, light: null, images: [] };
      record.outcome = 'started';
      record.enabledFeatures = [...enabled];
      return Promise.resolve(session);
    },
  };

  function describeInit(init) {
    return {
      requiredFeatures: init.requiredFeatures || [],
      optionalFeatures: init.optionalFeatures || [],
      domOverlay: init.domOverlay && init.domOverlay.root ? init.domOverlay.root.id || init.domOverlay.root.tagName : null,
      trackedImages: (init.trackedImages || []).map((t) => ({ width: t.image && t.image.width, height: t.image && t.image.height, widthInMeters: t.widthInMeters })),
    };
  }

  // One XR frame. The script's parts change what the fake device sees from now on:
  //   viewer: {position, orientation}, or null when tracking is lost
  //   planes: [{id, kind: "horizontal"|"vertical", position, orientation, polygon: [[x, z], ...]}]
  //           the whole set of planes from now on (a plane left out is lost)
  //   hit: {position, orientation} or null   the first hit along the view's centre
  //   light: {primary: [r, g, b], direction, sphericalHarmonics: [27 numbers]} or null
  //   images: [{index, position, orientation, width, state: "tracked"|"emulated"}]
  //           this frame's tracked pictures (none when left out)
  // Returns how many animation frame callbacks ran.
  control.frame = (script = {}) => {
    const session = control.session;
    if (!session) throw new Error('no session is running');
    const state = control.state;
    control.time += 1000 / 30;
    if ('viewer' in script) state.viewer = script.viewer ? rigid(script.viewer.position, script.viewer.orientation) : null;
    if (script.planes) {
      const seen = new Set();
      for (const p of script.planes) {
        seen.add(p.id);
        const known = state.planes.get(p.id);
        if (known) known.update(p, control.time);
        else state.planes.set(p.id, new FakePlane(p));
      }
      for (const id of [...state.planes.keys()]) {
        if (!seen.has(id)) state.planes.delete(id);
      }
    }
    if ('hit' in script) state.hit = script.hit ? rigid(script.hit.position, script.hit.orientation) : null;
    if ('light' in script) state.light = script.light;
    state.images = script.images || [];
    const callbacks = [...session.callbacks.values()];
    session.callbacks.clear();
    const frame = new FakeFrame(session, state);
    try {
      for (const callback of callbacks) callback(control.time, frame);
    } finally {
      frame.active = false;
    }
    control.frames++;
    return callbacks.length;
  };

  // The user leaves AR (the system's back gesture).
  control.end = () => (control.session ? control.session.end() : Promise.resolve());

  // What the app left in the layer's framebuffer: `drawn` pixels (not all zero) and
  // `clear` ones (alpha 0, where the browser shows the camera picture).
  control.layerPixels = () => {
    const layer = control.session && control.session.renderState.baseLayer;
    if (!layer) return null;
    const pixels = layer.readPixels();
    let drawn = 0;
    let clear = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i] || pixels[i + 1] || pixels[i + 2] || pixels[i + 3]) drawn++;
      if (pixels[i + 3] === 0) clear++;
    }
    return { drawn, clear, total: pixels.length / 4 };
  };

  Object.defineProperty(Navigator.prototype, 'xr', { configurable: true, get: () => fakeNavigatorXR });
  window.XRWebGLLayer = FakeXRWebGLLayer;
  window.XRSession = FakeSession;
  if (config.features.includes('plane-detection')) window.XRPlane = FakePlane;
  else delete window.XRPlane;
  // The page's context becomes compatible at once: there is no XR device to move to.
  for (const Context of [window.WebGL2RenderingContext, window.WebGLRenderingContext]) {
    if (Context) Context.prototype.makeXRCompatible = function () { return Promise.resolve(); };
  }
}

